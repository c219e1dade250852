/*
 * Wraps the corda_logs store, collector and redaction around Tessel's single log file under the
 * data directory. Backend code stamps events with now_ms and appends them through record.
 * Front-end batches go through write_diagnostic_events, which caps, redacts and validates them
 * before appending. Collection and clearing work on the same path and its rotated sibling.
 */
#include "diagnostics/logs.h"

#include <string>

#include <corda_logs/collect.h>
#include <corda_logs/redact.h>
#include <corda_logs/store.h>

#include "app/app_config.h"
#include "app/data_dir.h"

namespace tessel::logs {

std::filesystem::path log_path()
{
    return data_directory() / "logs" / "events.jsonl";
}

uint64_t epoch_ms(std::chrono::system_clock::time_point time)
{
    // floor rounds toward negative infinity, so a time 1.5 ms before the epoch becomes -2; it is
    // then clamped to 0 rather than wrapping round as an unsigned value.
    int64_t const millis = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // An int64_t count cannot pass INT64_MAX, so only the lower bound needs a check.
    return millis <= 0 ? 0 : static_cast<uint64_t>(millis);
}

uint64_t now_ms()
{
    return epoch_ms(std::chrono::system_clock::now());
}

void record(corda_logs::EventRecord const& event)
{
    // A fresh store per call: the log may be written from any thread, and the file's append
    // mode, not a shared object, keeps concurrent lines whole.
    corda_logs::JsonlStore(log_path()).append_best_effort(event);
}

void record_event(std::string_view event, corda_logs::Level level)
{
    record(corda_logs::EventRecord::make(now_ms(), level, std::string(event)));
}

void record_detail(std::string_view event, corda_logs::Level level, std::string_view detail)
{
    record(corda_logs::EventRecord::make(now_ms(), level, std::string(event)).with_field("detail", std::string(detail)));
}

Result<void> write_diagnostic_events(nlohmann::json const& events)
{
    if (!events.is_array())
        return fail(ErrorKind::Other, "invalid diagnostic event: events must be an array");

    // One store for the whole batch, so its lines go in together and in order.
    corda_logs::JsonlStore store(log_path());
    size_t first = 0;
    // With 520 events, first becomes 20: the 20 oldest are skipped, a logs_dropped event with
    // dropped_count 20 is written ahead of the batch, and elements 20 to 519 follow it.
    if (events.size() > max_written_events) {
        first = events.size() - max_written_events;
        auto const dropped = corda_logs::EventRecord::make(now_ms(), corda_logs::Level::Warn, "logs_dropped")
                                 .with_field("dropped_count", static_cast<uint64_t>(first));
        if (auto appended = store.append(dropped); !appended)
            return fail(ErrorKind::Io, "write diagnostic log: " + appended.error());
    }

    corda_logs::RedactionPolicy const policy;
    for (size_t index = first; index < events.size(); ++index) {
        // Each element is copied so that redaction can edit it without touching the caller's
        // array; redaction runs before parsing, so the redacted form is what gets validated and
        // stored.
        nlohmann::json element = events[index];
        policy.redact(element);
        auto const record = corda_logs::EventRecord::from_json(element);
        if (!record)
            return fail(ErrorKind::Other, "invalid diagnostic event: " + record.error());
        if (auto appended = store.append(*record); !appended)
            return fail(ErrorKind::Io, "write diagnostic log: " + appended.error());
    }
    return {};
}

Result<nlohmann::ordered_json> collect_diagnostics()
{
    // build and os are fixed strings here, not detected at run time.
    corda_logs::BundleMetadata metadata {
        .app_name = std::string(config::product_name),
        .app_version = std::string(config::app_version()),
        .build = "release",
        .os = "linux",
    };
    return corda_logs::collect({ { "app", log_path() } }, std::move(metadata)).to_json();
}

Result<void> clear_diagnostic_logs()
{
    auto const current = log_path();
    for (auto const& path : { current, corda_logs::rotated_path(current) }) {
        if (auto removed = corda_logs::remove_if_present(path); !removed)
            return fail(ErrorKind::Io, "clear diagnostic logs: " + removed.error());
    }
    return {};
}

}
