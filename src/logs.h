// Tessel's own diagnostic log: where it lives and the best-effort recording of events.
// Nothing here fails: a record that cannot be written is reported on standard error.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include <corda_logs/event.h>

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

}
