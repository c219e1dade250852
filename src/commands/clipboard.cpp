#include "commands/clipboard.h"

#include <cerrno>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "app/data_dir.h"
#include "files/fd.h"
#include "files/private_folder.h"

namespace tessel::commands {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::int64_t now_nanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Removes the folder's entries last modified more than the lifetime ago. Links are judged by
// their own time and removed as links; sub-folders are left alone. Errors are ignored.
void prune_old_images(Fd const& folder)
{
    int const scan = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan < 0)
        return;
    DIR* entries = ::fdopendir(scan);
    if (!entries) {
        ::close(scan);
        return;
    }
    auto const cutoff = std::time(nullptr) - clipboard_image_lifetime.count();
    while (dirent* entry = ::readdir(entries)) {
        std::string_view const name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        if (::fstatat(folder.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode))
            continue;
        if (info.st_mtime < cutoff)
            (void)::unlinkat(folder.get(), entry->d_name, 0);
    }
    ::closedir(entries);
}

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t const n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Writes the image under a fresh name; answers the name, or none (nothing left behind).
std::optional<std::string> write_image(Fd const& folder, std::string_view png)
{
    std::string const name = "clipboard-" + std::to_string(now_nanoseconds()) + ".png";
    Fd out(::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!out.valid())
        return std::nullopt;
    bool const written = write_all(out.get(), png) && out.close().has_value();
    struct stat info {};
    if (!written || ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
        (void)::unlinkat(folder.get(), name.c_str(), 0);
        return std::nullopt;
    }
    return name;
}

}

fs::path clipboard_image_folder()
{
    return temporary_directory() / clipboard_folder_name;
}

Result<json> read_clipboard_content(PathBroker& broker, shell::Clipboard& clipboard, fs::path const& folder)
{
    json paths = json::array();
    for (auto const& path : clipboard.clipboard_file_paths()) {
        // Folders and vanished files are refused by the broker and simply left out.
        if (auto granted = broker.grant_existing_file_path(path))
            paths.push_back(*granted);
    }
    if (!paths.empty())
        return json { { "kind", "files" }, { "paths", std::move(paths) } };

    if (auto png = clipboard.clipboard_png(); png && !png->empty()) {
        // The folder matters only when there is an image to put in it: text and file references
        // are answered even when it cannot be used.
        auto opened = open_private_folder(folder, true, "clipboard image folder");
        if (!opened)
            return fail(ErrorKind::Clipboard, opened.error().message);
        Fd const& images = **opened;
        prune_old_images(images);
        if (auto name = write_image(images, *png)) {
            // A refused grant leaves the file in place; pruning removes it within the hour.
            if (auto granted = broker.grant_existing_file_path(folder / *name))
                return json { { "kind", "image" }, { "path", *granted } };
        }
    }

    if (auto text = clipboard.clipboard_text(); text && !text->empty())
        return json { { "kind", "text" }, { "text", *text } };
    return json { { "kind", "empty" } };
}

}
