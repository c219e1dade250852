#include "storage/persistence.h"

#include <cstdio>
#include <string>

namespace tessel {

namespace {

// busy_timeout makes a locked database wait up to 5000 ms before failing. journal_size_limit trims
// a leftover journal to 64 MiB.
constexpr std::string_view connection_settings = R"sql(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
PRAGMA busy_timeout=5000;
PRAGMA journal_size_limit=67108864;
PRAGMA temp_store=MEMORY;
)sql";

// Holds one row per applied version. The primary key on version lets the INSERT OR IGNORE in
// record() leave an existing row alone.
constexpr std::string_view bookkeeping = "CREATE TABLE IF NOT EXISTS _migrations (version INTEGER PRIMARY KEY, applied_at INTEGER NOT NULL);";

// The schema grows only by appending migrations: a database written by a later build simply
// has more rows in _migrations, and this build skips the versions it knows.
constexpr Migration migrations[] = {
    { 1, R"sql(
CREATE TABLE IF NOT EXISTS pinned_files (
    path TEXT PRIMARY KEY,
    display_name TEXT NOT NULL,
    format TEXT NOT NULL, -- a format name: 'md', 'mdx', 'txt', 'pdf', ...
    sort_order INTEGER NOT NULL,
    pinned_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS recent_files (
    path TEXT PRIMARY KEY,
    display_name TEXT NOT NULL,
    format TEXT NOT NULL,
    opened_at INTEGER NOT NULL,
    last_view TEXT, -- 'preview', 'source', 'split', ...
    last_scroll_pos INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_recent_by_opened ON recent_files(opened_at DESC);
)sql" },
    { 2, "ALTER TABLE recent_files ADD COLUMN view_meta TEXT", "recent_files", "view_meta" },
    { 3, "CREATE TABLE IF NOT EXISTS session_tabs (sort_order INTEGER PRIMARY KEY, path TEXT NOT NULL, active INTEGER NOT NULL DEFAULT 0)" },
    { 4, "CREATE TABLE IF NOT EXISTS settings_kv (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT NOT NULL)" },
};

void tell(std::string const& text)
{
    std::string const line = "Tessel: " + text + "\n";
    std::fputs(line.c_str(), stderr);
}

// The first column of the first row as text (empty for NULL).
std::expected<std::string, DbError> query_text(sqlite3* connection, std::string_view sql)
{
    // Only the first row is read. Finding no row counts as an error, while a NULL value gives an
    // empty string.
    auto statement = sqlite::prepare(connection, sql);
    if (!statement)
        return std::unexpected(statement.error());
    int rc = sqlite3_step(statement->get());
    if (rc == SQLITE_DONE)
        return std::unexpected(DbError { SQLITE_ERROR, SQLITE_ERROR, "query returned no rows" });
    if (rc != SQLITE_ROW)
        return std::unexpected(sqlite::error_of(connection, rc));
    return sqlite::text_column(statement->get(), 0).value_or(std::string());
}

// SQLite may have ended the transaction itself (after I/O or memory failures); a ROLLBACK
// then would only fail, so ask first.
void roll_back(sqlite3* connection)
{
    // sqlite3_get_autocommit returns nonzero when no transaction is open. The rollback's own
    // result is dropped because the caller returns the original error.
    if (!sqlite3_get_autocommit(connection))
        (void)sqlite::exec(connection, "ROLLBACK");
}

bool recorded(sqlite3* connection, int version)
{
    // COUNT(*) > 0 always yields one row holding 0 or 1. A failure to prepare or step reads as
    // "not recorded".
    auto statement = sqlite::prepare(connection, "SELECT COUNT(*) > 0 FROM _migrations WHERE version = ?1");
    if (!statement)
        return false;
    sqlite3_bind_int(statement->get(), 1, version);
    return sqlite3_step(statement->get()) == SQLITE_ROW && sqlite3_column_int(statement->get(), 0) != 0;
}

std::expected<void, DbError> record(sqlite3* connection, int version, std::int64_t applied_at)
{
    auto statement = sqlite::prepare(connection, "INSERT OR IGNORE INTO _migrations (version, applied_at) VALUES (?1, ?2)");
    if (!statement)
        return std::unexpected(statement.error());
    sqlite3_bind_int(statement->get(), 1, version);
    sqlite3_bind_int64(statement->get(), 2, applied_at);
    int rc = sqlite3_step(statement->get());
    if (rc != SQLITE_DONE)
        return std::unexpected(sqlite::error_of(connection, rc));
    return {};
}

std::expected<bool, DbError> has_column(sqlite3* connection, std::string_view table, std::string_view column)
{
    auto statement = sqlite::prepare(connection, "SELECT COUNT(*) > 0 FROM pragma_table_info(?1) WHERE name = ?2");
    if (!statement)
        return std::unexpected(statement.error());
    sqlite3_bind_text(statement->get(), 1, table.data(), int(table.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement->get(), 2, column.data(), int(column.size()), SQLITE_TRANSIENT);
    int const rc = sqlite3_step(statement->get());
    if (rc != SQLITE_ROW)
        return std::unexpected(sqlite::error_of(connection, rc));
    return sqlite3_column_int(statement->get(), 0) != 0;
}

bool is_file_backed(sqlite3* connection)
{
    // An in-memory or temporary database has a null or empty name. That keeps the ":memory:"
    // fallback out of the WAL check, since it cannot use WAL.
    char const* name = sqlite3_db_filename(connection, "main");
    return name && *name;
}

}

namespace persistence {

std::int64_t unix_seconds(std::chrono::system_clock::time_point time)
{
    // duration_cast truncates toward zero: 1.9 s gives 1, and −0.5 s gives 0. Times before the
    // epoch are clamped to 0.
    auto const seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

std::int64_t now()
{
    return unix_seconds(std::chrono::system_clock::now());
}

int open(char const* filename, sqlite3** out)
{
    // With NOMUTEX, SQLite does not serialise use of the connection, so callers must keep to one
    // thread at a time; Db's lock does this.
    return sqlite3_open_v2(filename, out,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
}

}

Db::Db(sqlite::Connection connection)
    : m_connection(std::move(connection))
    , m_mutex(std::make_unique<std::mutex>())
{
}

std::expected<Db, DbError> Db::init(sqlite3* raw, persistence::Clock const& clock)
{
    if (!raw)
        return std::unexpected(sqlite::error_of(nullptr, SQLITE_MISUSE));
    sqlite::Connection connection(raw);
    sqlite3* db = connection.get();

    if (auto settings = sqlite::exec(db, connection_settings); !settings) {
        tell("database pragma configuration failed: " + settings.error().message);
        return std::unexpected(settings.error());
    }

    // Without write-ahead logging a long write blocks every reader; worth a line, not a failure.
    if (is_file_backed(db)) {
        // A failed read-back is only printed; the connection still works. The comparison ignores
        // case.
        if (auto mode = query_text(db, "PRAGMA journal_mode"); !mode)
            tell("could not read back journal_mode: " + mode.error().message);
        else if (sqlite3_stricmp(mode->c_str(), "wal") != 0)
            tell("database is running in " + *mode + " journal mode, not WAL; concurrent reads during writes may block");
    }

    // A healthy database answers a single "ok"; otherwise the first row holds the first problem
    // found, and only that row is kept.
    auto check = query_text(db, "PRAGMA quick_check");
    if (!check)
        return std::unexpected(check.error());
    if (sqlite3_stricmp(check->c_str(), "ok") != 0) {
        tell("database quick_check failed: " + *check);
        // The SQLITE_CORRUPT code makes a file that fails the check count as damaged, like one
        // SQLite itself rejects.
        return std::unexpected(DbError { SQLITE_CORRUPT, SQLITE_CORRUPT, "quick_check failed: " + *check });
    }

    // Created before the loop because recorded() and record() both query this table.
    if (auto created = sqlite::exec(db, bookkeeping); !created)
        return std::unexpected(created.error());

    // Stops at the first failure. Steps committed before it stay applied, and later versions are
    // tried on the next init.
    for (auto const& migration : migrations) {
        if (auto applied = run_migration(db, migration, clock); !applied)
            return std::unexpected(applied.error());
    }

    return Db(std::move(connection));
}

std::expected<void, DbError> Db::run_migration(sqlite3* connection, Migration const& migration,
    persistence::Clock const& clock)
{
    // A failed look-up is not proof of absence, but attempting the migration is safe: the
    // transaction below fails cleanly if it cannot be applied.
    if (recorded(connection, migration.version))
        return {};

    // BEGIN DEFERRED takes the write lock only at the first write; busy_timeout covers the wait
    // for it.
    if (auto begun = sqlite::exec(connection, "BEGIN DEFERRED"); !begun)
        return std::unexpected(begun.error());

    bool present = false;
    // For version 2, a view_meta column already in recent_files skips the ALTER, and the version
    // is still recorded below.
    if (!migration.added_column.empty()) {
        auto const found = has_column(connection, migration.table, migration.added_column);
        if (!found) {
            roll_back(connection);
            return std::unexpected(found.error());
        }
        present = *found;
    }
    if (!present) {
        if (auto applied = sqlite::exec(connection, migration.sql); !applied) {
            roll_back(connection);
            return std::unexpected(applied.error());
        }
    }

    // The clock is read once for each step applied, and its value is stored as applied_at.
    if (auto noted = record(connection, migration.version, clock()); !noted) {
        roll_back(connection);
        return std::unexpected(noted.error());
    }

    // If the COMMIT fails and SQLite still holds the transaction, roll_back ends it, so the
    // connection is not left inside a transaction.
    if (auto committed = sqlite::exec(connection, "COMMIT"); !committed) {
        roll_back(connection);
        return std::unexpected(committed.error());
    }
    return {};
}

}
