#include "storage/persistence.h"

#include "damaged_db.h"
#include "temp_dir.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace tessel {
namespace {

// Records a non-OK open as a non-fatal failure that names the file, then returns whatever handle
// open left in connection (which starts as nullptr), so the caller still reaches Db::init.
sqlite3* open_raw(std::string const& filename)
{
    sqlite3* connection = nullptr;
    int rc = persistence::open(filename.c_str(), &connection);
    EXPECT_EQ(rc, SQLITE_OK) << filename;
    return connection;
}

// Returns the captured value on every call, so all migrations applied by one init share one
// applied_at; the first test expects 1700000000 in all four rows.
persistence::Clock fixed_clock(std::int64_t seconds)
{
    return [seconds] { return seconds; };
}

// Steps the statement until it stops returning SQLITE_ROW and converts each column to text. SQL
// NULL becomes the string "NULL", so expectations write NULL that way. A failed prepare is
// reported non-fatally and yields no rows, and a step error simply ends the loop.
std::vector<std::vector<std::string>> rows(sqlite3* connection, std::string const& sql)
{
    std::vector<std::vector<std::string>> result;
    auto statement = sqlite::prepare(connection, sql);
    EXPECT_TRUE(statement.has_value()) << sql;
    if (!statement)
        return result;
    while (sqlite3_step(statement->get()) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int column = 0; column < sqlite3_column_count(statement->get()); ++column) {
            auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement->get(), column));
            row.emplace_back(text ? text : "NULL");
        }
        result.push_back(std::move(row));
    }
    return result;
}

// Runs the raw-connection overload inside Db::with, so the query goes through the connection the
// Db holds.
std::vector<std::vector<std::string>> rows(Db& db, std::string const& sql)
{
    return db.with([&](sqlite3* connection) { return rows(connection, sql); });
}

// Ordered by version, so expectations list rows in a fixed order whatever order they were inserted
// in.
std::vector<std::vector<std::string>> migration_rows(Db& db)
{
    return rows(db, "SELECT version, applied_at FROM _migrations ORDER BY version");
}

