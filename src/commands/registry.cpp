/*
 * Holds the table of front-end commands, each with a name, a thread tag, the arguments it declares
 * and a handler, and looks commands up by name. `command_table` builds the list once and keeps it
 * for the program's life; `find_command` indexes that same list by pointer, so the pointers it
 * hands out stay valid because the table is never changed after construction. `check_arguments`
 * compares a call's JSON against the declared arguments before a handler runs. Handlers can then
 * read required keys with `string_arg` and `at` without checking again. Main and Worker handlers
 * return an `Answer`, while Async handlers report through the callback they are given.
 */
#include "commands/registry.h"

#include <unordered_map>

#include "access/path_broker.h"
#include "app/state.h"
#include "commands/clipboard.h"
#include "commands/dialogs.h"
#include "commands/document_io.h"
#include "commands/html_assets.h"
#include "commands/system.h"
#include "commands/system_fonts.h"
#include "diagnostics/logs.h"
#include "documents/watcher.h"
#include "setup/setup_recovery.h"
#include "storage/stored_lists.h"

namespace tessel::commands {

namespace {

using nlohmann::json;

// Throws through `at` when the key is absent and through `get_ref` when the value is not a string,
// so it relies on `check_arguments` having run first. The reference points into `args` and is
// valid only while `args` lives.
std::string const& string_arg(json const& args, std::string_view key)
{
    return args.at(std::string(key)).get_ref<std::string const&>();
}

// An empty array gives an empty vector. `get<std::string>` throws on a non-string element, which
// the StringArray check rules out beforehand.
std::vector<std::string> string_list(json const& value)
{
    std::vector<std::string> items;
    for (auto const& item : value)
        items.push_back(item.get<std::string>());
    return items;
}

// A few commands fail with their message text alone instead of {code, message}.
template <typename T>
Answer plain(Result<T> const& result)
{
    // The error kind is dropped and only its message reaches the front end. A void result resolves
    // with no value.
    if (!result)
        return Answer::reject(result.error().message);
    if constexpr (std::is_void_v<T>)
        return Answer::resolve();
    else
        return Answer::resolve(json_value(*result));
}

// Used when `state.watching` is empty, so the watch commands fail with kind `watch` instead of
// dereferencing nothing.
TesselError no_file_watching()
{
    return make_error(ErrorKind::Watch, "file watching is not available");
}

// The answer of the three Async desktop commands when `state.desktop` is empty.
TesselError no_desktop()
{
    return make_error(ErrorKind::Other, "no desktop services");
}

// A hand-off's outcome as the command's answer.
HandedOff answering(std::function<void(Answer)> answered)
{
    // The callback is moved into the returned function, which turns the single outcome it receives
    // into an `Answer` through `answer`.
    return [answered = std::move(answered)](Result<void> outcome) { answered(answer(outcome)); };
}

// Two names, one handler each.
Answer collect(json const&, AppState&)
{
    // Answers the full result through `answer`, unlike `clear_logs`, whose failure reaches the
    // front end as message text only.
    return answer(logs::collect_diagnostics());
}

Answer clear_logs(json const&, AppState&)
{
    return plain(logs::clear_diagnostic_logs());
}

std::vector<Command> build_table()
{
    // `find_command` indexes these entries with `emplace`, so if a name appeared twice the earlier
    // entry would win. The argument lists here are what `check_arguments` enforces, and an
    // optional argument is marked by `true` as the third field.
    return {
        { "initial_open_paths", Thread::Main, {},
            [](json const&, AppState& state) {
                return answer(initial_open_paths(state.pending, state.broker));
            } },
        { "grant_known_file_token", Thread::Main, { { "token", ArgType::String } },
            [](json const& args, AppState& state) {
                return answer(grant_known_file_token(state, string_arg(args, "token")));
            } },
        { "regrant_saved_target", Thread::Main, { { "path", ArgType::String } },
            [](json const& args, AppState& state) {
                return answer(regrant_saved_target(state, string_arg(args, "path")));
            } },
        { "open_file_dialog", Thread::Worker, {},
            [](json const&, AppState& state) {
                return answer(open_file_dialog(state));
            } },
        { "save_file_dialog", Thread::Worker, { { "defaultName", ArgType::String, true }, { "format", ArgType::String, true } },
            [](json const& args, AppState& state) {
                return answer(save_file_dialog(state, optional_string(args, "defaultName"), optional_string(args, "format")));
            } },
        { "read_document", Thread::Worker, { { "path", ArgType::String }, { "streamText", ArgType::Boolean, true } },
            [](json const& args, AppState& state) {
                // An absent `streamText` reads as false, so the text then comes back inline.
                bool const stream_text = args.contains("streamText") && args.at("streamText").get<bool>();
                return answer(read_document(state, string_arg(args, "path"), stream_text));
            } },
        { "write_document", Thread::Worker, { { "path", ArgType::String }, { "content", ArgType::String }, { "encoding", ArgType::String, true } },
            [](json const& args, AppState& state) {
                return answer(write_document(state, string_arg(args, "path"), string_arg(args, "content"), optional_string(args, "encoding")));
            } },
        { "write_document_base64", Thread::Worker, { { "path", ArgType::String }, { "contentBase64", ArgType::String } },
            [](json const& args, AppState& state) {
                return answer(write_document_base64(state, string_arg(args, "path"), string_arg(args, "contentBase64")));
            } },
        { "file_fingerprint", Thread::Main, { { "path", ArgType::String } },
            [](json const& args, AppState& state) {
                return answer(file_fingerprint(state, string_arg(args, "path")));
            } },
        { "list_sibling_images", Thread::Worker, { { "path", ArgType::String } },
            [](json const& args, AppState& state) {
                return answer(list_sibling_images(state, string_arg(args, "path")));
            } },
        { "read_relative_asset", Thread::Worker, { { "docPath", ArgType::String }, { "rel", ArgType::String }, { "rootPath", ArgType::String, true } },
            [](json const& args, AppState& state) {
                return answer(read_relative_asset(state, string_arg(args, "docPath"), string_arg(args, "rel"), optional_string(args, "rootPath")));
            } },
        { "read_relative_script", Thread::Worker, { { "docPath", ArgType::String }, { "rel", ArgType::String }, { "rootPath", ArgType::String, true } },
            [](json const& args, AppState& state) {
                return answer(read_relative_script(state, string_arg(args, "docPath"), string_arg(args, "rel"), optional_string(args, "rootPath")));
            } },
        { "grant_relative_file", Thread::Main, { { "docPath", ArgType::String }, { "rel", ArgType::String }, { "rootPath", ArgType::String, true } },
            [](json const& args, AppState& state) {
                return answer(grant_relative_file(state, string_arg(args, "docPath"), string_arg(args, "rel"), optional_string(args, "rootPath")));
            } },
        { "open_linked_document", Thread::Main, { { "target", ArgType::String }, { "from", ArgType::String, true } },
            [](json const& args, AppState& state) {
                return answer(open_linked_document(state, string_arg(args, "target"), optional_string(args, "from")));
            } },
        { "watch_file", Thread::Main, { { "path", ArgType::String } },
            [](json const& args, AppState& state) {
                // `state.watching` is dereferenced only after this check.
                if (!state.watching)
                    return failed(no_file_watching());
                return answer(watcher::watch_file(state.watcher, *state.watching, state.broker, state.events, string_arg(args, "path")));
            } },
        { "watch_files", Thread::Main, { { "paths", ArgType::StringArray } },
            [](json const& args, AppState& state) {
                if (!state.watching)
                    return failed(no_file_watching());
                return answer(watcher::watch_files(state.watcher, *state.watching, state.broker, state.events, string_list(args.at("paths"))));
            } },
        { "set_window_collapsed", Thread::Main, { { "collapsed", ArgType::Boolean } },
            [](json const& args, AppState& state) {
                // Only the flag in the state is set; the call resolves with no value.
                state.window_collapsed = args.at("collapsed").get<bool>();
                return Answer::resolve();
            } },
        { "open_external", Thread::Async, { { "url", ArgType::String } }, {},
            [](json const& args, AppState& state, std::function<void(Answer)> answered) {
                // The Async handler returns void, so `return answered(...)` answers at once and
                // skips the desktop call.
                if (!state.desktop)
                    return answered(answer(Result<void>(std::unexpected(no_desktop()))));
                open_external(*state.desktop, string_arg(args, "url"), answering(std::move(answered)));
            } },
        { "reveal_in_file_explorer", Thread::Async, { { "path", ArgType::String } }, {},
            [](json const& args, AppState& state, std::function<void(Answer)> answered) {
                if (!state.desktop)
                    return answered(answer(Result<void>(std::unexpected(no_desktop()))));
                reveal_in_file_explorer(state.broker, *state.desktop, string_arg(args, "path"), answering(std::move(answered)));
            } },
        { "edit_image_external", Thread::Async, { { "path", ArgType::String } }, {},
            [](json const& args, AppState& state, std::function<void(Answer)> answered) {
                if (!state.desktop)
                    return answered(answer(Result<void>(std::unexpected(no_desktop()))));
                edit_image_external(state.broker, *state.desktop, string_arg(args, "path"), answering(std::move(answered)));
            } },
        { "open_devtools", Thread::Main, {},
            [](json const&, AppState& state) {
                return answer(open_devtools(state.webview));
            } },
        { "print_current_webview", Thread::Main, {},
            [](json const&, AppState& state) {
                return answer(print_current_webview(state.webview));
            } },
        { "read_clipboard_content", Thread::Worker, {},
            [](json const&, AppState& state) -> Answer {
                // Without a clipboard the command succeeds with `{kind: "empty"}` rather than
                // failing.
                if (!state.clipboard)
                    return answer(Result<json>(json { { "kind", "empty" } }));
                return answer(read_clipboard_content(state.broker, *state.clipboard, clipboard_image_folder()));
            } },
        { "list_system_fonts", Thread::Main, {},
            [](json const&, AppState& state) {
                // Without desktop services the answer is an empty list, not an error.
                return Answer::resolve(state.desktop ? list_system_fonts(*state.desktop) : std::vector<std::string>());
            } },
        { "save_setup_recovery", Thread::Main, { { "snapshot", ArgType::String } },
            [](json const& args, AppState& state) {
                // The three setup-recovery commands that return a Result answer through `plain`,
                // so their failures arrive as message text.
                return plain(setup_recovery::save_setup_recovery(state, string_arg(args, "snapshot")));
            } },
        { "load_setup_recovery", Thread::Main, {},
            [](json const&, AppState& state) {
                return plain(setup_recovery::load_setup_recovery(state));
            } },
        { "clear_setup_recovery", Thread::Main, {},
            [](json const&, AppState& state) {
                return plain(setup_recovery::clear_setup_recovery(state));
            } },
        { "is_setup_restore_active", Thread::Main, {},
            [](json const&, AppState& state) {
                return Answer::resolve(setup_recovery::is_setup_restore_active(state));
            } },
        { "list_recent", Thread::Main, { { "limit", ArgType::Integer, true } },
            [](json const& args, AppState& state) {
                return answer(stored::list_recent(state, optional_integer(args, "limit")));
            } },
        { "clear_recent", Thread::Main, {},
            [](json const&, AppState& state) {
                return answer(stored::clear_recent(state));
            } },
        { "record_recent", Thread::Main, { { "path", ArgType::String }, { "displayName", ArgType::String }, { "format", ArgType::String } },
            [](json const& args, AppState& state) {
                return answer(stored::record_recent(state, string_arg(args, "path"), string_arg(args, "displayName"), string_arg(args, "format")));
            } },
        { "is_pinned_path", Thread::Main, { { "path", ArgType::String } },
            [](json const& args, AppState& state) {
                return answer(stored::is_pinned_path(state, string_arg(args, "path")));
            } },
        { "toggle_pin", Thread::Main, { { "path", ArgType::String }, { "displayName", ArgType::String }, { "format", ArgType::String } },
            [](json const& args, AppState& state) {
                return answer(stored::toggle_pin(state, string_arg(args, "path"), string_arg(args, "displayName"), string_arg(args, "format")));
            } },
        { "save_view_state", Thread::Main, { { "path", ArgType::String }, { "lastView", ArgType::String }, { "viewMeta", ArgType::StringOrNull } },
            [](json const& args, AppState& state) {
                return answer(stored::save_view_state(state, string_arg(args, "path"), string_arg(args, "lastView"), optional_string(args, "viewMeta")));
            } },
        { "save_session", Thread::Main, { { "tabs", ArgType::StringBoolPairs } },
            [](json const& args, AppState& state) {
                std::vector<stored::SessionTab> tabs;
                // StringBoolPairs has already checked that every element is an array of exactly a
                // string and a boolean, so `[0]` and `[1]` are in range and typed as read.
                for (auto const& pair : args.at("tabs"))
                    tabs.push_back({ pair[0].get<std::string>(), pair[1].get<bool>() });
                return answer(stored::save_session(state, tabs));
            } },
        { "load_session", Thread::Main, {},
            [](json const&, AppState& state) {
                return answer(stored::load_session(state));
            } },
        { "clear_session", Thread::Main, {},
            [](json const&, AppState& state) {
                return answer(stored::clear_session(state));
            } },
        { "settings_get", Thread::Main, { { "key", ArgType::String } },
            [](json const& args, AppState& state) {
                return answer(stored::settings_get(state, string_arg(args, "key")));
            } },
        { "settings_set", Thread::Main, { { "key", ArgType::String }, { "value", ArgType::String } },
            [](json const& args, AppState& state) {
                return answer(stored::settings_set(state, string_arg(args, "key"), string_arg(args, "value")));
            } },
        // Elements are checked one by one, so that the valid events before a bad one are kept.
        { "corda_logs_write", Thread::Main, { { "events", ArgType::Array } },
            [](json const& args, AppState&) {
                // The whole `events` array is passed on; as the comment above says, its elements
                // are checked one by one downstream.
                return plain(logs::write_diagnostic_events(args.at("events")));
            } },
        { "corda_logs_collect", Thread::Main, {}, collect },
        { "collect_diagnostics", Thread::Main, {}, collect },
        { "corda_logs_clear", Thread::Main, {}, clear_logs },
        { "clear_diagnostic_logs", Thread::Main, {}, clear_logs },
        { "revoke_path", Thread::Main, { { "path", ArgType::String } },
            [](json const& args, AppState& state) {
                // Resolves with no value once the broker call returns; nothing from the broker is
                // passed back.
                state.broker.revoke_path(string_arg(args, "path"));
                return Answer::resolve();
            } },
    };
}

// An empty array satisfies StringArray, StringBoolPairs and Array alike. Integer rejects a float
// such as 3.0. The return after the switch covers values outside the enum.
bool has_type(json const& value, ArgType type)
{
    switch (type) {
    case ArgType::String:
        return value.is_string();
    case ArgType::Boolean:
        return value.is_boolean();
    case ArgType::Integer:
        return value.is_number_integer();
    case ArgType::StringOrNull:
        return value.is_string() || value.is_null();
    case ArgType::StringArray:
        if (!value.is_array())
            return false;
        for (auto const& item : value)
            if (!item.is_string())
                return false;
        return true;
    case ArgType::StringBoolPairs:
        if (!value.is_array())
            return false;
        for (auto const& item : value)
            if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !item[1].is_boolean())
                return false;
        return true;
    case ArgType::Array:
        return value.is_array();
    }
    return false;
}

// The wording after "expected" in `check_arguments` messages, matching `has_type` case for case.
std::string_view expected_name(ArgType type)
{
    switch (type) {
    case ArgType::String: return "a string";
    case ArgType::Boolean: return "a boolean";
    case ArgType::Integer: return "an integer";
    case ArgType::StringOrNull: return "a string or null";
    case ArgType::StringArray: return "an array of strings";
    case ArgType::StringBoolPairs: return "an array of [string, boolean] pairs";
    case ArgType::Array: return "an array";
    }
    return "a value";
}

// The library's `type_name` calls every number "number"; this split lets a message say "floating
// point number" when an integer was expected.
std::string_view json_type_name(json const& value)
{
    if (value.is_number_integer())
        return "integer";
    if (value.is_number_float())
        return "floating point number";
    return value.type_name();
}

}

