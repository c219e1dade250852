// Tessel's own diagnostic log: where it lives, the best-effort recording of backend events, and
// the front end's diagnostic commands (writing a batch of events, collecting the log into a
// redacted bundle, clearing it). Recording never fails: a record that cannot be written is
// reported on standard error.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <corda_logs/event.h>
#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tessel::logs {

// <data directory>/logs/events.jsonl
std::filesystem::path log_path();

// Milliseconds since 1970-01-01 UTC; 0 for an earlier time, at most INT64_MAX.
uint64_t epoch_ms(std::chrono::system_clock::time_point time);
uint64_t now_ms();

// Appends the record to the log as it is (no redaction).
void record(corda_logs::EventRecord const& event);

// An event without fields, stamped now (e.g. "app_started").
void record_event(std::string_view event, corda_logs::Level level);

// An event stamped now with the field "detail". The detail is not redacted: callers pass
// texts of their own making (failures, panic locations), never user content.
void record_detail(std::string_view event, corda_logs::Level level, std::string_view detail);

// The most front-end events one write keeps; the oldest of a larger batch are dropped and
// counted in a "logs_dropped" event.
inline constexpr size_t max_written_events = 500;

// Appends a batch of front-end events (their flat JSON form), redacted. Stops at the first
// element that is not a valid event ("invalid diagnostic event: ...") or fails to append
// ("write diagnostic log: ..."); the elements before it stay written.
Result<void> write_diagnostic_events(nlohmann::json const& events);

// The diagnostics bundle of the log (see corda_logs/collect.h); it never fails.
Result<nlohmann::ordered_json> collect_diagnostics();

// Deletes the current and the rotated log file; a missing file is fine. On failure:
// "clear diagnostic logs: ...", and a failure on the current file leaves the rotated one.
Result<void> clear_diagnostic_logs();

}
