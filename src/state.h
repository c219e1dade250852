// The managed state: every shared object the commands and event handlers use. Created once by
// startup before the first command can arrive, and kept until the process ends.
#pragma once

#include "commands/dialogs.h"
#include "events.h"
#include "path_broker.h"
#include "persistence.h"

namespace tessel {

struct AppState {
    Db db;
    PathBroker broker;
    commands::PendingOpenPaths pending;
    bool setup_restore_active = false;
    // Where events to the front end go; set once the window exists.
    EventSink* events = nullptr;
};

}
