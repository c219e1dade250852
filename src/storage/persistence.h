// The database handle: one SQLite connection behind one lock, prepared (pragmas, journal and
// integrity checks) and brought to the current schema by Db::init. Opening the file and the
// fallbacks when it cannot be used live in db_open.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "storage/sqlite.h"

namespace tessel {

namespace persistence {

// Whole seconds since the Unix epoch; 0 for any time before it.
std::int64_t unix_seconds(std::chrono::system_clock::time_point time);

// The wall clock as unix_seconds. Every timestamp column of the database holds such a value.
std::int64_t now();

// Where timestamps come from; tests substitute a fixed one.
using Clock = std::function<std::int64_t()>;

// Opens `filename` read-write, creating it if missing, with URI names allowed and without
// SQLite's own serialisation (the Db lock serialises every use). Same contract as
// sqlite3_open_v2: on failure *out may still hold a handle that the caller must close.
int open(char const* filename, sqlite3** out);

}

// One step of the schema: `sql` runs once, in a transaction, and `version` is recorded with it.
// A step that adds a column names the table and the column: when the column is there already (a
// build added it without recording the step), the step counts as applied.
struct Migration {
    int version;
    std::string_view sql;
    std::string_view table = {};
    std::string_view added_column = {};
};

class Db {
public:
    // Takes ownership of an open connection. Applies the connection settings, checks the
    // journal mode and the file's integrity, and runs the migrations. On failure the
    // connection is closed and the error returned; a failed integrity check is reported as
    // SQLITE_CORRUPT so that startup treats it like any other damaged file.
    static std::expected<Db, DbError> init(sqlite3* connection, persistence::Clock const& clock = persistence::now);

    // Applies `migration` unless _migrations already records its version.
    static std::expected<void, DbError> run_migration(sqlite3* connection, Migration const& migration,
        persistence::Clock const& clock = persistence::now);

    // Runs f(sqlite3*) under the lock and returns its result. Keep everything one command
    // does with the database, its transaction included, inside one call, and nothing else.
    template <class F>
    decltype(auto) with(F&& f)
    {
        std::lock_guard lock(*m_mutex);
        return std::invoke(std::forward<F>(f), m_connection.get());
    }

private:
    explicit Db(sqlite::Connection connection);

    sqlite::Connection m_connection;
    // Behind a pointer so that Db can move into the place that keeps it for the session.
    std::unique_ptr<std::mutex> m_mutex;
};

}
