/*
 * Tests open_database and create_data_directory. open_database opens tessel.db in a data
 * directory, moves a damaged file aside under a timestamped name and starts a fresh one, and
 * otherwise falls back to an in-memory database. Each test swaps the open hook in DbOpenOptions
 * and a fixed clock to force failure at a chosen step. It captures stderr and the events passed to
 * the record callback, then checks the printed text, the resulting Db's main file and migration
 * count, and what remains on disk. When the in-memory database also fails, there is no Db and a
 * fatal event is recorded.
 */
#include "storage/db_open.h"

#include "damaged_db.h"
#include "temp_dir.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tessel {
namespace {

// Makes the moved-aside name predictable: a damaged file becomes tessel.db.corrupt-1700000000.
constexpr std::int64_t fixed_seconds = 1700000000;
// Plain text saved as tessel.db; the expected messages show SQLite accepts the open and only fails
// when the connection is configured.
constexpr char const* not_a_database = "These are my notes, saved under the wrong name by mistake.\n";

// One call to the record callback; the defaulted == lets whole event vectors be compared.
struct Event {
    std::string event;
    std::string level;
    std::string detail;
    bool operator==(Event const&) const = default;
};

// Lets gtest print events readably when a vector comparison fails.
std::ostream& operator<<(std::ostream& out, Event const& e)
{
    return out << e.event << '/' << e.level << '/' << e.detail;
}

struct Outcome {
    std::optional<Db> db;
    std::string standard_error;
    std::vector<Event> events;
};

// Captures stderr around the single open_database call, so tests compare everything printed during
// the open.
Outcome open_capturing(fs::path const& data_directory, DbOpenOptions const& options)
{
    Outcome outcome;
    // Records every event in call order, so tests can check both which events came and their
    // sequence.
    auto record = [&](std::string_view event, std::string_view level, std::string_view detail) {
        outcome.events.push_back({ std::string(event), std::string(level), std::string(detail) });
    };
    testing::internal::CaptureStderr();
    outcome.db = open_database(data_directory, record, options);
    outcome.standard_error = testing::internal::GetCapturedStderr();
    return outcome;
}

DbOpenOptions with_fixed_clock()
{
    DbOpenOptions options;
    // Every call of the clock returns the same seconds, which end up in the moved file's name.
    options.clock = [] { return fixed_seconds; };
    return options;
}

// The file behind schema "main"; empty for an in-memory database.
std::string main_file(Db& db)
{
    // An empty result marks the in-memory fallback; a disk database gives the path of its file.
    return db.with([](sqlite3* c) { return std::string(sqlite3_db_filename(c, "main")); });
}

int migration_count(Db& db)
{
    // Counts rows in _migrations, or -1 when the query gives no row; a complete open, on disk or
    // in memory, leaves 4.
    return db.with([](sqlite3* c) {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(c, "SELECT COUNT(*) FROM _migrations", -1, &raw, nullptr);
        sqlite::Statement statement(raw);
        return sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int(raw, 0) : -1;
    });
}

void write_file(fs::path const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

using test::names_in;
using test::read_bytes;

// The line printed and recorded when the disk database is given up for an in-memory one; cause is
// SQLite's error text.
std::string fallback_line(std::string const& cause)
{
    return "could not open the on-disk database (" + cause + "); using an in-memory database for this session";
}

// The line printed and recorded when even the in-memory database fails and startup stops.
std::string fatal_line(std::string const& cause)
{
    return "could not open the in-memory database (" + cause + "); exiting safely";
}

// An opener that fails with `rc` for `filename` and opens everything else for real.
std::function<int(char const*, sqlite3**)> failing_for(std::string filename, int rc)
{
    // Any other name, ":memory:" included, goes to the real opener, so only the chosen disk open
    // fails.
    return [filename, rc](char const* name, sqlite3** out) {
        if (filename == name) {
            *out = nullptr;
            return rc;
        }
        return persistence::open(name, out);
    };
}

// What a damaged tessel.db looks like, and what initialising it reports.
struct Damage {
    // Shown by SCOPED_TRACE, so a failure says which kind of damage was being tested.
    char const* name;
    // Writes the damaged file and returns the initialisation error text.
    std::function<std::string(fs::path const&)> make;
    // The line Db::init prints for that error.
    std::function<std::string(std::string const&)> init_line;
};

std::string make_text_file(fs::path const& file)
{
    // A text file always fails the same way, so its error text is fixed.
    write_file(file, not_a_database);
    return "file is not a database";
}

std::string make_damaged_index(fs::path const& file)
{
    // The damaged index opens and configures fine; only the integrity check fails, and its report
    // depends on the file.
    test::damage_an_index(file);
    std::string const report = test::quick_check_of(file);
    // Guards against the damage going unnoticed, which would make the rest of the test
    // meaningless.
    EXPECT_NE(report, "ok");
    return "quick_check failed: " + report;
}

// Two kinds of damage that fail at different initialisation steps: configuration, or the integrity
// check.
Damage const damages[] = {
    { "not a database", make_text_file,
        [](std::string const& error) { return "Tessel: database pragma configuration failed: " + error + "\n"; } },
    { "failed integrity check", make_damaged_index,
        [](std::string const& error) {
            return "Tessel: database " + error + "\n"; // "quick_check failed: {report}"
        } },
};

TEST(DbOpenTest, DamagedFileIsMovedAsideAndAFreshOneStarted)
{
    for (auto const& damage : damages) {
        SCOPED_TRACE(damage.name);
        test::TempDir dir;
        fs::path const file = dir.path() / "tessel.db";
        // Creates the damaged file and returns the error its initialisation will report.
        std::string const error = damage.make(file);
        auto const damaged_size = fs::file_size(file);
        std::vector<std::string> opened;
        DbOpenOptions options = with_fixed_clock();
        options.open = [&](char const* name, sqlite3** out) {
            opened.emplace_back(name);
            return persistence::open(name, out);
        };

        auto outcome = open_capturing(dir.path(), options);
        // Damaged name plus ".corrupt-" plus the fixed clock's seconds.
        fs::path const moved = dir.path() / "tessel.db.corrupt-1700000000";
        EXPECT_EQ(outcome.standard_error,
            damage.init_line(error) + "Tessel: database was unreadable (" + error + "); moved it to " + moved.string()
                + " and started a fresh one\n");
        // A successful move and fresh start is reported on stderr only, with no event.
        EXPECT_EQ(outcome.events, std::vector<Event> {});
        ASSERT_TRUE(outcome.db.has_value());
        EXPECT_TRUE(fs::equivalent(main_file(*outcome.db), file));
        // All four migrations ran on the fresh file.
        EXPECT_EQ(migration_count(*outcome.db), 4);
        // Exactly two opens, both of tessel.db: the damaged file, then the fresh file at the same
        // path; ":memory:" is never opened.
        EXPECT_EQ(opened, (std::vector<std::string> { file.string(), file.string() }));
        // Switching to write-ahead logging may touch the header, so compare sizes only.
        EXPECT_EQ(fs::file_size(moved), damaged_size);
    }
}

TEST(DbOpenTest, SidecarsOfTheDamagedFileAreGoneBeforeTheFreshOneOpens)
{
    // SQLite itself adopts and removes a "-wal" file it finds beside the file it opens, so the
    // damaged connection is pointed elsewhere: only the open sequence can remove these.
    test::TempDir dir;
    // The damaged file stays at this path, so the move and sidecar removal apply to it.
    fs::path const file = dir.path() / "tessel.db";
    // A second text file that fails the same way, opened in place of tessel.db.
    fs::path const impostor = dir.path() / "impostor";
    write_file(file, not_a_database);
    write_file(impostor, not_a_database);
    write_file(dir.path() / "tessel.db-wal", "stale log");
    write_file(dir.path() / "tessel.db-shm", "stale index");

    std::vector<std::pair<bool, bool>> sidecars_at_open;
    DbOpenOptions options = with_fixed_clock();
    // Before each open, records whether the -wal and -shm files exist beside tessel.db.
    options.open = [&](char const* name, sqlite3** out) {
        sidecars_at_open.emplace_back(fs::exists(dir.path() / "tessel.db-wal"), fs::exists(dir.path() / "tessel.db-shm"));
        // The first open is redirected to impostor so SQLite never sees the sidecars; the second
        // opens tessel.db itself.
        return persistence::open(sidecars_at_open.size() == 1 ? impostor.c_str() : name, out);
    };

    auto outcome = open_capturing(dir.path(), options);
    ASSERT_TRUE(outcome.db.has_value());
    EXPECT_TRUE(fs::equivalent(main_file(*outcome.db), file));
    // Both sidecars existed at the first open and were gone by the second, so the open sequence
    // removed them before starting fresh.
    EXPECT_EQ(sidecars_at_open, (std::vector<std::pair<bool, bool>> { { true, true }, { false, false } }));
    // The damaged bytes survive intact under the moved name.
    EXPECT_EQ(read_bytes(dir.path() / "tessel.db.corrupt-1700000000"), not_a_database);
}

// The scenario runs in a child process so that, when the tests run as root, it can drop to an
// unprivileged user: root ignores permission bits, and the directory would not be read-only.
struct ChildReport {
    // Stays -1 when the pipes or fork fail or the child does not exit normally.
    int status = -1;
    std::string standard_error;
    std::string events;
};

std::string drain(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        // Reads until end-of-file or a real error, retrying a read interrupted by a signal.
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    return text;
}

// Exit status of the child: 0 in-memory database, 1 none, 2 on disk, 90 could not drop privileges.
ChildReport open_in_unprivileged_child(fs::path const& data_directory)
{
    int errors[2];
    int events[2];
    // Without both pipes nothing can be observed, so the report keeps status -1.
    if (pipe(errors) != 0 || pipe(events) != 0)
        return {};
    pid_t child = fork();
    if (child == 0) {
        close(errors[0]);
        close(events[0]);
        dup2(errors[1], STDERR_FILENO);
        if (geteuid() == 0) {
            constexpr uid_t nobody = 65534;
            // Supplementary groups are cleared first, then the group before the user, since after
            // setuid the process could no longer change its group.
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(90);
        }
        // One line per event, fields joined by "|", written straight to the events pipe.
        auto record = [&](std::string_view event, std::string_view level, std::string_view detail) {
            std::string const line = std::string(event) + "|" + std::string(level) + "|" + std::string(detail) + "\n";
            (void)!write(events[1], line.data(), line.size());
        };
        auto db = open_database(data_directory, record, with_fixed_clock());
        _exit(!db ? 1 : main_file(*db).empty() ? 0 : 2);
    }
    close(errors[1]);
    close(events[1]);
    ChildReport report;
    // Both outputs are a few lines, far below a pipe's capacity, so reading one after the
    // other cannot stall the child.
    report.standard_error = drain(errors[0]);
    report.events = drain(events[0]);
    close(errors[0]);
    close(events[0]);
    int status = 0;
    // A failed fork leaves child negative, which skips waitpid and keeps status -1.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        report.status = WEXITSTATUS(status);
    return report;
}

TEST(DbOpenTest, DamagedFileInReadOnlyDirectoryFallsBackToMemoryEveryTime)
{
    test::TempDir dir;
    fs::path const data = dir.path() / "data";
    fs::create_directory(data);
    write_file(data / "tessel.db", not_a_database);
    // The file itself stays writable; only the directory is read-only, so moving the file aside
    // fails.
    ASSERT_EQ(chmod((data / "tessel.db").c_str(), 0666), 0);
    ASSERT_EQ(chmod(data.c_str(), 0555), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0); // let the unprivileged child reach it

    std::string const fallback = fallback_line("file is not a database");
    // A restart finds the same damaged file and ends up in the same place.
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        auto report = open_in_unprivileged_child(data);
        // Exit status 0: the child ended with an in-memory database.
        EXPECT_EQ(report.status, 0);
        EXPECT_EQ(report.standard_error,
            "Tessel: database pragma configuration failed: file is not a database\n"
            "Tessel: database was unreadable (file is not a database) and could not be moved aside "
            "(Permission denied (os error 13))\n"
            "Tessel: "
                + fallback + "\n");
        // Only the fallback is recorded as an event; the failed move appears on stderr alone.
        EXPECT_EQ(report.events, "startup_db_fallback|warn|" + fallback + "\n");
        // Nothing new appears in the directory: no moved copy and no sidecars.
        EXPECT_EQ(names_in(data), std::vector<std::string> { "tessel.db" });
        EXPECT_EQ(read_bytes(data / "tessel.db"), not_a_database);
    }
}

TEST(DbOpenTest, DataDirectoryIsCreatedWithItsParents)
{
    test::TempDir dir;
    fs::path const data = dir.path() / "home" / "share" / "Tessel";
    // With umask 027, directories asked for as 0777 come out 0777 & ~027 = 0750, which each level
    // must show.
    mode_t const previous = umask(027);
    auto created = create_data_directory(data);
    umask(previous);
    ASSERT_TRUE(created.has_value()) << created.error();
    for (fs::path const& made : { dir.path() / "home", dir.path() / "home" / "share", data }) {
        struct stat info {};
        ASSERT_EQ(stat(made.c_str(), &info), 0) << made;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
        EXPECT_EQ(info.st_mode & 07777, 0750u) << made;
    }
    // Calling it again on the existing directory succeeds.
    EXPECT_TRUE(create_data_directory(data).has_value()) << "an existing directory is fine";
}

TEST(DbOpenTest, DataDirectoryThatCannotBeCreatedLeadsToMemory)
{
    test::TempDir dir;
    // A regular file where a parent directory should be makes creation fail with "Not a
    // directory".
    write_file(dir.path() / "plain", "a file where a folder should be");
    fs::path const data = dir.path() / "plain" / "Tessel";

    testing::internal::CaptureStderr();
    auto created = create_data_directory(data);
    std::string const err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(created.has_value());
    EXPECT_EQ(created.error().message, "Not a directory (os error 20)");
    EXPECT_EQ(err, "Tessel: could not create the data directory " + data.string() + ": Not a directory (os error 20)\n");

    // The directory does not exist, so the disk open fails and the session falls back without any
    // move; stderr and the event share the same text.
    auto outcome = open_capturing(data, with_fixed_clock());
    std::string const fallback = fallback_line("unable to open database file");
    EXPECT_EQ(outcome.standard_error, "Tessel: " + fallback + "\n");
    EXPECT_EQ(outcome.events, (std::vector<Event> { { "startup_db_fallback", "warn", fallback } }));
    ASSERT_TRUE(outcome.db.has_value());
    EXPECT_EQ(main_file(*outcome.db), "");
    // The in-memory database is fully migrated, like a disk one.
    EXPECT_EQ(migration_count(*outcome.db), 4);
}

TEST(DbOpenTest, DiskOpenFailureFallsBackWithoutTouchingTheFile)
{
    // An open that fails says nothing about the file's contents, even when SQLite's code is
    // "not a database": only an initialisation failure moves a file aside.
    struct Case {
        char const* name;
        int rc;
        char const* text;
    };
    Case const cases[] = {
        { "I/O error", SQLITE_IOERR, "disk I/O error" },
        { "not a database", SQLITE_NOTADB, "file is not a database" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        test::TempDir dir;
        write_file(dir.path() / "tessel.db", not_a_database);
        DbOpenOptions options = with_fixed_clock();
        // Only opens of tessel.db fail, with the chosen code; the in-memory open is real.
        options.open = failing_for((dir.path() / "tessel.db").string(), test.rc);

        auto outcome = open_capturing(dir.path(), options);
        std::string const fallback = fallback_line(test.text);
        EXPECT_EQ(outcome.standard_error, "Tessel: " + fallback + "\n");
        EXPECT_EQ(outcome.events, (std::vector<Event> { { "startup_db_fallback", "warn", fallback } }));
        ASSERT_TRUE(outcome.db.has_value());
        EXPECT_EQ(main_file(*outcome.db), "");
        // The file is left as it was: no moved copy sits beside it.
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string> { "tessel.db" });
    }
}

TEST(DbOpenTest, HealthyButUnmigratableFileFallsBackWithoutBeingMoved)
{
    test::TempDir dir;
    fs::path const file = dir.path() / "tessel.db";
    {
        // A view where a table belongs: CREATE TABLE IF NOT EXISTS passes, the index cannot.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        sqlite::Connection connection(raw);
        // A view named like a table the migrations make an index on.
        ASSERT_TRUE(sqlite::exec(raw, "CREATE VIEW recent_files AS SELECT 1 AS opened_at"));
    }

    auto outcome = open_capturing(dir.path(), with_fixed_clock());
    // The migration error text itself is the fallback cause; a readable file whose schema cannot
    // be migrated is kept rather than moved.
    std::string const fallback = fallback_line("views may not be indexed");
    EXPECT_EQ(outcome.standard_error, "Tessel: " + fallback + "\n");
    EXPECT_EQ(outcome.events, (std::vector<Event> { { "startup_db_fallback", "warn", fallback } }));
    ASSERT_TRUE(outcome.db.has_value());
    EXPECT_EQ(main_file(*outcome.db), "");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string> { "tessel.db" });
}

