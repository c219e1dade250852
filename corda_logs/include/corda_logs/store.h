// The JSON-lines event log: one compact record per line, appended to a current file that is
// moved aside to a single rotated predecessor once it reaches a size threshold.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <string>

#include "corda_logs/event.h"

namespace corda_logs {

// 4 MiB: with one rotated generation, the log keeps at most about 8 MiB of events.
inline constexpr uint64_t default_max_bytes = 4194304;

// Appends records to one log file. The lock only orders the work of this object; separate
// stores for the same file (other operations, other processes) stay safe because each line
// reaches the file in a single append-mode write.
class JsonlStore {
public:
    // max_bytes 0 turns rotation off.
    explicit JsonlStore(std::filesystem::path path, uint64_t max_bytes = default_max_bytes);

    JsonlStore(JsonlStore const&) = delete;
    JsonlStore& operator=(JsonlStore const&) = delete;

    // Creates the parent folders, rotates the current file first when it has reached
    // max_bytes (nothing is written if that fails) and appends the record's line. The error is
    // the system's text, e.g. "Permission denied (os error 13)".
    std::expected<void, std::string> append(EventRecord const& record);

    // append, reporting a failure on standard error instead of to the caller.
    void append_best_effort(EventRecord const& record);

    std::filesystem::path const& path() const { return path_; }
    uint64_t max_bytes() const { return max_bytes_; }

private:
    std::filesystem::path path_;
    uint64_t max_bytes_;
    std::mutex lock_;
};

// Deletes a file; a file that is already gone counts as deleted.
std::expected<void, std::string> remove_if_present(std::filesystem::path const& path);

// The rotated predecessor of a log file: its name with ".1" appended ("events.jsonl.1"), or
// "events.jsonl.1" inside `path` when it names no file (a root, ".", "..", or nothing).
std::filesystem::path rotated_path(std::filesystem::path const& path);

}
