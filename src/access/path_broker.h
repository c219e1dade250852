// The single authority on which files the front end may touch. A file becomes readable only
// after the user chose it through a channel the backend controls (open dialog, operating-system
// open request, drag and drop, clipboard, recent-file token, a link from a granted document)
// and writable only after the user chose it in a save dialog. The broker also issues opaque
// tokens: one-time "known:" tokens standing for stored paths (recent files, session tabs) and
// "stream-" tokens through which the byte-stream scheme serves a granted file.
//
// Nothing is persisted: every grant and token dies with the process. A refusal is a TesselError
// whose kind says what went wrong: `broker_denied` for a path that was not granted (or not just
// written), `file_not_found` for a path that is missing or not a regular file, `other` for the
// rest; the message is one of the texts below or the system's.
#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"

namespace tessel {

// The broker's refusal texts, shown to the user as they are.
namespace refusal {
inline constexpr std::string_view not_authorized_for_read = "path is not authorized; open it through Tessel first";
inline constexpr std::string_view not_authorized_for_write = "path is not authorized; choose it through Tessel first";
inline constexpr std::string_view not_just_written = "path was not just written by Tessel; save it through Tessel first";
inline constexpr std::string_view unknown_known_token = "unknown or already-used recent-file token";
inline constexpr std::string_view not_a_file = "path is not a file";
inline constexpr std::string_view is_a_directory = "path is a directory";
inline constexpr std::string_view no_file_name = "path has no file name";
inline constexpr std::string_view empty_path = "empty path";
}

// How many known tokens stay live, and how many written paths are remembered.
inline constexpr std::size_t known_token_limit = 256;
inline constexpr std::size_t write_target_limit = 8;

// The canonical path of an existing regular file (symbolic links followed). Refuses with the
// system's error text ("No such file or directory (os error 2)", kind `file_not_found` for a
// missing file) or "path is not a file" (`file_not_found`).
Result<std::filesystem::path> normalize_existing_file(std::filesystem::path const& path);

// Removes the download-quarantine mark from a file. Best effort: every failure is ignored.
void clear_quarantine(std::filesystem::path const& path);

// A path as the front end sees it: its bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string path_text(std::filesystem::path const& path);

// Where a write to `path` lands: the canonical file when it exists (a directory is refused), else
// the canonical folder joined with the final name. Nothing is granted or checked against grants.
// "empty path", "path is a directory" and "path has no file name" are kind `other`.
Result<std::filesystem::path> resolve_write_target(std::filesystem::path const& path);

class PathBroker {
public:
    // Adds an already canonical path to the granted set; returns it as text.
    std::string grant_normalized(std::filesystem::path const& canonical);

    // The grant for a file the user handed over (dialog, OS request, drop, clipboard):
    // checks it is an existing regular file, canonicalises it, clears its quarantine mark and
    // grants it. Returns the canonical path.
    Result<std::string> grant_existing_file_path(std::filesystem::path const& path);

    bool is_granted_normalized(std::filesystem::path const& canonical) const;

    // The canonical path of `path` if it is an existing, granted regular file.
    Result<std::string> require_existing_file(std::filesystem::path const& path) const;

    // Issues a fresh one-time token for a stored path that still exists. Only the newest
    // 256 tokens stay redeemable.
    Result<std::string> register_known_stored_path(std::filesystem::path const& path);

    // Redeems a known token once and grants its path (without consulting the file system). An
    // unknown or used token is kind `other`.
    Result<std::string> grant_known_token(std::string_view token);

    // Issues the stream token of a granted file, withdrawing any earlier one of that file.
    Result<std::string> grant_stream_token(std::filesystem::path const& path);

    // The path a stream token stands for.
    std::optional<std::filesystem::path> lookup_stream_token(std::string_view token) const;

    // Notes a path the application has just written (the last 8 distinct ones are kept).
    void record_write_target(std::filesystem::path const& path);

    // The canonical target of a write to `path`, which must have been granted (the save dialog
    // grants it). A target that does not exist yet is its canonical folder joined with its name.
    Result<std::string> require_write_target(std::filesystem::path const& path) const;

    // Grants again a file the application itself wrote in this run.
    Result<std::string> regrant_saved_target(std::filesystem::path const& path);

    // Withdraws the grant of every granted path spelt exactly as `path` (byte for byte, not
    // canonicalised) and the stream tokens of those files. Known tokens and write targets stay.
    void revoke_path(std::string_view path);

private:
    // Granted paths keyed by their component form, so that "a//b" and "a/b/" are one path;
    // the value keeps the spelling under which the path was first granted.
    mutable std::mutex granted_mutex_;
    std::unordered_map<std::string, std::filesystem::path> granted_;

    mutable std::mutex streams_mutex_;
    std::unordered_map<std::string, std::filesystem::path> streams_;

    // Redeemed tokens stay in the queue and are skipped when they reach its front.
    mutable std::mutex known_mutex_;
    std::unordered_map<std::string, std::filesystem::path> known_;
    std::deque<std::string> known_order_;

    // Most recent last, without duplicates.
    mutable std::mutex writes_mutex_;
    std::vector<std::filesystem::path> write_targets_;
};

}
