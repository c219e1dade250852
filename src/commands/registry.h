// The command table: every command the front end may invoke, the thread it runs on, the arguments
// it takes, and the function that runs it. The shell looks commands up here, checks the arguments,
// and either runs the command inline or hands it to its worker pool.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "shell/shell.h"

namespace tessel {
struct AppState;
}

namespace tessel::commands {

// Where a command runs: to completion on the main thread; on the worker pool, answered on the
// main thread when done; or started on the main thread and answered later, when what it started
// outside the application (a program, a call to another process) reports back.
enum class Thread { Main, Worker, Async };

enum class ArgType {
    String,
    Boolean,
    Integer,
    StringArray,
    StringBoolPairs, // [[string, boolean], ...]
    Array, // elements of any type; the command judges each one
    StringOrNull, // a required key whose value may be a string or null
};

struct Arg {
    std::string_view key;
    ArgType type;
    bool optional = false;
};

// How one invocation ends: resolve with `value`, or reject with it. A command failure rejects with
// the {code, message} object (failed()); a few commands reject with the message alone.
using shell::Answer;

inline Answer failed(TesselError const& error)
{
    return Answer::reject(to_wire(error));
}

template <typename T>
nlohmann::ordered_json json_value(T const& value)
{
    return value;
}

template <typename T>
nlohmann::ordered_json json_value(std::optional<T> const& value)
{
    return value ? json_value(*value) : nlohmann::ordered_json(nullptr);
}

template <typename T>
Answer answer(Result<T> const& result)
{
    if (!result)
        return failed(result.error());
    if constexpr (std::is_void_v<T>)
        return Answer::resolve();
    else
        return Answer::resolve(json_value(*result));
}

using Handler = std::function<Answer(nlohmann::json const& args, AppState& state)>;

// An Async command's start: it calls `answer` exactly once, from any thread.
using Starter = std::function<void(nlohmann::json const& args, AppState& state, std::function<void(Answer)> answer)>;

struct Command {
    std::string_view name;
    Thread thread;
    std::vector<Arg> args;
    Handler run;       // Main and Worker commands
    Starter start = {}; // Async commands
};

// Every command, built once.
std::span<Command const> command_table();

// Exact, case-sensitive lookup.
Command const* find_command(std::string_view name);

// The shell's own rejection texts (plain strings, not TesselErrors).
std::string unknown_command_text(std::string_view name);
// Checks the arguments against the command's declaration; the error text names the command and key.
std::optional<std::string> check_arguments(Command const& command, nlohmann::json const& args);

// Optional arguments may be absent or null.
std::optional<std::string> optional_string(nlohmann::json const& args, std::string_view key);
std::optional<int64_t> optional_integer(nlohmann::json const& args, std::string_view key);

}
