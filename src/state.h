// The managed state: every shared object the commands and event handlers use. Created once by
// startup before the first command can arrive, and kept until the process ends.
#pragma once

#include "commands/clipboard.h"
#include "commands/dialogs.h"
#include "commands/dispatch.h"
#include "commands/system.h"
#include "events.h"
#include "path_broker.h"
#include "text_handoff.h"
#include "persistence.h"
#include "traffic_lights.h"
#include "webview_idle.h"
#include "watcher.h"

namespace tessel {

struct AppState {
    Db db;
    PathBroker broker;
    text_handoff::Store texts;
    commands::PendingOpenPaths pending;
    WatcherState watcher;
    TrafficLightState traffic_lights;
    WebviewIdleState webview_idle;
    bool setup_restore_active = false;
    // The commands running now; shutdown waits for them before the state goes.
    commands::InFlight in_flight;
    // Where events to the front end go, the native file dialogs, the clipboard and the webview;
    // all set once the window exists.
    EventSink* events = nullptr;
    commands::DialogHost* dialogs = nullptr;
    commands::ClipboardHost* clipboard = nullptr;
    commands::WebviewHost* webview = nullptr;
    shell::Desktop* desktop = nullptr;
};

}
