/*
 * Picks the per-user data folder and the temporary folder from the environment. When those are
 * unset it falls back to the password database and then to fixed paths. Nothing is created or
 * checked on disk.
 */
#include "app/data_dir.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tessel {

namespace {

std::filesystem::path home_directory()
{
    // An empty HOME counts as unset, so the password entry for the real user id is tried next.
    if (char const* home = std::getenv("HOME"); home && *home)
        return home;
    if (passwd const* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    return {};
}

}

std::filesystem::path data_directory()
{
    // The XDG base directory rules ignore a relative XDG_DATA_HOME.
    if (char const* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "Tessel";
    if (auto home = home_directory(); !home.empty())
        return home / ".local" / "share" / "Tessel";
    return std::filesystem::path(".") / "Tessel";
}

std::filesystem::path temporary_directory()
{
    if (char const* folder = std::getenv("TMPDIR"); folder && *folder)
        return folder;
    return "/tmp";
}

}