std::span<Command const> command_table()
{
    // A function-local static is built on the first call, and its initialisation is thread-safe
    // under the language rules. The span refers to this vector.
    static std::vector<Command> const table = build_table();
    return table;
}

Command const* find_command(std::string_view name)
{
    // Keys borrow the names of the entries in the static table, and the values point at those
    // entries. Both stay valid because the table is built once and never changed.
    static auto const index = [] {
        std::unordered_map<std::string_view, Command const*> map;
        for (auto const& command : command_table())
            map.emplace(command.name, &command);
        return map;
    }();
    auto found = index.find(name);
    // Unknown names give nullptr; `unknown_command_text` supplies the message for that case.
    return found == index.end() ? nullptr : found->second;
}

std::string unknown_command_text(std::string_view name)
{
    // For example, the name "foo" gives "command foo not found".
    return "command " + std::string(name) + " not found";
}

std::optional<std::string> check_arguments(Command const& command, nlohmann::json const& args)
{
    // For the argument `path` of `read_document` this gives "invalid args `path` for command
    // `read_document`: ".
    auto prefix = [&](Arg const& arg) {
        return "invalid args `" + std::string(arg.key) + "` for command `" + std::string(command.name) + "`: ";
    };
    for (auto const& arg : command.args) {
        // When `args` is not an object, no key counts as present, so every required argument
        // fails. A command that declares no arguments accepts any `args` value.
        bool present = args.is_object() && args.contains(arg.key);
        // An optional argument may be absent or null.
        if (arg.optional && (!present || args.at(std::string(arg.key)).is_null()))
            continue;
        // A missing `path` for read_document gives "invalid args `path` for command
        // `read_document`: command read_document missing required key path".
        if (!present)
            return prefix(arg) + "command " + std::string(command.name) + " missing required key " + std::string(arg.key);
        auto const& value = args.at(std::string(arg.key));
        // An optional argument that is present and not null is type-checked like a required one.
        // For example, `path: 5` gives "invalid type: integer, expected a string".
        if (!has_type(value, arg.type))
            return prefix(arg) + "invalid type: " + std::string(json_type_name(value)) + ", expected "
                + std::string(expected_name(arg.type));
    }
    // Arguments are checked in declaration order and the first failure is the one reported, so
    // nullopt means every declared argument passed.
    return std::nullopt;
}

std::optional<std::string> optional_string(nlohmann::json const& args, std::string_view key)
{
    // A present value that is not a string, null included, reads as absent. So a null `viewMeta`
    // or `encoding` becomes nullopt, as does a number passed where a string was expected.
    auto found = args.find(key);
    if (found == args.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

std::optional<int64_t> optional_integer(nlohmann::json const& args, std::string_view key)
{
    // Absent, null and floating-point values all read as none, so a `limit` of 2.5 would have been
    // refused earlier by `check_arguments` for being present but not an integer.
    auto found = args.find(key);
    if (found == args.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<int64_t>();
}

}
