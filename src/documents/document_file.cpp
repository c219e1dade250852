#include "documents/document_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "access/path_broker.h"
#include "base/error.h"
#include "base/utf8.h"
#include "files/atomic_write.h"
#include "files/fd.h"

namespace tessel::documents {

namespace {

// Everything that keeps a file from being read or written is an input/output failure to the user;
// only the size limits of reading are told apart.
std::unexpected<TesselError> failure(std::string_view text)
{
    return fail(ErrorKind::Io, std::string(text));
}

std::unexpected<TesselError> failure_errno(int number)
{
    return std::unexpected(io_error(number));
}

// A path split the way the save names need it: the folder ("." when there is none) and the
// final name, with trailing separators and "." pieces not counting.
struct Placement {
    std::filesystem::path folder;
    std::string name;
};

Result<Placement> placement_of(std::filesystem::path const& target)
{
    std::string_view text = target.native();
    bool const absolute = text.starts_with('/');
    std::vector<std::string_view> pieces;
    bool first = true;
    while (!text.empty()) {
        auto const slash = text.find('/');
        std::string_view const piece = text.substr(0, slash);
        text = slash == std::string_view::npos ? std::string_view {} : text.substr(slash + 1);
        if (!piece.empty() && (piece != "." || (first && !absolute)))
            pieces.push_back(piece);
        first = false;
    }
    if (pieces.empty() || pieces.back() == "." || pieces.back() == ".."
        || !utf8::is_valid(pieces.back()))
        return failure(refusal::no_file_name);

    std::string folder = absolute ? "/" : "";
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (i > 0)
            folder += '/';
        folder += pieces[i];
    }
    return Placement { folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder),
        std::string(pieces.back()) };
}

std::filesystem::path sibling_path(Placement const& placement, std::string_view marker)
{
    return placement.folder / ("." + placement.name + std::string(marker) + std::to_string(::getpid()));
}

std::string_view constexpr temporary_marker = ".tl-tmp-";
std::string_view constexpr backup_marker = ".tl-bak-";

// The data of `from` into the empty `to`: a clone where the file system shares extents
// (Btrfs, XFS), else an in-kernel copy, else plain reads and writes.
Result<void> copy_data(int from, int to)
{
    if (::ioctl(to, FICLONE, from) == 0)
        return {};

    for (;;) {
        ssize_t const moved = ::copy_file_range(from, nullptr, to, nullptr, 1u << 30, 0);
        if (moved < 0) {
            if (errno == EINTR)
                continue;
            // Older kernels and some file systems refuse; the copy continues by hand, and
            // whatever was moved already stays (both offsets advanced together).
            if (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP)
                break;
            return failure_errno(errno);
        }
        if (moved == 0)
            return {};
    }

    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t const got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure_errno(errno);
        }
        if (got == 0)
            return {};
        if (int const number = files::write_all(to, std::string_view(buffer.data(), std::size_t(got))))
            return failure_errno(number);
    }
}

bool unsupported(int number)
{
    return number == ENOTSUP || number == EOPNOTSUPP;
}

// Every extended attribute of `from` onto `to`. A file system without attributes on either side
// is not an error. Attributes outside the "user." namespace need privileges (security labels,
// trusted attributes); where they cannot be set the copy does without them.
Result<void> copy_attributes(int from, int to)
{
    std::vector<char> names;
    for (;;) {
        ssize_t const needed = ::flistxattr(from, nullptr, 0);
        if (needed < 0)
            return unsupported(errno) ? Result<void> {} : failure_errno(errno);
        if (needed == 0)
            return {};
        names.resize(std::size_t(needed));
        ssize_t const got = ::flistxattr(from, names.data(), names.size());
        if (got >= 0) {
            names.resize(std::size_t(got));
            break;
        }
        if (errno != ERANGE) // ERANGE: the list grew in between
            return failure_errno(errno);
    }

    std::vector<char> value;
    for (std::size_t start = 0; start < names.size();) {
        std::string const name(names.data() + start);
        start += name.size() + 1;
        ssize_t size = 0;
        for (;;) {
            size = ::fgetxattr(from, name.c_str(), nullptr, 0);
            if (size < 0)
                break;
            value.resize(std::size_t(size));
            size = ::fgetxattr(from, name.c_str(), value.data(), value.size());
            if (size >= 0 || errno != ERANGE)
                break;
        }
        if (size < 0) {
            if (errno == ENODATA) // removed in between
                continue;
            return failure_errno(errno);
        }
        if (::fsetxattr(to, name.c_str(), value.data(), std::size_t(size), 0) != 0) {
            bool const privileged = !name.starts_with("user.");
            if (unsupported(errno) || (privileged && (errno == EPERM || errno == EACCES)))
                continue;
            return failure_errno(errno);
        }
    }
    return {};
}

