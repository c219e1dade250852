/*
 * Opens a folder only after lstat shows a real directory owned by the effective user, creating it
 * 0700 on request. It then opens the folder without following links and compares device and inode
 * from fstat against the lstat result, refusing any swap in between. Its permission bits are
 * forced to 0700 through the descriptor. Callers do their later file work relative to the returned
 * Fd.
 */
#include "files/private_folder.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#include "access/path_broker.h"
#include "base/error.h"

namespace tessel {

namespace fs = std::filesystem;

Result<std::optional<Fd>> open_private_folder(fs::path const& folder, bool create, std::string const& what)
{
    auto const failure = [](int number) { return std::unexpected(io_error(number)); };
    auto const refused = [](std::string text) { return fail(ErrorKind::Other, std::move(text)); };
    auto const shown = what + " " + path_text(folder);

    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return failure(errno);
        // A missing folder that is not to be created is a success holding no Fd, not an error.
        if (!create)
            return std::optional<Fd> {};
        if (folder.has_parent_path()) {
            std::error_code code;
            fs::create_directories(folder.parent_path(), code);
            if (code)
                return failure(code.value());
        }
        // EEXIST is tolerated when another process creates the folder after the first lstat; the
        // second lstat then checks whatever is there.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return failure(errno);
        if (::lstat(folder.c_str(), &info) != 0)
            return failure(errno);
    }
    if (S_ISLNK(info.st_mode))
        return refused(shown + " is a symbolic link; refusing to use it");
    if (!S_ISDIR(info.st_mode))
        return refused(shown + " is not a directory");
    if (info.st_uid != ::geteuid())
        return refused(shown + " is owned by another user; refusing to use it");

    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return failure(errno);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0)
        return failure(errno);
    if (opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)
        return refused(shown + " changed while it was being checked; refusing to use it");
    // Only the permission bits are compared, and fchmod acts on the descriptor, so it changes the
    // folder just verified rather than whatever the name now points to.
    if ((opened.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0)
        return failure(errno);
    return std::optional<Fd>(std::move(fd));
}

}