TEST(DbOpenTest, FreshFileThatCannotBeOpenedFallsBackToMemory)
{
    test::TempDir dir;
    fs::path const file = dir.path() / "tessel.db";
    write_file(file, not_a_database);
    int disk_opens = 0;
    DbOpenOptions options = with_fixed_clock();
    options.open = [&](char const* name, sqlite3** out) {
        // Counts only opens of tessel.db, because the name comparison comes first; the second such
        // open, of the fresh file, fails.
        if (file.string() == name && ++disk_opens == 2) {
            *out = nullptr;
            return SQLITE_CANTOPEN;
        }
        return persistence::open(name, out);
    };

    auto outcome = open_capturing(dir.path(), options);
    std::string const fallback = fallback_line("unable to open database file");
    // The full sequence: configuration fails, the file is moved aside, and the fresh file then
    // cannot be opened, so memory is used.
    EXPECT_EQ(outcome.standard_error,
        "Tessel: database pragma configuration failed: file is not a database\n"
        "Tessel: database was unreadable (file is not a database); moved it to "
            + (dir.path() / "tessel.db.corrupt-1700000000").string() + " and started a fresh one\n"
            + "Tessel: " + fallback + "\n");
    EXPECT_EQ(outcome.events, (std::vector<Event> { { "startup_db_fallback", "warn", fallback } }));
    ASSERT_TRUE(outcome.db.has_value());
    EXPECT_EQ(main_file(*outcome.db), "");
}

