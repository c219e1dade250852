// Routing of files handed to the application (command line, second launch, operating-system
// open requests) to the front end. Paths that arrive before the front end listens wait in
// PendingOpenPaths and are collected with initial_open_paths; later ones are granted and pushed
// to the front end as "open-file" events. Either way the front end only ever sees canonical
// paths that the path broker has just granted for reading.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "error.h"
#include "path_broker.h"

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

}
