// The file side of open documents: a file's change-detection fingerprint, the size limits of
// reading and writing, and the atomic replacement of a file's content. A save writes the new
// bytes to a temporary file beside the target, flushes them to stable storage and renames the
// temporary file over the target, keeping a copy of the old file (content, permission bits,
// extended attributes, timestamps) beside it until the rename has succeeded. The target is
// therefore only ever the complete old or the complete new content.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "base/error.h"

namespace tessel::documents {

// What the front end compares to notice that a file changed behind its back.
struct Fingerprint {
    // Modification time in whole milliseconds since 1970-01-01 UTC; 0 for earlier times.
    std::int64_t mtime_ms = 0;
    std::uint64_t size = 0;

    friend bool operator==(Fingerprint const&, Fingerprint const&) = default;
};

Fingerprint fingerprint_of(struct stat const& info);

// Reads the file's metadata (following symbolic links). Failures here are kind `io`, with the
// system's error text, unless said otherwise.
Result<Fingerprint> fingerprint_of(std::filesystem::path const& path);

// Size limits in bytes. A size exactly at a limit is accepted.
inline constexpr std::uint64_t text_read_limit = 20ull * 1024 * 1024;
inline constexpr std::uint64_t image_read_limit = 50ull * 1024 * 1024;
inline constexpr std::uint64_t word_read_limit = 150ull * 1024 * 1024;
inline constexpr std::uint64_t text_write_limit = 20ull * 1024 * 1024;
inline constexpr std::uint64_t base64_write_limit = 200ull * 1024 * 1024;
inline constexpr std::uint64_t binary_write_limit = 150ull * 1024 * 1024;

// The refusals of those limits.
namespace too_large {
inline constexpr std::string_view text_read = "text document is too large to open safely";
inline constexpr std::string_view image_read = "image is too large to open through this build";
inline constexpr std::string_view word_read = "Word document is too large to open through this build";
inline constexpr std::string_view text_write = "text document is too large to save safely";
inline constexpr std::string_view binary_write = "binary document is too large to save through this build";
}

// Where a save of `target` (named N in folder D, "." when it has none) keeps its new bytes
// before the rename, D/.N.tl-tmp-P, and its copy of the old file, D/.N.tl-bak-P, with P this
// process's id. Both fail with "path has no file name" when the final name is missing or is
// not valid UTF-8.
Result<std::filesystem::path> temporary_path(std::filesystem::path const& target);
Result<std::filesystem::path> backup_path(std::filesystem::path const& target);

// Copies a regular file with its content, permission bits, extended attributes and access and
// modification times, cloning the data where the file system can share it. The destination is
// created afresh (0600 until the copy is complete); one that exists and cannot be removed stops
// the copy. Fails with the system's error text, or "path is not a file".
Result<void> copy_with_metadata(std::filesystem::path const& source,
    std::filesystem::path const& destination);

// Replaces the content of `target` with `bytes` atomically. The new content is readable by the
// owner alone until it is complete; then an existing target's permission bits carry over (a
// private file stays private) and a new one gets 0666 filtered by the umask. Side files left
// under the save's names by someone else are never written into: the save fails instead.
// On failure the target is untouched; the backup copy, and after a failed write the temporary
// file, may be left beside it. Returns the system's error text on failure.
Result<void> write_binary_with_backup(std::filesystem::path const& target,
    std::string_view bytes);

// Reads a whole file, refusing with `too_large_text` (kind `document_too_large`) once more than
// `limit` bytes arrive (a file can grow after its size was checked).
Result<std::string> read_whole_file(std::filesystem::path const& path,
    std::uint64_t limit, std::string_view too_large_text);

// Standard Base64 (RFC 4648 alphabet) with canonical "=" padding and nothing else: no white
// space, no URL-safe symbols, no stray bits in the last symbol. Fails with a text naming the fault.
Result<std::string> decode_base64(std::string_view text);

// The standard, padded Base64 text of `bytes`.
std::string encode_base64(std::string_view bytes);

}
