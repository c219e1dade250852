// Runs one invocation from the front end: looks the command up, checks its arguments, runs it on
// the right thread and answers exactly once. Knows nothing of the webview.
#pragma once

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/registry.h"

namespace tessel::commands {

// Where work runs. The shell implements it with the toolkit's main loop and a thread pool.
class Executor {
public:
    virtual ~Executor() = default;
    virtual void run_in_pool(std::function<void()> work) = 0;
    virtual void run_on_main(std::function<void()> work) = 0;
};

using Reply = std::function<void(Answer)>;

// Runs a command's function; an exception escaping it is reported as a panic and answered as an
// `other` failure instead of ending the process.
Answer run_guarded(Command const& command, nlohmann::json const& args, AppState& state);

// Must be called on the main thread. `reply` is called exactly once, on the main thread: before
// invoke returns for main commands and shell rejections, later for worker commands.
void invoke(AppState& state, Executor& executor, std::string_view name, nlohmann::json args, Reply reply);

}
