#include "commands/dispatch.h"

#include <memory>
#include <string>

#include "app/state.h"
#include "diagnostics/panic.h"

namespace tessel::commands {

// An exception escaping a command is a bug: report it as a panic and answer the invocation, so
// one faulty command never takes the process (and every unsaved document) down with it.
namespace {

Answer guarded(std::function<Answer()> const& run)
{
    try {
        return run();
    } catch (...) {
        std::string payload = panic::current_exception_text();
        panic::report(payload);
        return failed(make_error(ErrorKind::Other, payload));
    }
}

}

Answer run_guarded(Command const& command, nlohmann::json const& args, AppState& state)
{
    return guarded([&] { return command.run(args, state); });
}

bool InFlight::enter()
{
    std::lock_guard lock(mutex_);
    if (stopping_)
        return false;
    ++running_;
    return true;
}

void InFlight::leave()
{
    std::lock_guard lock(mutex_);
    if (--running_ == 0)
        idle_.notify_all();
}

bool InFlight::stop_and_wait(std::chrono::milliseconds bound)
{
    std::unique_lock lock(mutex_);
    stopping_ = true;
    return idle_.wait_for(lock, bound, [this] { return running_ == 0; });
}

void invoke(AppState& state, Executor& executor, std::string_view name, nlohmann::json args, Reply reply)
{
    Command const* command = find_command(name);
    if (!command) {
        reply(Answer::reject(unknown_command_text(name)));
        return;
    }
    if (auto problem = check_arguments(*command, args)) {
        reply(Answer::reject(*problem));
        return;
    }
    if (!state.in_flight.enter()) {
        reply(Answer::reject(std::string(shutting_down_text)));
        return;
    }
    if (command->thread == Thread::Main) {
        auto answer = run_guarded(*command, args, state);
        state.in_flight.leave();
        reply(std::move(answer));
        return;
    }
    if (command->thread == Thread::Async) {
        // What the command started reports back from its own thread, and never touches the state:
        // only the start counts as running.
        auto shared_reply = std::make_shared<Reply>(std::move(reply));
        auto answered = [&executor, shared_reply](Answer answer) {
            executor.run_on_main([shared_reply, answer = std::move(answer)] { (*shared_reply)(answer); });
        };
        auto started = guarded([&] {
            command->start(args, state, answered);
            return Answer::resolve();
        });
        state.in_flight.leave();
        if (!started.ok)
            answered(std::move(started));
        return;
    }
    auto shared_reply = std::make_shared<Reply>(std::move(reply));
    executor.run_in_pool([command, args = std::move(args), &state, &executor, shared_reply]() mutable {
        auto answer = std::make_shared<Answer>(run_guarded(*command, args, state));
        // The state is not touched after this point: shutdown may tear it down from here on.
        state.in_flight.leave();
        executor.run_on_main([answer, shared_reply] { (*shared_reply)(std::move(*answer)); });
    });
}

}
