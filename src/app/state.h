// The managed state: every shared object the commands and event handlers use. Created once by
// startup before the first command can arrive, and kept until the process ends.
#pragma once

#include <atomic>

#include "access/path_broker.h"
#include "commands/dialogs.h"
#include "commands/dispatch.h"
#include "documents/text_handoff.h"
#include "documents/watcher.h"
#include "shell/shell.h"
#include "storage/persistence.h"

namespace tessel {

struct AppState {
    Db db;
    PathBroker broker;
    text_handoff::Store texts;
    commands::PendingOpenPaths pending;
    WatcherState watcher;
    bool setup_restore_active = false;
    // The sidebar state the front end last asked for (set_window_collapsed). The page draws the
    // window's buttons itself on this platform, so nothing is moved; the value is kept for the
    // window's own end-to-end checks.
    std::atomic<bool> window_collapsed = false;
    // The commands running now; shutdown waits for them before the state goes.
    commands::InFlight in_flight;
    // What the platform provides. The window's parts are set once it exists; the desktop and
    // file watching live as long as the process.
    shell::EventSink* events = nullptr;
    shell::Dialogs* dialogs = nullptr;
    shell::Clipboard* clipboard = nullptr;
    shell::Webview* webview = nullptr;
    shell::Desktop* desktop = nullptr;
    shell::FileWatching* watching = nullptr;
};

}
