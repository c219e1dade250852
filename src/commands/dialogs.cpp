/*
 * Carries paths handed to the application into the front end and serves the open and save dialogs.
 * PendingOpenPaths holds paths behind a mutex until initial_open_paths collects them and sets the
 * ready flag. After that, route_open_paths grants each path through the broker and emits it as
 * "open-file". Drops skip the queue and are granted at once. The dialog commands ask the state's
 * dialog host and answer none when it returns no path; otherwise they return only broker-granted
 * paths: existing files for opening, resolved write targets for saving.
 */
#include "commands/dialogs.h"

#include <cstdio>
#include <iterator>
#include <utility>

#include "app/state.h"
#include "documents/document_formats.h"

namespace tessel::commands {

// Moves the strings of `initial` into the deque. Ready starts false, so paths arriving before the
// front end collects are queued behind these.
PendingOpenPaths::PendingOpenPaths(std::vector<std::string> initial)
    : state_ { std::deque<std::string>(std::make_move_iterator(initial.begin()), std::make_move_iterator(initial.end())), false }
{
}

bool PendingOpenPaths::queue_unless_ready(std::vector<std::string> const& paths)
{
    std::lock_guard lock(mutex_);
    // The test and the insert share one lock, so take_and_mark_ready cannot run between them. Each
    // path either lands in the queue it collects or is handed back to the caller, never lost.
    if (state_.ready)
        return false;
    state_.queue.insert(state_.queue.end(), paths.begin(), paths.end());
    return true;
}

std::deque<std::string> PendingOpenPaths::take_and_mark_ready()
{
    std::lock_guard lock(mutex_);
    state_.ready = true;
    // std::exchange hands out the queue and leaves it empty. Because ready stays true,
    // queue_unless_ready never fills it again.
    return std::exchange(state_.queue, {});
}

std::vector<std::string> command_line_paths(int argc, char** argv)
{
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        std::string text = path_text(argv[i]);
        // Index 0, the program, is skipped. For example, arguments "prog --verbose notes.md" give
        // ["notes.md"]; a file whose name starts with "-" cannot be passed this way.
        if (!text.starts_with('-'))
            paths.push_back(std::move(text));
    }
    return paths;
}

void route_open_paths(PendingOpenPaths& pending, PathBroker& broker, std::vector<std::string> paths,
    std::function<void(std::string const& canonical)> const& emit_open_file)
{
    // An empty list is neither queued nor delivered. A list the queue accepts is finished here and
    // waits for initial_open_paths.
    if (paths.empty() || pending.queue_unless_ready(paths))
        return;
    // Granting touches the file system, so it happens after the queue lock is released.
    for (auto const& path : paths) {
        if (auto granted = broker.grant_existing_file_path(path))
            emit_open_file(*granted);
    }
}

Result<std::vector<std::string>> initial_open_paths(PendingOpenPaths& pending, PathBroker& broker)
{
    std::vector<std::string> granted;
    // The whole queue is taken even when every grant fails. Refused paths are dropped and the
    // order of the rest is kept.
    for (auto const& path : pending.take_and_mark_ready()) {
        if (auto canonical = broker.grant_existing_file_path(path))
            granted.push_back(std::move(*canonical));
    }
    return granted;
}

void route_open_paths(AppState& state, std::vector<std::string> paths)
{
    // With no event sink, paths are still granted but nothing is announced.
    route_open_paths(state.pending, state.broker, std::move(paths), [&](std::string const& canonical) {
        if (state.events)
            state.events->emit("open-file", canonical);
    });
}

void handle_drag_drop(AppState& state, shell::DragDrop const& event)
{
    auto trace = [&](std::string text) {
        if (state.events)
            state.events->emit("drop-debug", std::move(text));
    };
    switch (event.kind) {
    case shell::DragDrop::Kind::Enter:
        trace("enter: " + std::to_string(event.paths.size()) + " path(s)");
        return;
    case shell::DragDrop::Kind::Over:
        return;
    case shell::DragDrop::Kind::Leave:
        trace("leave");
        return;
    case shell::DragDrop::Kind::Drop:
        // This stderr line is printed even when there is no event sink.
        std::fprintf(stderr, "[tessel][dragdrop] DROP: %zu path(s)\n", event.paths.size());
        trace("DROP: " + std::to_string(event.paths.size()) + " path(s)");
        // Drops are never queued: the user is looking at a running window.
        for (auto const& path : event.paths) {
            if (auto granted = state.broker.grant_existing_file_path(path); granted && state.events)
                state.events->emit("open-file", *granted);
        }
        return;
    }
}

