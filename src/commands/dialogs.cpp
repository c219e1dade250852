#include "commands/dialogs.h"

#include <iterator>
#include <utility>

namespace tessel::commands {

PendingOpenPaths::PendingOpenPaths(std::vector<std::string> initial)
    : state_ { std::deque<std::string>(std::make_move_iterator(initial.begin()), std::make_move_iterator(initial.end())), false }
{
}

bool PendingOpenPaths::queue_unless_ready(std::vector<std::string> const& paths)
{
    std::lock_guard lock(mutex_);
    if (state_.ready)
        return false;
    state_.queue.insert(state_.queue.end(), paths.begin(), paths.end());
    return true;
}

std::deque<std::string> PendingOpenPaths::take_and_mark_ready()
{
    std::lock_guard lock(mutex_);
    state_.ready = true;
    return std::exchange(state_.queue, {});
}

std::vector<std::string> command_line_paths(int argc, char** argv)
{
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        std::string text = path_text(argv[i]);
        if (!text.starts_with('-'))
            paths.push_back(std::move(text));
    }
    return paths;
}

void route_open_paths(PendingOpenPaths& pending, PathBroker& broker, std::vector<std::string> paths,
    std::function<void(std::string const& canonical)> const& emit_open_file)
{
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
    for (auto const& path : pending.take_and_mark_ready()) {
        if (auto canonical = broker.grant_existing_file_path(path))
            granted.push_back(std::move(*canonical));
    }
    return granted;
}

}
