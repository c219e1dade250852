// Routing of files handed to the application (command line, second launch, operating-system
// open requests) to the front end. Paths that arrive before the front end listens wait in
// PendingOpenPaths and are collected with initial_open_paths; later ones are granted and pushed
// to the front end as "open-file" events. Either way the front end only ever sees canonical
// paths that the path broker has just granted for reading.
#pragma once

#include <deque>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "access/path_broker.h"
#include "app/second_launch.h"
#include "base/error.h"
#include "shell/shell.h"

namespace tessel {
struct AppState;
}

namespace tessel::commands {

struct PendingOpenState {
    // Paths as received, not yet checked; oldest first.
    std::deque<std::string> queue;
    // Set by the first initial_open_paths and never reset.
    bool ready = false;
};

// Managed state: the queue of paths that arrived before the front end was listening.
class PendingOpenPaths {
public:
    explicit PendingOpenPaths(std::vector<std::string> initial = {});

    // Queues the paths if the front end has not collected the queue yet. False once it has:
    // the caller then delivers the paths itself.
    bool queue_unless_ready(std::vector<std::string> const& paths);

    // Marks the front end as listening and empties the queue into the answer.
    std::deque<std::string> take_and_mark_ready();

private:
    std::mutex mutex_;
    PendingOpenState state_;
};

// The paths among the process arguments: everything after the program name that does not
// begin with "-" (options, and the process serial number some systems add), in order.
std::vector<std::string> command_line_paths(int argc, char** argv);

// The single entry for paths handed over by the operating system or a second launch: queued
// while the front end is not listening yet; afterwards each path is granted and announced with
// `emit_open_file` (called with the canonical path). Paths that cannot be granted (missing,
// not a regular file) are dropped silently.
void route_open_paths(PendingOpenPaths& pending, PathBroker& broker, std::vector<std::string> paths,
    std::function<void(std::string const& canonical)> const& emit_open_file);

// Command initial_open_paths: marks the front end as listening and answers the granted
// canonical paths of the queue, in order, dropping those that cannot be granted.
Result<std::vector<std::string>> initial_open_paths(PendingOpenPaths& pending, PathBroker& broker);

// ---- drag and drop, second launches, dialogs ------------------------------------------------

// Emits the "drop-debug" trace; a drop is granted and opened at once, whatever the ready flag.
void handle_drag_drop(AppState& state, shell::DragDrop const& event);

// A second launch handed its arguments (program first) to this process: "--prepare-setup" and
// "--restore-setup" emit their events, anything else is routed as paths, a relative one taken
// from the second launch's own working folder. `raise_window` shows, un-minimises and focuses
// the main window.
void handle_second_launch(AppState& state, second_launch::Launch const& launch, std::function<void()> const& raise_window);

// Paths from the operating system or a second launch, with "open-file" events through the state's sink.
void route_open_paths(AppState& state, std::vector<std::string> paths);

// The "Documents" filter of the open dialog and the filter the save dialog offers for a format.
shell::FileFilter open_filter();
shell::FileFilter save_filter(std::optional<std::string> const& format);

Result<std::optional<std::string>> open_file_dialog(AppState& state);
Result<std::optional<std::string>> save_file_dialog(AppState& state, std::optional<std::string> const& default_name, std::optional<std::string> const& format);
Result<std::string> grant_known_file_token(AppState& state, std::string const& token);
Result<std::string> regrant_saved_target(AppState& state, std::string const& path);

}
