// Collection of the event log into a diagnostics bundle: the tails of the current and rotated
// files, cut to the most recent error and to fixed count and size limits, with sensitive values
// redacted. Collection never fails; unreadable files become warnings inside the bundle.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "corda_logs/redact.h"

namespace corda_logs {

// The default policy plus the keys that carry document paths, addresses and text in front-end
// events: "path", "url", "html", "query", "text".
RedactionPolicy collection_policy();

struct CollectOptions {
    size_t max_events = 500;
    uint64_t max_file_bytes = 524288; // read from the end of each file
    uint64_t max_bundle_bytes = 524288; // the bundle's compact JSON
    bool read_rotated = true;
    RedactionPolicy redaction = collection_policy();
};

struct SourceStats {
    uint64_t scanned_bytes = 0;
    uint64_t parsed = 0;
    uint64_t malformed = 0;
    uint64_t dropped = 0; // saturates at UINT64_MAX
    bool error_anchor_found = false;
    bool rotated_read = false;
};

struct SourceBundle {
    std::string name;
    std::string file_name;
    std::vector<nlohmann::ordered_json> events; // oldest first
    SourceStats stats;
    std::vector<std::string> warnings;
};

struct BundleMetadata {
    std::string app_name;
    std::string app_version;
    std::string build;
    std::string os;
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();
};

struct DiagnosticsBundle {
    uint16_t schema_version = 1;
    BundleMetadata metadata;
    std::vector<SourceBundle> sources;

    // {"schema_version", "metadata": {"app_name", "app_version", "build", "os", "settings"},
    //  "sources": [{"name", "file_name", "events", "stats": {"scanned_bytes", "parsed",
    //  "malformed", "dropped", "error_anchor_found", "rotated_read"}, "warnings"}]}
    nlohmann::ordered_json to_json() const;
};

// The length of the bundle's compact JSON text.
size_t serialized_len(DiagnosticsBundle const& bundle);

struct TailRead {
    std::vector<nlohmann::ordered_json> events;
    uint64_t scanned_bytes = 0;
    uint64_t parsed = 0;
    uint64_t malformed = 0;
};

struct ReadError {
    int number = 0; // errno
    std::string kind; // "not_found", "permission_denied", "is_a_directory", ..., "other"
    std::string message; // the system's text, e.g. "Permission denied (os error 13)"
};

// The complete lines among the last `max_bytes` bytes of a file, each parsed as JSON. When the
// file is longer, the partial line the window starts in is skipped (and with no line feed in
// the window, nothing is kept). Invalid UTF-8 becomes U+FFFD; a carriage return before the line
// feed and surrounding Unicode white space are dropped; blank lines are ignored and lines that
// are not JSON only counted as malformed.
std::expected<TailRead, ReadError> read_jsonl_tail(std::filesystem::path const& path, uint64_t max_bytes);

// Appends the read's events to the source and adds its counts.
void merge_read(SourceBundle& source, TailRead read);

// An event's time in milliseconds since the epoch: its "ts_ms" when that is an integer within
// the signed 64-bit range, else its "timestamp" when that is an RFC 3339 date-time text.
std::optional<int64_t> event_timestamp(nlohmann::ordered_json const& event);

// "level" equal to "error" in any ASCII case; otherwise an "event" (or, without one, a "kind")
// text that is "error" or ends in "_error", "_failed" or "_failure", in any ASCII case.
bool is_error_event(nlohmann::ordered_json const& event);

// Among the sources that have events, the one whose first event is oldest (an event without a
// time counts as older than any); the first on ties.
std::optional<size_t> oldest_source_with_events(std::vector<SourceBundle> const& sources);

struct LogSource {
    std::string name;
    std::filesystem::path path; // the current file; its rotated predecessor is read too
};

// Reads every source and cuts the result to the most recent error, the options' limits and
// redaction, dropping the oldest events first.
DiagnosticsBundle collect(std::vector<LogSource> const& sources, BundleMetadata metadata, CollectOptions const& options = {});

}
