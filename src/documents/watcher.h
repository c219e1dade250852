// Watches the files of the open documents and tells the front end, by the "file-changed" event,
// which of them another program changed, so it can compare fingerprints and reload.
//
// There is one watch set per process: every watch replaces the previous set. The folders of the
// watched files are watched (non-recursively, through the platform's file watching) rather than
// the files themselves,
// so that an editor that saves by writing a temporary file and renaming it over the original is
// still seen at the watched path. Events arriving in a burst are gathered until 100 ms pass
// without one, then each changed file is reported once, and only while the path broker still
// grants it.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "shell/shell.h"

namespace tessel {

class PathBroker;

namespace watcher {

// How long a burst of file-system events must stay quiet before it is reported.
inline constexpr std::chrono::milliseconds quiet_period { 100 };

// The event, broadcast with the registered path text of the changed file as a JSON string.
inline constexpr std::string_view changed_event = "file-changed";

class Watch;

// The active watch set, if any. Destroying the state stops its thread and closes its descriptors.
class WatcherState {
public:
    WatcherState();
    ~WatcherState();
    WatcherState(WatcherState const&) = delete;
    WatcherState& operator=(WatcherState const&) = delete;

    // Stops the active watch set, if any; nothing is watched afterwards. Call it before the event
    // sink the set reports to goes away.
    void clear();

    bool active() const;

private:
    friend Result<void> watch_many(WatcherState&, shell::FileWatching&, PathBroker const&, shell::EventSink*,
        std::vector<std::string> const&);

    // Makes `next` the active set; the previous one is stopped outside the lock.
    void install(std::unique_ptr<Watch> next);

    // Held only to swap the active set.
    mutable std::mutex mutex_;
    std::unique_ptr<Watch> active_;
};

// Replaces the watch set with the given files (canonical path texts, as the broker answers them),
// which are also the names the events report. A file that cannot be resolved or whose folder
// cannot be watched is left out silently. Fails (kind `watch`) only when the watcher itself cannot
// be started; the previous set then stays active. Events go to `events`; null discards them.
// `broker` and `events` must outlive the watch set.
Result<void> watch_many(WatcherState& state, shell::FileWatching& watching, PathBroker const& broker,
    shell::EventSink* events, std::vector<std::string> const& paths);

// The command watch_file: watches this granted file alone. An ungranted or missing file is
// refused with the broker's text.
Result<void> watch_file(WatcherState& state, shell::FileWatching& watching, PathBroker const& broker,
    shell::EventSink* events, std::string const& path);

// The command watch_files: watches the granted files among `paths`, dropping the others silently;
// with none left, nothing is watched any more.
Result<void> watch_files(WatcherState& state, shell::FileWatching& watching, PathBroker const& broker,
    shell::EventSink* events, std::vector<std::string> const& paths);

}

using watcher::WatcherState;

}
