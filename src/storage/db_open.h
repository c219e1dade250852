// The startup path to a usable database: create the data directory, open "tessel.db" in it,
// move a damaged file aside and start a fresh one, and fall back to an in-memory database for
// the session when the disk cannot be used. Every step that goes wrong prints one "Tessel: "
// line to standard error; the two fallbacks are also recorded as diagnostic events.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "storage/persistence.h"

namespace tessel {

// Receives a diagnostic event: its name, its level ("warn" or "error") and its detail text.
using StartupEventSink = std::function<void(std::string_view event, std::string_view level, std::string_view detail)>;

// The outside world of the open sequence, replaceable so that failures can be staged.
struct DbOpenOptions {
    // Same contract as persistence::open (a handle may come back with a failure code).
    std::function<int(char const* filename, sqlite3** out)> open = persistence::open;
    // Names the moved-aside file and stamps the migrations.
    persistence::Clock clock = persistence::now;
};

// Creates `directory` and its missing parents (mode 0777 before the umask). On failure prints
// "Tessel: could not create the data directory {path}: {system error}" and returns the system
// error text; startup carries on, and the database open then falls back.
Result<void> create_data_directory(std::filesystem::path const& directory);

// Opens "tessel.db" in `data_directory`. A file that is damaged or not a database at all is
// renamed to "tessel.db.corrupt-{unix seconds}", its "-wal" and "-shm" sidecars are deleted
// and a fresh file is started. When the disk cannot be used, an in-memory database serves
// the session ("startup_db_fallback", warn). Empty only when even that fails
// ("startup_db_fatal", error): startup must then stop.
std::optional<Db> open_database(std::filesystem::path const& data_directory, StartupEventSink const& record_event,
    DbOpenOptions const& options = {});

}