void handle_second_launch(AppState& state, second_launch::Launch const& launch, std::function<void()> const& raise_window)
{
    auto const& arguments = launch.arguments;
    bool prepare = false;
    bool restore = false;
    // Index 0 is the second launch's program name. When both flags are present, prepare wins
    // below.
    for (size_t i = 1; i < arguments.size(); ++i) {
        prepare = prepare || arguments[i] == "--prepare-setup";
        restore = restore || arguments[i] == "--restore-setup";
    }
    if (raise_window)
        raise_window();
    if (prepare || restore) {
        if (state.events)
            state.events->emit(prepare ? "prepare-setup" : "restore-setup", nullptr);
        return;
    }
    // "notes.md" typed in another folder means that folder's notes.md, not one beside this process.
    std::filesystem::path const folder(launch.working_directory);
    std::vector<std::string> paths;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].empty() || arguments[i].starts_with('-'))
            continue;
        std::filesystem::path const path(arguments[i]);
        // For example, working folder "/home/u/docs" and argument "notes.md" give
        // "/home/u/docs/notes.md". When the working folder is not absolute, the argument is kept
        // as given.
        paths.push_back(path.is_relative() && folder.is_absolute() ? (folder / path).native() : arguments[i]);
    }
    route_open_paths(state, std::move(paths));
}

shell::FileFilter open_filter()
{
    return { "Documents", documents::OPENABLE() };
}

shell::FileFilter save_filter(std::optional<std::string> const& format)
{
    // Comparing an empty optional with a literal is false, so no format falls through to the text
    // filter.
    if (format == "md" || format == "mdx")
        return { "Markdown", { "md", "mdx", "markdown" } };
    if (format == "html")
        return { "HTML", { "html", "htm" } };
    if (format == "docx")
        return { "Word", { "docx" } };
    if (format == "image")
        return { "Image", { "png", "jpg", "jpeg", "webp" } };
    return { "Text and code", documents::TEXT() };
}

Result<std::optional<std::string>> open_file_dialog(AppState& state)
{
    if (!state.dialogs)
        return std::unexpected(make_error(ErrorKind::Dialog, "no dialog host"));
    auto path = state.dialogs->choose_file_to_open(open_filter());
    if (!path)
        return std::unexpected(path.error());
    // The host succeeded but returned no path, so the answer is an empty optional, not an error.
    if (!*path)
        return std::nullopt;
    auto granted = state.broker.grant_existing_file_path(**path);
    if (!granted)
        return std::unexpected(granted.error());
    return std::optional<std::string>(*granted);
}

Result<std::optional<std::string>> save_file_dialog(AppState& state, std::optional<std::string> const& default_name, std::optional<std::string> const& format)
{
    if (!state.dialogs)
        return std::unexpected(make_error(ErrorKind::Dialog, "no dialog host"));
    auto path = state.dialogs->choose_file_to_save(save_filter(format), default_name);
    if (!path)
        return std::unexpected(path.error());
    if (!*path)
        return std::nullopt;
    // The same resolution as a write: the target must name a file, existing or not, in an existing folder.
    auto target = resolve_write_target(**path);
    if (!target)
        return std::unexpected(target.error());
    // grant_normalized is used instead of grant_existing_file_path because the save target may not
    // exist yet.
    return std::optional<std::string>(state.broker.grant_normalized(*target));
}

// This and regrant_saved_target forward the broker's answer, passing its error on unchanged.
Result<std::string> grant_known_file_token(AppState& state, std::string const& token)
{
    auto granted = state.broker.grant_known_token(token);
    if (!granted)
        return std::unexpected(granted.error());
    return *granted;
}

Result<std::string> regrant_saved_target(AppState& state, std::string const& path)
{
    auto granted = state.broker.regrant_saved_target(path);
    if (!granted)
        return std::unexpected(granted.error());
    return *granted;
}

}
