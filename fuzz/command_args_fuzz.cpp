// Every command against arbitrary JSON arguments. The argument check is judged by a reading of
// the declarations of its own: it accepts exactly the arguments whose declared keys hold values
// of the declared types, and a refusal names the command and the offending key. Accepted
// arguments then go to the command itself, inside a throwaway folder (the data directory and the
// temporary folder point into it, a few files there are granted): whatever the arguments, the
// command answers exactly once and nothing throws.
//
// Input: the first line names a command; the rest is the argument object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "access/path_broker.h"
#include "app/state.h"
#include "commands/registry.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tessel::commands::Arg;
using tessel::commands::ArgType;
using tessel::commands::Command;

fs::path const root = "/tmp/tessel-command-fuzz";

bool is_string_array(json const& value)
{
    if (!value.is_array())
        return false;
    for (auto const& item : value)
        if (!item.is_string())
            return false;
    return true;
}

bool is_pair_array(json const& value)
{
    if (!value.is_array())
        return false;
    for (auto const& item : value)
        if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !item[1].is_boolean())
            return false;
    return true;
}

bool fits(json const& value, ArgType type)
{
    switch (type) {
    case ArgType::String: return value.is_string();
    case ArgType::Boolean: return value.is_boolean();
    case ArgType::Integer: return value.is_number_integer();
    case ArgType::StringArray: return is_string_array(value);
    case ArgType::StringBoolPairs: return is_pair_array(value);
    case ArgType::Array: return value.is_array();
    case ArgType::StringOrNull: return value.is_string() || value.is_null();
    }
    return false;
}

// The first declared argument the value does not satisfy, if any.
Arg const* offending(Command const& command, json const& args)
{
    for (auto const& arg : command.args) {
        bool const present = args.is_object() && args.contains(std::string(arg.key));
        if (!present) {
            if (!arg.optional)
                return &arg;
            continue;
        }
        auto const& value = args[std::string(arg.key)];
        if (arg.optional && value.is_null())
            continue;
        if (!fits(value, arg.type))
            return &arg;
    }
    return nullptr;
}

std::unique_ptr<tessel::AppState> state;

void write_file(fs::path const& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The throwaway folder: an HTML site with a style sheet and an image, a text and a Markdown file
// (granted), a file outside the granted ones, and a save target.
void prepare()
{
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root / "site" / "img");
    fs::create_directories(root / "home");
    fs::create_directories(root / "tmp");
    write_file(root / "site" / "index.html", "<link href=\"style.css\"><img src=\"img/a.png\">");
    write_file(root / "site" / "style.css", "body { color: red }");
    write_file(root / "site" / "img" / "a.png", "\x89PNG\r\n\x1a\nnot really");
    write_file(root / "notes.md", "# Notes\n");
    write_file(root / "plain.txt", "caf\xe9\n");
    write_file(root / "private.txt", "not granted");
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
    ::setenv("TMPDIR", (root / "tmp").c_str(), 1);

    sqlite3* connection = nullptr;
    tessel::persistence::open(":memory:", &connection);
    auto db = tessel::Db::init(connection);
    if (!db)
        std::abort();
    state.reset(new tessel::AppState { .db = std::move(*db), .broker = {}, .pending = tessel::commands::PendingOpenPaths() });
    for (auto const* name : { "site/index.html", "notes.md", "plain.txt" })
        (void)state->broker.grant_existing_file_path(root / name);
    // What a save dialog grants: a new file in the folder.
    state->broker.grant_normalized(root / "saved.md");
}

// Whether a write command would stay inside the throwaway folder. A typed link may grant any
// existing file of the machine (open_linked_document does, as it should), and a write to such a
// file would then be allowed: those writes are not run.
bool writes_inside(json const& args)
{
    if (!args.is_object() || !args.contains("path") || !args["path"].is_string())
        return true;
    auto const target = tessel::resolve_write_target(args["path"].get<std::string>());
    if (!target)
        return true;
    auto const text = target->native();
    return text.starts_with(root.native() + "/");
}

void run(Command const& command, json const& args)
{
    if ((command.name == "write_document" || command.name == "write_document_base64") && !writes_inside(args))
        return;
    int answers = 0;
    if (command.thread == tessel::commands::Thread::Async) {
        // Without desktop services every hand-off answers at once.
        command.start(args, *state, [&](tessel::commands::Answer) { ++answers; });
    } else {
        (void)command.run(args, *state);
        answers = 1;
    }
    if (answers != 1)
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    auto const newline = text.find('\n');
    std::string_view const name = text.substr(0, newline);
    std::string_view const body = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    auto const args = json::parse(body, nullptr, false);
    if (args.is_discarded())
        return 0;

    // Every command judges these arguments; the named one also runs them.
    for (auto const& command : tessel::commands::command_table()) {
        auto const problem = tessel::commands::check_arguments(command, args);
        Arg const* const bad = offending(command, args);
        if (problem.has_value() != (bad != nullptr))
            __builtin_trap();
        if (problem) {
            // "invalid args `key` for command `name`: ..."
            std::string const header = "invalid args `" + std::string(bad->key) + "` for command `" + std::string(command.name) + "`: ";
            if (!problem->starts_with(header))
                __builtin_trap();
        } else if (command.name == name) {
            run(command, args);
        }
    }
    return 0;
}
