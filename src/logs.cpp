#include "logs.h"

#include <string>

#include <corda_logs/store.h>

#include "data_dir.h"

namespace tessel::logs {

std::filesystem::path log_path()
{
    return data_directory() / "logs" / "events.jsonl";
}

uint64_t epoch_ms(std::chrono::system_clock::time_point time)
{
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

}