// Binary mode writes the bytes exactly; the temporary stream is flushed and closed at the end of
// the statement.
void write_file(fs::path const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Captures stderr only around Db::init, which is how the tests check the warning lines init
// prints. The clock defaults to persistence::now for tests that do not look at timestamps.
std::expected<Db, DbError> init_capturing(sqlite3* connection, std::string& standard_error,
    persistence::Clock const& clock = persistence::now)
{
    testing::internal::CaptureStderr();
    auto db = Db::init(connection, clock);
    standard_error = testing::internal::GetCapturedStderr();
    return db;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(PersistenceTest, FreshFileGetsEverySchemaVersionAndTheConnectionSettings)
{
    test::TempDir dir;
    std::string err;
    auto db = init_capturing(open_raw((dir.path() / "tessel.db").string()), err, fixed_clock(1700000000));
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_EQ(err, "");

    // Four migrations exist, and each one is stamped with the injected clock value.
    EXPECT_EQ(migration_rows(*db), (Rows { { "1", "1700000000" }, { "2", "1700000000" }, { "3", "1700000000" }, { "4", "1700000000" } }));
    EXPECT_EQ(rows(*db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
        (Rows { { "_migrations" }, { "pinned_files" }, { "recent_files" }, { "session_tabs" }, { "settings_kv" } }));
    EXPECT_EQ(rows(*db, "SELECT name FROM pragma_table_info('recent_files') ORDER BY cid"),
        (Rows { { "path" }, { "display_name" }, { "format" }, { "opened_at" }, { "last_view" }, { "last_scroll_pos" }, { "view_meta" } }));
    EXPECT_EQ(rows(*db, "SELECT name FROM pragma_table_info('pinned_files') ORDER BY cid"),
        (Rows { { "path" }, { "display_name" }, { "format" }, { "sort_order" }, { "pinned_at" } }));
    // The sql IS NOT NULL filter drops the automatic indexes SQLite creates for keys, which have
    // no SQL text, leaving only the explicitly created index.
    EXPECT_EQ(rows(*db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'recent_files' AND sql IS NOT NULL"),
        (Rows { { "idx_recent_by_opened" } }));

    // synchronous NORMAL is 1 and temp_store MEMORY is 2.
    EXPECT_EQ(rows(*db, "PRAGMA journal_mode"), (Rows { { "wal" } }));
    EXPECT_EQ(rows(*db, "PRAGMA synchronous"), (Rows { { "1" } }));
    EXPECT_EQ(rows(*db, "PRAGMA busy_timeout"), (Rows { { "5000" } }));
    // 67108864 bytes is 64 MiB; busy_timeout is in milliseconds.
    EXPECT_EQ(rows(*db, "PRAGMA journal_size_limit"), (Rows { { "67108864" } }));
    EXPECT_EQ(rows(*db, "PRAGMA temp_store"), (Rows { { "2" } }));
}

TEST(PersistenceTest, SecondInitialisationAppliesNothing)
{
    test::TempDir dir;
    auto const file = (dir.path() / "tessel.db").string();
    ASSERT_TRUE(Db::init(open_raw(file), fixed_clock(100)).has_value());

    // The second init uses a later clock, so the unchanged applied_at of 100 shows that no
    // migration ran again or was re-recorded.
    auto again = Db::init(open_raw(file), fixed_clock(200));
    ASSERT_TRUE(again.has_value()) << again.error().message;
    EXPECT_EQ(migration_rows(*again), (Rows { { "1", "100" }, { "2", "100" }, { "3", "100" }, { "4", "100" } }));
}

TEST(PersistenceTest, ExistingColumnWithoutItsMigrationRowIsRecorded)
{
    test::TempDir dir;
    auto const file = (dir.path() / "tessel.db").string();
    {
        auto db = Db::init(open_raw(file), fixed_clock(100));
        ASSERT_TRUE(db.has_value());
        db->with([](sqlite3* c) { ASSERT_TRUE(sqlite::exec(c, "DELETE FROM _migrations WHERE version = 2")); });
    }

    // Version 2's row was deleted but its column stayed in place. Init records version 2 at the
    // new time 555 instead of failing, and a count of 1 shows the column was not added twice.
    auto db = Db::init(open_raw(file), fixed_clock(555));
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_EQ(migration_rows(*db), (Rows { { "1", "100" }, { "2", "555" }, { "3", "100" }, { "4", "100" } }));
    EXPECT_EQ(rows(*db, "SELECT COUNT(*) FROM pragma_table_info('recent_files') WHERE name = 'view_meta'"), (Rows { { "1" } }));
}

TEST(PersistenceTest, MigrationsOfALaterBuildAreLeftAlone)
{
    test::TempDir dir;
    auto const file = (dir.path() / "tessel.db").string();
    {
        auto db = Db::init(open_raw(file), fixed_clock(100));
        ASSERT_TRUE(db.has_value());
        db->with([](sqlite3* c) { ASSERT_TRUE(sqlite::exec(c, "INSERT INTO _migrations VALUES (9, 42)")); });
    }

    // Version 9 is above every migration this code knows. Init neither removes it nor fails on it,
    // and its applied_at of 42 survives.
    auto db = Db::init(open_raw(file), fixed_clock(200));
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_EQ(migration_rows(*db), (Rows { { "1", "100" }, { "2", "100" }, { "3", "100" }, { "4", "100" }, { "9", "42" } }));
}

TEST(PersistenceTest, InMemoryDatabaseSkipsTheJournalCheck)
{
    std::string err;
    // An empty stderr shows that init prints no journal-mode warning for an in-memory database.
    auto db = init_capturing(open_raw(":memory:"), err);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_EQ(err, "");
    EXPECT_EQ(rows(*db, "SELECT COUNT(*) FROM _migrations"), (Rows { { "4" } }));
}

TEST(PersistenceTest, FileThatCannotUseWriteAheadLoggingIsReportedButUsable)
{
    // The dot-file locking VFS has no shared memory, so SQLite keeps the rollback journal.
    test::TempDir dir;
    std::string err;
    // The vfs query parameter of the file: URI selects the dot-file VFS; init succeeds and only
    // prints the warning.
    auto db = init_capturing(open_raw("file:" + (dir.path() / "tessel.db").string() + "?vfs=unix-dotfile"), err);
    ASSERT_TRUE(db.has_value()) << db.error().message;
    EXPECT_EQ(err, "Tessel: database is running in delete journal mode, not WAL; concurrent reads during writes may block\n");
}

TEST(PersistenceTest, FileThatIsNotADatabaseFailsTheSettings)
{
    test::TempDir dir;
    auto const file = dir.path() / "tessel.db";
    write_file(file, "These are my notes, saved under the wrong name by mistake.\n");

    std::string err;
    auto db = init_capturing(open_raw(file.string()), err);
    ASSERT_FALSE(db.has_value());
    EXPECT_EQ(db.error().code, SQLITE_NOTADB);
    EXPECT_EQ(db.error().message, "file is not a database");
    EXPECT_EQ(err, "Tessel: database pragma configuration failed: file is not a database\n");
}

using test::damage_an_index;
using test::quick_check_of;

TEST(PersistenceTest, FailedIntegrityCheckIsACorruptDatabase)
{
    test::TempDir dir;
    auto const file = dir.path() / "tessel.db";
    ASSERT_NO_FATAL_FAILURE(damage_an_index(file));
    std::string const report = quick_check_of(file);
    // Confirms that the damage is visible to quick_check before init runs. The report text is kept
    // so the expected messages can be built from it exactly.
    ASSERT_NE(report, "ok");

    std::string err;
    auto db = init_capturing(open_raw(file.string()), err);
    ASSERT_FALSE(db.has_value());
    EXPECT_EQ(db.error().code, 11);
    EXPECT_EQ(db.error().extended_code, SQLITE_CORRUPT);
    // Both the returned message and the stderr line embed the full quick_check report verbatim.
    EXPECT_EQ(db.error().message, "quick_check failed: " + report);
    EXPECT_EQ(err, "Tessel: database quick_check failed: " + report + "\n");
}

TEST(PersistenceTest, TimesBeforeTheEpochCountAsZero)
{
    using std::chrono::system_clock;
    // One day before the epoch and one millisecond before it both clamp to 0. 1999 ms truncates to
    // 1 second rather than rounding to 2.
    std::pair<system_clock::time_point, std::int64_t> const cases[] = {
        { system_clock::from_time_t(-86400), 0 },
        { system_clock::time_point(-1ms), 0 },
        { system_clock::time_point(0ms), 0 },
        { system_clock::time_point(1999ms), 1 },
        { system_clock::from_time_t(1700000000), 1700000000 },
    };
    for (auto const& [time, seconds] : cases)
        EXPECT_EQ(persistence::unix_seconds(time), seconds) << time.time_since_epoch().count();

    // A clock whose time lies before the epoch stamps every migration with 0.
    auto db = Db::init(open_raw(":memory:"), [] { return persistence::unix_seconds(system_clock::from_time_t(-86400)); });
    ASSERT_TRUE(db.has_value());
    EXPECT_EQ(migration_rows(*db), (Rows { { "1", "0" }, { "2", "0" }, { "3", "0" }, { "4", "0" } }));
}

TEST(PersistenceTest, MigrationRunsAtMostOnce)
{
    sqlite::Connection connection(open_raw(":memory:"));
    sqlite3* c = connection.get();
    ASSERT_TRUE(sqlite::exec(c, "CREATE TABLE _migrations (version INTEGER PRIMARY KEY, applied_at INTEGER NOT NULL)"));

    // Without IF NOT EXISTS a second run would fail, so success proves it was skipped.
    ASSERT_TRUE(Db::run_migration(c, { 5, "CREATE TABLE extra (x)" }, fixed_clock(10)));
    auto again = Db::run_migration(c, { 5, "CREATE TABLE extra (x)" }, fixed_clock(20));
    EXPECT_TRUE(again.has_value()) << again.error().message;
    // A single row remains, with the first clock's 10; the second clock's 20 was never written.
    EXPECT_EQ(rows(c, "SELECT version, applied_at FROM _migrations"), (Rows { { "5", "10" } }));
}

TEST(PersistenceTest, FailedMigrationLeavesNoTrace)
{
    struct Case {
        char const* name;
        bool bookkeeping;
        char const* sql;
        char const* message;
    };
    Case const cases[] = {
        // The batch fails halfway: the first statement must be undone too.
        { "batch", true, "CREATE TABLE extra (x); CREATE TABLE extra (y);", "table extra already exists" },
        // The batch runs but cannot be recorded.
        { "record", false, "CREATE TABLE extra (x)", "no such table: _migrations" },
    };
    // Each case gets its own in-memory connection, so a table left behind by one case cannot
    // affect the next.
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        sqlite::Connection connection(open_raw(":memory:"));
        sqlite3* c = connection.get();
        if (test.bookkeeping) {
            ASSERT_TRUE(sqlite::exec(c, "CREATE TABLE _migrations (version INTEGER PRIMARY KEY, applied_at INTEGER NOT NULL)"));
        }

        // The default clock is used because nothing may be recorded, so the time value never
        // matters.
        auto result = Db::run_migration(c, { 7, test.sql });
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().code, SQLITE_ERROR);
        EXPECT_EQ(result.error().message, test.message);
        // sqlite3_get_autocommit is nonzero only outside an explicit transaction, so this checks
        // that the failure path finished its rollback.
        EXPECT_TRUE(sqlite3_get_autocommit(c)) << "transaction left open";
        // Neither statement of the batch may survive, including a CREATE that succeeded before the
        // failure.
        EXPECT_EQ(rows(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'extra'"), (Rows { { "0" } }));
        if (test.bookkeeping) {
            EXPECT_EQ(rows(c, "SELECT COUNT(*) FROM _migrations"), (Rows { { "0" } }));
        }
    }
}

}
}