// The copy behind copy_with_metadata, from an already opened regular file.
Result<void> copy_open_file(int from, struct stat const& info,
    std::filesystem::path const& destination)
{
    // A stale copy may be read-only or a planted symbolic link: start from a fresh file that
    // only its owner can read until it is complete, and never follow a link in the final name.
    // The creation is exclusive, so a file that could not be removed (another user's, in a
    // shared sticky folder) stops the copy instead of receiving it.
    (void)::unlink(destination.c_str());
    Fd to(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!to.valid())
        return failure_errno(errno);

    auto copied = copy_data(from, to.get());
    if (copied)
        copied = copy_attributes(from, to.get());
    if (copied && ::fchmod(to.get(), info.st_mode & 07777) != 0)
        copied = failure_errno(errno);
    if (copied) {
        // Last, because writing the data and attributes moves the times.
        struct timespec const times[2] = { info.st_atim, info.st_mtim };
        if (::futimens(to.get(), times) != 0)
            copied = failure_errno(errno);
    }
    if (copied)
        copied = to.close();
    if (!copied)
        (void)::unlink(destination.c_str());
    return copied;
}

// Opens an existing regular file for reading without blocking on a FIFO or a device.
Result<int> open_regular(std::filesystem::path const& path, struct stat& info)
{
    if (::stat(path.c_str(), &info) != 0)
        return failure_errno(errno);
    if (!S_ISREG(info.st_mode))
        return failure(refusal::not_a_file);
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return failure_errno(errno);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        int const number = errno;
        ::close(fd);
        return S_ISREG(info.st_mode) ? failure_errno(number) : failure(refusal::not_a_file);
    }
    return fd;
}

// Two saves of one target in this process share its temporary and backup names, so they must
// not overlap: one would truncate or unlink the other's temporary file just before it is renamed
// over the target. Saves are serialised per temporary name (striped, so the table stays fixed).
std::mutex& save_lock(std::filesystem::path const& temporary)
{
    static std::array<std::mutex, 64> locks;
    return locks[std::hash<std::string> {}(temporary.native()) % locks.size()];
}

// The permission bits the process gives new files, 0666 filtered by the umask. The kernel reports
// the umask in /proc/self/status; setting it to read it back would race with other threads
// creating files.
mode_t new_file_mode()
{
    Fd status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    if (status.valid()) {
        char buffer[4096];
        ssize_t const got = ::read(status.get(), buffer, sizeof buffer - 1);
        if (got > 0) {
            buffer[got] = '\0';
            if (char const* line = std::strstr(buffer, "\nUmask:"))
                return 0666 & ~mode_t(std::strtoul(line + 8, nullptr, 8));
        }
    }
    mode_t const mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}


}

Fingerprint fingerprint_of(struct stat const& info)
{
    Fingerprint fingerprint;
    fingerprint.size = std::uint64_t(info.st_size);
    std::int64_t const seconds = info.st_mtim.tv_sec;
    if (seconds >= 0) {
        constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max() / 1000 - 1;
        fingerprint.mtime_ms = std::min(seconds, most) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    }
    return fingerprint;
}

Result<Fingerprint> fingerprint_of(std::filesystem::path const& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return failure_errno(errno);
    return fingerprint_of(info);
}

Result<std::filesystem::path> temporary_path(std::filesystem::path const& target)
{
    auto const placement = placement_of(target);
    if (!placement)
        return std::unexpected(placement.error());
    return sibling_path(*placement, temporary_marker);
}

Result<std::filesystem::path> backup_path(std::filesystem::path const& target)
{
    auto const placement = placement_of(target);
    if (!placement)
        return std::unexpected(placement.error());
    return sibling_path(*placement, backup_marker);
}

Result<void> copy_with_metadata(std::filesystem::path const& source,
    std::filesystem::path const& destination)
{
    struct stat info {};
    auto const from = open_regular(source, info);
    if (!from)
        return std::unexpected(from.error());
    Fd const owned(*from);
    return copy_open_file(owned.get(), info, destination);
}