TEST(DbOpenTest, UnusableMemoryDatabaseStopsStartup)
{
    struct Case {
        char const* name;
        // How ":memory:" fails; the disk open always fails with an I/O error.
        std::function<int(char const*, sqlite3**)> open_memory;
        std::string memory_init_line;
        char const* cause;
    };
    test::TempDir dir;
    fs::path const impostor = dir.path() / "impostor";
    write_file(impostor, not_a_database);
    Case const cases[] = {
        { "open fails", [](char const*, sqlite3** out) { *out = nullptr; return SQLITE_NOMEM; }, "", "out of memory" },
        { "initialisation fails",
            [&](char const*, sqlite3** out) { return persistence::open(impostor.c_str(), out); },
            "Tessel: database pragma configuration failed: file is not a database\n", "file is not a database" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        DbOpenOptions options = with_fixed_clock();
        // Every disk open fails with an I/O error, so the sequence goes straight to the in-memory
        // open.
        options.open = [&](char const* name, sqlite3** out) {
            if (std::string_view(name) == ":memory:")
                return test.open_memory(name, out);
            *out = nullptr;
            return SQLITE_IOERR;
        };

        auto outcome = open_capturing(dir.path(), options);
        std::string const fallback = fallback_line("disk I/O error");
        std::string const fatal = fatal_line(test.cause);
        // Both failures leave no Db at all.
        EXPECT_FALSE(outcome.db.has_value());
        // The in-memory initialisation line, empty when the open itself fails, sits between the
        // fallback and the fatal lines.
        EXPECT_EQ(outcome.standard_error, "Tessel: " + fallback + "\n" + test.memory_init_line + "Tessel: " + fatal + "\n");
        // The fallback is recorded first, then the fatal event at error level.
        EXPECT_EQ(outcome.events,
            (std::vector<Event> { { "startup_db_fallback", "warn", fallback }, { "startup_db_fatal", "error", fatal } }));
    }
}

}
}
