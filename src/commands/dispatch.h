// Runs one invocation from the front end: looks the command up, checks its arguments, runs it on
// the right thread and answers exactly once. Knows nothing of the webview.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/registry.h"

namespace tessel::commands {

using shell::Executor;
using shell::Reply;

// The commands that are running, so that shutdown can stop taking new ones and wait for those
// still at work (a save half-written when the state it uses is torn down could lose the file).
class InFlight {
public:
    // Counts a command in; false once stopping has begun.
    bool enter();
    void leave();
    // Refuses every later command, then waits until the running ones have ended or `bound` has
    // passed. True when none is left.
    bool stop_and_wait(std::chrono::milliseconds bound);

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    std::size_t running_ = 0;
    bool stopping_ = false;
};

// The answer to a command that arrives after stopping began.
inline constexpr std::string_view shutting_down_text = "Tessel is shutting down";

// Runs a command's function; an exception escaping it is reported as a panic and answered as an
// `other` failure instead of ending the process.
Answer run_guarded(Command const& command, nlohmann::json const& args, AppState& state);

// Must be called on the main thread. `reply` is called exactly once, on the main thread: before
// invoke returns for main commands and shell rejections, later for worker commands. Every command
// is counted in the state's InFlight while it runs; once it stops, commands are refused.
void invoke(AppState& state, Executor& executor, std::string_view name, nlohmann::json args, Reply reply);

}
