#include "files/atomic_write.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/fd.h"

namespace tessel::files {

namespace {

using Step = WriteFailure::Step;

std::unexpected<WriteFailure> failed(Step step, int number)
{
    return std::unexpected(WriteFailure { step, number });
}

// Everything up to the rename; the temporary file is complete and closed when it succeeds.
std::expected<void, WriteFailure> fill(AtomicWrite const& write, std::string_view bytes)
{
    Fd out(::openat(write.folder, write.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!out.valid())
        return failed(Step::Create, errno);
    if (int const number = write_all(out.get(), bytes))
        return failed(Step::Write, number);
    // fchmod is not subject to the umask: the bits are exactly the ones asked for.
    if (::fchmod(out.get(), write.mode) != 0)
        return failed(Step::Mode, errno);
    if (::fsync(out.get()) != 0)
        return failed(Step::Flush, errno);
    // A delayed write error (network file systems report them here) means the content is lost.
    if (::close(out.release()) != 0 && errno != EINTR)
        return failed(Step::Close, errno);
    return {};
}

}

int write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t const written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return 0;
}

std::expected<void, WriteFailure> write_atomically(AtomicWrite const& write, std::string_view bytes)
{
    (void)::unlinkat(write.folder, write.temporary.c_str(), 0);
    auto filled = fill(write, bytes);
    if (filled && ::renameat(write.folder, write.temporary.c_str(), write.folder, write.target.c_str()) != 0)
        filled = failed(Step::Rename, errno);
    if (!filled) {
        // An incomplete temporary file is worth nothing, and the failure is often a full disk.
        // After a failed create the name may be someone else's file: it is left alone.
        if (filled.error().step != Step::Create)
            (void)::unlinkat(write.folder, write.temporary.c_str(), 0);
        return filled;
    }
    // The rename is durable only once the folder is on disk. The new content is in place either
    // way (some file systems refuse to flush folders), so this is not a failure.
    (void)::fsync(write.folder);
    return {};
}

}