Result<void> write_binary_with_backup(std::filesystem::path const& target,
    std::string_view bytes)
{
    auto const placement = placement_of(target);
    if (!placement)
        return std::unexpected(placement.error());
    auto const temporary = sibling_path(*placement, temporary_marker);
    auto const backup = sibling_path(*placement, backup_marker);
    std::lock_guard const lock(save_lock(temporary));

    // The old file, copied aside before anything else changes.
    std::optional<mode_t> old_mode;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        auto const from = open_regular(target, info);
        if (!from)
            return std::unexpected(from.error());
        Fd const owned(*from);
        if (auto copied = copy_open_file(owned.get(), info, backup); !copied)
            return copied;
        old_mode = info.st_mode & 0777;
    } else if (errno != ENOENT) {
        return failure_errno(errno);
    }

    // Saving must not widen who can read a file: an existing target's read, write and execute
    // bits carry over to the new content; a new file gets 0666 less the umask. The set-id bits
    // do not carry over: new content is not what they were granted to, and the kernel drops them
    // on any write by another user for the same reason.
    Fd folder(::open(placement->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return failure_errno(errno);
    files::AtomicWrite const write {
        .folder = folder.get(),
        .temporary = temporary.filename().native(),
        .target = placement->name,
        .mode = old_mode.value_or(new_file_mode()),
    };
    if (auto written = files::write_atomically(write, bytes); !written)
        return failure_errno(written.error().number);
    if (old_mode)
        (void)::unlink(backup.c_str());
    return {};
}

Result<std::string> read_whole_file(std::filesystem::path const& path,
    std::uint64_t limit, std::string_view too_large_text)
{
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return failure_errno(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return failure_errno(errno);

    // One byte beyond the expected size tells a file that grew past the limit from one that
    // is exactly at it. The buffer is filled by read() directly, without zeroing it first.
    std::string data;
    std::size_t used = 0;
    int error = 0;
    bool ended = false;
    std::uint64_t room = std::min<std::uint64_t>(std::uint64_t(info.st_size), limit) + 1;
    while (!ended && error == 0) {
        if (used > limit)
            return fail(ErrorKind::DocumentTooLarge, std::string(too_large_text));
        data.resize_and_overwrite(std::size_t(room), [&](char* buffer, std::size_t size) {
            while (used < size) {
                ssize_t const got = ::read(fd.get(), buffer + used, size - used);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0) {
                    error = got < 0 ? errno : 0;
                    ended = true;
                    break;
                }
                used += std::size_t(got);
            }
            return used;
        });
        room = std::min<std::uint64_t>(std::uint64_t(used) * 2, limit + 1);
    }
    if (error != 0)
        return failure_errno(error);
    if (used > limit)
        return fail(ErrorKind::DocumentTooLarge, std::string(too_large_text));
    return data;
}

Result<std::string> decode_base64(std::string_view text)
{
    static constexpr auto values = [] {
        std::array<std::int8_t, 256> table {};
        table.fill(-1);
        constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::size_t i = 0; i < alphabet.size(); ++i)
            table[std::size_t((unsigned char)alphabet[i])] = std::int8_t(i);
        return table;
    }();

    if (text.size() % 4 != 0)
        return failure("invalid Base64 length " + std::to_string(text.size()) + " (not a multiple of 4)");
    auto const bad_symbol = [&](std::size_t offset) {
        return failure("invalid Base64 symbol " + std::to_string(int((unsigned char)text[offset]))
            + " at offset " + std::to_string(offset));
    };

    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        bool const last = at + 4 == text.size();
        std::size_t padding = 0;
        if (last)
            padding = text[at + 3] != '=' ? 0 : text[at + 2] != '=' ? 1 : 2;

        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4 - padding; ++i) {
            std::int8_t const value = values[(unsigned char)text[at + i]];
            if (value < 0)
                return text[at + i] == '=' ? failure("invalid Base64 padding at offset " + std::to_string(at + i))
                                           : bad_symbol(at + i);
            group = group << 6 | std::uint32_t(value);
        }
        group <<= 6 * padding;

        if (padding > 0) {
            // Canonical form: the bits the padding cuts off must be zero.
            std::uint32_t const dropped = padding == 1 ? 0xFF : 0xFFFF;
            if ((group & dropped) != 0)
                return failure("invalid last Base64 symbol at offset " + std::to_string(at + 3 - padding)
                    + " (stray bits)");
        }
        bytes += char(group >> 16);
        if (padding < 2)
            bytes += char(group >> 8);
        if (padding < 1)
            bytes += char(group);
    }
    return bytes;
}

std::string encode_base64(std::string_view bytes)
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        std::size_t const count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i)
            group = group << 8 | (i < count ? std::uint32_t((unsigned char)bytes[at + i]) : 0);
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        text += count > 1 ? alphabet[group >> 6 & 63] : '=';
        text += count > 2 ? alphabet[group & 63] : '=';
    }
    return text;
}

}
