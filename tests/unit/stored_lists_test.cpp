/*
 * Tests the lists kept in the application database: recent files, pins, the session's tabs, view
 * state and key-value settings. All of them are reached through an AppState from memory_state,
 * whose PathBroker decides which paths may be written. The fixture creates real files under a
 * temporary folder, grants some of them, reads tables back as text rows, and supplies a ticking
 * clock so that each write gets a distinct time. Listing and session loading hand out known:
 * tokens, so helpers redeem them through the broker before comparing paths. Failure tests use
 * triggers and dropped tables to check rollback and the Persistence error kind.
 */
#include "storage/stored_lists.h"

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/state.h"
#include "commands/registry.h"
#include "memory_state.h"
#include "temp_dir.h"

using namespace tessel;
namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

using tessel::test::memory_state;

using Row = std::vector<std::string>;

class StoredLists : public ::testing::Test {
protected:
    AppState& state() { return *state_; }

    // A file under the temporary folder, created but not granted; its canonical path.
    std::string make(std::string const& name)
    {
        // Parent folders are created so names like sub/page.html work. canonical resolves links in
        // the temporary path, so the returned path matches the paths redeemed later.
        auto const path = root_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "content";
        return fs::canonical(path).string();
    }

    // A file the user opened in this run.
    std::string grant(std::string const& name)
    {
        auto const path = make(name);
        auto const granted = state_->broker.grant_existing_file_path(path);
        EXPECT_TRUE(granted.has_value());
        return path;
    }

    // Every row of a query, each column as text ("NULL" for SQL NULL).
    std::vector<Row> rows(std::string const& sql)
    {
        // Prepared by hand and wrapped in sqlite::Statement. The loop condition checks the
        // statement first, so a failed prepare yields no rows instead of stepping a null handle.
        return state_->db.with([&](sqlite3* connection) {
            std::vector<Row> result;
            sqlite3_stmt* raw = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(connection, sql.c_str(), -1, &raw, nullptr), SQLITE_OK) << sql;
            sqlite::Statement statement(raw);
            while (statement && sqlite3_step(raw) == SQLITE_ROW) {
                Row row;
                for (int column = 0; column < sqlite3_column_count(raw); ++column) {
                    auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(raw, column));
                    row.push_back(text ? text : "NULL");
                }
                result.push_back(std::move(row));
            }
            return result;
        });
    }

    std::int64_t count(std::string const& table)
    {
        // COUNT(*) always yields exactly one row, so at(0).at(0) is its value.
        return std::stoll(rows("SELECT COUNT(*) FROM " + table).at(0).at(0));
    }

    void exec(std::string const& sql)
    {
        // ASSERT inside the lambda returns only from the lambda, but it still marks the test as
        // failed.
        state_->db.with([&](sqlite3* connection) {
            ASSERT_TRUE(sqlite::exec(connection, sql).has_value()) << sql;
        });
    }

    // Autocommit is off only while a transaction is open, so true means a failed call left one
    // open.
    bool in_transaction()
    {
        return state_->db.with([](sqlite3* connection) { return sqlite3_get_autocommit(connection) == 0; });
    }

    // The path a token stands for, redeemed through the broker.
    std::string redeem(std::string const& token)
    {
        // A token can be spent once (see TokensRedeemToTheStoredPathOnce); redeeming it also
        // grants the path again.
        auto const path = state_->broker.grant_known_token(token);
        EXPECT_TRUE(path.has_value()) << token;
        return path.value_or("");
    }

    std::vector<std::string> listed_paths(std::optional<std::int64_t> limit = std::nullopt)
    {
        // Each record's path is a token, so listing through this helper also grants every listed
        // path to the broker.
        auto const listed = stored::list_recent(state(), limit);
        EXPECT_TRUE(listed.has_value());
        std::vector<std::string> paths;
        for (auto const& record : listed.value_or(ordered_json::array()))
            paths.push_back(redeem(record.at("path").get<std::string>()));
        return paths;
    }

    // Successive seconds, so that every write has its own opened_at.
    persistence::Clock ticking()
    {
        // Captures this, so the clock must not outlive the fixture. tick_ holds the last value
        // handed out, which tests read to check opened_at or pinned_at.
        return [this] { return ++tick_; };
    }

    test::TempDir dir_ { "tessel-stored-lists" };
    // Declared after dir_, because members are initialised in declaration order and the folder
    // must exist before canonical runs.
    fs::path const root_ = fs::canonical(dir_.path());
    std::unique_ptr<AppState> state_ = memory_state();
    std::int64_t tick_ = 1000;
};

TEST_F(StoredLists, KeepsTheNewest200RecentFiles)
{
    std::vector<std::string> paths;
    // 201 recordings with increasing ticks push the oldest, doc0, past the cap of 200, while doc1
    // survives.
    for (int i = 0; i < 201; ++i) {
        paths.push_back(grant("doc" + std::to_string(i) + ".md"));
        ASSERT_TRUE(stored::record_recent(state(), paths.back(), "doc", "md", ticking()).has_value());
    }

    EXPECT_EQ(count("recent_files"), 200);
    EXPECT_TRUE(rows("SELECT 1 FROM recent_files WHERE path = '" + paths.front() + "'").empty());
    EXPECT_EQ(rows("SELECT 1 FROM recent_files WHERE path = '" + paths[1] + "'").size(), 1u);
    // Newest first.
    auto const listed = listed_paths(3);
    EXPECT_EQ(listed, (std::vector<std::string> { paths[200], paths[199], paths[198] }));
}

TEST_F(StoredLists, ListLimitIsClampedAndDefaults)
{
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(stored::record_recent(state(), grant("f" + std::to_string(i) + ".txt"), "f", "txt", ticking()).has_value());

    struct Case {
        json args;
        std::size_t expected;
    };
    // A missing or null limit means 20. Zero and negative values become 1, and anything above 50
    // becomes 50; with 60 rows stored, the cap is what limits the result.
    Case const cases[] = {
        { json::object(), 20 },
        { { { "limit", nullptr } }, 20 },
        { { { "limit", 0 } }, 1 },
        { { { "limit", -7 } }, 1 },
        { { { "limit", 1 } }, 1 },
        { { { "limit", 33 } }, 33 },
        { { { "limit", 50 } }, 50 },
        { { { "limit", 500 } }, 50 },
    };
    for (auto const& c : cases) {
        auto const limit = commands::optional_integer(c.args, "limit");
        auto const listed = stored::list_recent(state(), limit);
        ASSERT_TRUE(listed.has_value()) << c.args.dump();
        EXPECT_EQ(listed->size(), c.expected) << c.args.dump();
    }
}

TEST_F(StoredLists, RecordsHaveTokenNameAndFormatInOrder)
{
    auto const path = grant("notes.md");
    // The caller's format is not trusted; the extension decides.
    ASSERT_TRUE(stored::record_recent(state(), path, "My notes", "pdf").has_value());

    auto const listed = stored::list_recent(state(), std::nullopt);
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1u);
    auto const& record = listed->at(0);
    std::vector<std::string> keys;
    // items() yields keys in insertion order, which ordered_json keeps, so the order of the
    // record's fields is checked too.
    for (auto const& [key, value] : record.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "path", "display_name", "format" }));
    // The listing never exposes the raw path, only a known: token.
    EXPECT_TRUE(record["path"].get<std::string>().starts_with("known:"));
    EXPECT_NE(record["path"].get<std::string>(), path);
    EXPECT_EQ(record["display_name"], "My notes");
    EXPECT_EQ(record["format"], "md");
    // The table also holds md, so the extension decides what is stored, not just what is listed.
    EXPECT_EQ(rows("SELECT format FROM recent_files"), (std::vector<Row> { { "md" } }));
}

TEST_F(StoredLists, TokensRedeemToTheStoredPathOnce)
{
    auto const path = grant("report.pdf");
    ASSERT_TRUE(stored::record_recent(state(), path, "report.pdf", "pdf").has_value());
    // As after a restart: the broker has forgotten the grant.
    state().broker.revoke_path(path);
    ASSERT_FALSE(state().broker.require_existing_file(path).has_value());

    auto const listed = stored::list_recent(state(), std::nullopt);
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1u);
    auto const token = listed->at(0)["path"].get<std::string>();

    // Redeeming returns the stored path and re-grants it; after that, the same token is spent.
    EXPECT_EQ(redeem(token), path);
    EXPECT_EQ(state().broker.require_existing_file(path), path);
    EXPECT_FALSE(state().broker.grant_known_token(token).has_value());

    // Listing again mints a fresh token.
    auto const again = stored::list_recent(state(), std::nullopt);
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(again->at(0)["path"], token);
}

TEST_F(StoredLists, VanishedFilesAreSkippedButKept)
{
    auto const kept = grant("kept.md");
    auto const gone = grant("gone.md");
    ASSERT_TRUE(stored::record_recent(state(), kept, "kept", "md", ticking()).has_value());
    ASSERT_TRUE(stored::record_recent(state(), gone, "gone", "md", ticking()).has_value());
    // The session holds both files, and gone is the active tab.
    ASSERT_TRUE(stored::save_session(state(), { { gone, true }, { kept, false } }).has_value());
    fs::remove(gone);

    // Listing skips the deleted file, but its row is not removed.
    EXPECT_EQ(listed_paths(), (std::vector<std::string> { kept }));
    EXPECT_EQ(count("recent_files"), 2);

    auto const session = stored::load_session(state());
    ASSERT_TRUE(session.has_value());
    ASSERT_EQ(session->size(), 1u);
    // Each session entry is a two-element array of a token and the active flag.
    EXPECT_EQ(redeem(session->at(0)[0].get<std::string>()), kept);
    EXPECT_EQ(session->at(0)[1], false);
    EXPECT_EQ(count("session_tabs"), 2);
}

TEST_F(StoredLists, RecordingAgainMovesToTopAndKeepsViewState)
{
    auto const first = grant("first.md");
    auto const second = grant("second.md");
    ASSERT_TRUE(stored::record_recent(state(), first, "First", "md", ticking()).has_value());
    // The view state is saved between the two recordings, with its own tick.
    ASSERT_TRUE(stored::save_view_state(state(), first, "split", std::string("{\"scroll\":3}"), ticking()).has_value());
    ASSERT_TRUE(stored::record_recent(state(), second, "Second", "md", ticking()).has_value());
    EXPECT_EQ(listed_paths(), (std::vector<std::string> { second, first }));

    ASSERT_TRUE(stored::record_recent(state(), first, "First again", "md", ticking()).has_value());
    EXPECT_EQ(listed_paths(), (std::vector<std::string> { first, second }));
    // Recording first again replaced its name and opened_at with the latest tick, but kept
    // last_view and view_meta from save_view_state.
    EXPECT_EQ(rows("SELECT display_name, format, last_view, view_meta, opened_at FROM recent_files WHERE path = '" + first + "'"),
        (std::vector<Row> { { "First again", "md", "split", "{\"scroll\":3}", std::to_string(tick_) } }));
}

TEST_F(StoredLists, SaveViewStateAddsOrUpdatesTheRecentRow)
{
    auto const path = grant("sub/page.html");
    // With no recent row yet, save_view_state creates one. It takes page.html from the file name
    // and html from the extension, and opened_at comes from the clock.
    ASSERT_TRUE(stored::save_view_state(state(), path, "preview", std::nullopt, [] { return 500; }).has_value());
    EXPECT_EQ(rows("SELECT path, display_name, format, opened_at, last_view, view_meta FROM recent_files"),
        (std::vector<Row> { { path, "page.html", "html", "500", "preview", "NULL" } }));
    // A row created this way is listed like any recorded file.
    EXPECT_EQ(listed_paths(), (std::vector<std::string> { path }));

    // An existing row keeps its name, format and date; only the view state changes.
    ASSERT_TRUE(stored::record_recent(state(), path, "Page", "html", [] { return 600; }).has_value());
    ASSERT_TRUE(stored::save_view_state(state(), path, "source", std::string("meta"), [] { return 700; }).has_value());
    EXPECT_EQ(rows("SELECT display_name, format, opened_at, last_view, view_meta FROM recent_files"),
        (std::vector<Row> { { "Page", "html", "600", "source", "meta" } }));

    // Passing nullopt stores SQL NULL rather than keeping the earlier meta.
    ASSERT_TRUE(stored::save_view_state(state(), path, "split", std::nullopt).has_value());
    EXPECT_EQ(rows("SELECT last_view, view_meta FROM recent_files"), (std::vector<Row> { { "split", "NULL" } }));
}

TEST_F(StoredLists, ClearRecentLeavesPinsAndSession)
{
    auto const path = grant("a.md");
    ASSERT_TRUE(stored::record_recent(state(), path, "a", "md").has_value());
    ASSERT_TRUE(stored::toggle_pin(state(), path, "a", "md").has_value());
    ASSERT_TRUE(stored::save_session(state(), { { path, true } }).has_value());

    // Only recent_files is emptied.
    ASSERT_TRUE(stored::clear_recent(state()).has_value());
    EXPECT_EQ(count("recent_files"), 0);
    EXPECT_EQ(count("pinned_files"), 1);
    EXPECT_EQ(count("session_tabs"), 1);
    EXPECT_TRUE(listed_paths().empty());
}

TEST_F(StoredLists, TogglePinPinsUnpinsAndOrdersNewPinsLast)
{
    auto const a = grant("a.md");
    auto const b = grant("b.docx");
    auto const c = grant("c.txt");
    // Every toggle passes pdf as the format; the table shows that the extension is stored instead.
    auto toggle = [&](std::string const& path) {
        auto const pinned = stored::toggle_pin(state(), path, "name", "pdf", ticking());
        EXPECT_TRUE(pinned.has_value());
        return pinned.value_or(false);
    };
    auto pinned = [&](std::string const& path) {
        auto const answer = stored::is_pinned_path(state(), path);
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(false);
    };

    EXPECT_FALSE(pinned(a));
    EXPECT_TRUE(toggle(a));
    EXPECT_TRUE(pinned(a));
    EXPECT_TRUE(toggle(b));
    EXPECT_FALSE(toggle(a));
    EXPECT_FALSE(pinned(a));
    EXPECT_TRUE(pinned(b));
    EXPECT_FALSE(pinned(c));
    // The gap a removed pin leaves stays; a new pin goes one above the highest.
    EXPECT_TRUE(toggle(a));
    // Trace: a got 1, b got 2, unpinning a freed 1, and re-pinning a took the highest, 2, plus 1,
    // giving 3.
    EXPECT_EQ(rows("SELECT path, format, sort_order, display_name FROM pinned_files ORDER BY sort_order"),
        (std::vector<Row> { { b, "docx", "2", "name" }, { a, "md", "3", "name" } }));
    // pinned_at is the tick of a's latest toggle.
    EXPECT_EQ(rows("SELECT pinned_at FROM pinned_files WHERE path = '" + a + "'"), (std::vector<Row> { { std::to_string(tick_) } }));

    // With every pin gone, numbering starts again at 1.
    EXPECT_FALSE(toggle(a));
    EXPECT_FALSE(toggle(b));
    EXPECT_TRUE(toggle(c));
    // c gets 1 because the table was empty when it was pinned.
    EXPECT_EQ(rows("SELECT sort_order FROM pinned_files"), (std::vector<Row> { { "1" } }));
}

TEST_F(StoredLists, PathsAreCheckedWithTheBrokerBeforeAnythingIsWritten)
{
    // never exists but was never granted; vanished was granted and then deleted.
    auto const never = make("never.md");
    auto const vanished = grant("vanished.md");
    fs::remove(vanished);

    using Call = std::function<Result<void>(std::string const&)>;
    struct Case {
        char const* name;
        Call call;
    };
    // Drops the value, so calls that return different types fit the one Call signature.
    auto discard = [](auto result) -> Result<void> {
        if (!result)
            return std::unexpected(result.error());
        return {};
    };
    Case const cases[] = {
        { "record_recent", [&](auto const& p) { return stored::record_recent(state(), p, "x", "md"); } },
        { "is_pinned_path", [&](auto const& p) { return discard(stored::is_pinned_path(state(), p)); } },
        { "toggle_pin", [&](auto const& p) { return discard(stored::toggle_pin(state(), p, "x", "md")); } },
        { "save_view_state", [&](auto const& p) { return stored::save_view_state(state(), p, "preview", std::nullopt); } },
    };
    // Each call fails with BrokerDenied for the ungranted file and with FileNotFound for the
    // deleted one.
    for (auto const& c : cases) {
        auto const denied = c.call(never);
        ASSERT_FALSE(denied.has_value()) << c.name;
        EXPECT_EQ(denied.error().kind, ErrorKind::BrokerDenied) << c.name;
        auto const missing = c.call(vanished);
        ASSERT_FALSE(missing.has_value()) << c.name;
        EXPECT_EQ(missing.error().kind, ErrorKind::FileNotFound) << c.name;
    }
    // None of the refused calls wrote a row.
    EXPECT_EQ(count("recent_files"), 0);
    EXPECT_EQ(count("pinned_files"), 0);
}

TEST_F(StoredLists, SessionKeepsGrantedExistingTabsAsSent)
{
    auto const a = grant("a.md");
    auto const b = grant("dir/b.pdf");
    auto const never = make("never.md");
    auto const vanished = grant("vanished.md");
    fs::remove(vanished);
    // Not canonical, but the same granted file: stored exactly as sent.
    std::string const b_spelt = (root_ / "dir/../dir//b.pdf").string();

    // Untitled-1, never and vanished are dropped, and a appears twice. The rows that are kept are
    // numbered from 0 in the order sent.
    std::vector<stored::SessionTab> const tabs {
        { "Untitled-1", false },
        { a, false },
        { never, true },
        { b_spelt, true },
        { vanished, false },
        { a, true },
    };
    ASSERT_TRUE(stored::save_session(state(), tabs).has_value());
    EXPECT_EQ(rows("SELECT sort_order, path, active FROM session_tabs ORDER BY sort_order"),
        (std::vector<Row> { { "0", a, "0" }, { "1", b_spelt, "1" }, { "2", a, "1" } }));

    auto const session = stored::load_session(state());
    ASSERT_TRUE(session.has_value());
    ASSERT_EQ(session->size(), 3u);
    std::vector<std::pair<std::string, bool>> loaded;
    for (auto const& tab : *session) {
        ASSERT_EQ(tab.size(), 2u);
        auto const token = tab[0].get<std::string>();
        EXPECT_TRUE(token.starts_with("known:"));
        loaded.emplace_back(redeem(token), tab[1].get<bool>());
    }
    // The token for b_spelt redeems to the canonical b, although the table kept the spelling as
    // sent.
    EXPECT_EQ(loaded, (std::vector<std::pair<std::string, bool>> { { a, false }, { b, true }, { a, true } }));

    // Saving again replaces the whole session; a list that keeps nothing empties it.
    ASSERT_TRUE(stored::save_session(state(), { { b, false } }).has_value());
    EXPECT_EQ(rows("SELECT sort_order, path, active FROM session_tabs"), (std::vector<Row> { { "0", b, "0" } }));
    // A session whose only tab is untitled stores nothing, and loading it gives an empty array,
    // not an error.
    ASSERT_TRUE(stored::save_session(state(), { { "Untitled-2", true } }).has_value());
    EXPECT_EQ(count("session_tabs"), 0);
    auto const empty = stored::load_session(state());
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, ordered_json::array());
}

TEST_F(StoredLists, ClearSessionEmptiesOnlyTheSession)
{
    auto const a = grant("a.md");
    ASSERT_TRUE(stored::record_recent(state(), a, "a", "md").has_value());
    ASSERT_TRUE(stored::save_session(state(), { { a, true } }).has_value());
    ASSERT_TRUE(stored::clear_session(state()).has_value());
    EXPECT_EQ(count("session_tabs"), 0);
    // The recent row is untouched.
    EXPECT_EQ(count("recent_files"), 1);
}

TEST_F(StoredLists, SettingsStoreTextWithDecimalUpdateTime)
{
    // A missing key is a success with an empty optional, not an error.
    auto const missing = stored::settings_get(state(), "theme");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(*missing, std::nullopt);

    // An empty string is stored and read back as a present value, which is distinct from a missing
    // key.
    ASSERT_TRUE(stored::settings_set(state(), "theme", "", [] { return 1234; }).has_value());
    EXPECT_EQ(stored::settings_get(state(), "theme").value(), std::optional<std::string>(""));

    ASSERT_TRUE(stored::settings_set(state(), "theme", "{\"mode\":\"dark\"}", [] { return 1700000000; }).has_value());
    EXPECT_EQ(stored::settings_get(state(), "theme").value(), std::optional<std::string>("{\"mode\":\"dark\"}"));
    // typeof shows that updated_at is stored as text holding the decimal seconds.
    EXPECT_EQ(rows("SELECT key, value, updated_at, typeof(updated_at) FROM settings_kv"),
        (std::vector<Row> { { "theme", "{\"mode\":\"dark\"}", "1700000000", "text" } }));
    // Keys are compared case-sensitively.
    EXPECT_EQ(stored::settings_get(state(), "Theme").value(), std::nullopt);
}

TEST_F(StoredLists, FailedSessionSaveLeavesThePreviousSession)
{
    auto const a = grant("a.md");
    auto const b = grant("b.md");
    ASSERT_TRUE(stored::save_session(state(), { { a, true } }).has_value());
    // The delete succeeds, the first insert fails.
    exec("CREATE TRIGGER refuse_tabs BEFORE INSERT ON session_tabs BEGIN SELECT RAISE(ABORT, 'tabs refused'); END");

    // The earlier tab a must survive: the delete and the failed insert are undone together, and no
    // transaction stays open.
    auto const saved = stored::save_session(state(), { { b, false }, { a, true } });
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind, ErrorKind::Persistence);
    EXPECT_EQ(saved.error().message, "tabs refused");
    EXPECT_FALSE(in_transaction());
    EXPECT_EQ(rows("SELECT sort_order, path, active FROM session_tabs"), (std::vector<Row> { { "0", a, "1" } }));
}

TEST_F(StoredLists, FailedTrimUndoesTheRecording)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 200; ++i) {
        paths.push_back(grant("doc" + std::to_string(i) + ".md"));
        ASSERT_TRUE(stored::record_recent(state(), paths.back(), "doc", "md", ticking()).has_value());
    }
    // The table already holds exactly 200 rows, so recording one more makes the trim delete run,
    // and this trigger makes it fail.
    exec("CREATE TRIGGER refuse_trim BEFORE DELETE ON recent_files BEGIN SELECT RAISE(ABORT, 'trim refused'); END");

    auto const extra = grant("extra.md");
    auto const recorded = stored::record_recent(state(), extra, "extra", "md", ticking());
    ASSERT_FALSE(recorded.has_value());
    EXPECT_EQ(recorded.error().kind, ErrorKind::Persistence);
    EXPECT_EQ(recorded.error().message, "trim refused");
    EXPECT_FALSE(in_transaction());
    // The insert of extra is undone along with the failed trim, leaving the same 200 rows.
    EXPECT_EQ(count("recent_files"), 200);
    EXPECT_TRUE(rows("SELECT 1 FROM recent_files WHERE path = '" + extra + "'").empty());
}

TEST_F(StoredLists, StatementFailuresAreStorageErrors)
{
    auto const a = grant("a.md");
    // The file is granted before the tables are dropped, so each call passes the broker check and
    // fails at its SQL.
    for (auto const* table : { "recent_files", "pinned_files", "session_tabs", "settings_kv" })
        exec(std::string("DROP TABLE ") + table);

    auto error_of = [](auto const& result) -> std::optional<TesselError> {
        if (result)
            return std::nullopt;
        return result.error();
    };
    struct Case {
        char const* name;
        std::optional<TesselError> error;
        char const* table;
    };
    // Each message is SQLite's, naming the table that the call touches.
    Case const cases[] = {
        { "list_recent", error_of(stored::list_recent(state(), 5)), "recent_files" },
        { "clear_recent", error_of(stored::clear_recent(state())), "recent_files" },
        { "record_recent", error_of(stored::record_recent(state(), a, "a", "md")), "recent_files" },
        { "is_pinned_path", error_of(stored::is_pinned_path(state(), a)), "pinned_files" },
        { "toggle_pin", error_of(stored::toggle_pin(state(), a, "a", "md")), "pinned_files" },
        { "save_view_state", error_of(stored::save_view_state(state(), a, "preview", std::nullopt)), "recent_files" },
        { "save_session", error_of(stored::save_session(state(), { { a, true } })), "session_tabs" },
        { "load_session", error_of(stored::load_session(state())), "session_tabs" },
        { "clear_session", error_of(stored::clear_session(state())), "session_tabs" },
        { "settings_get", error_of(stored::settings_get(state(), "k")), "settings_kv" },
        { "settings_set", error_of(stored::settings_set(state(), "k", "v")), "settings_kv" },
    };
    for (auto const& c : cases) {
        ASSERT_TRUE(c.error.has_value()) << c.name;
        EXPECT_EQ(c.error->kind, ErrorKind::Persistence) << c.name;
        EXPECT_EQ(c.error->message, std::string("no such table: ") + c.table) << c.name;
    }
    // No failing call left a transaction open.
    EXPECT_FALSE(in_transaction());
}

TEST(StoredListLimit, ClampsIntoRange)
{
    struct Case {
        std::optional<std::int64_t> limit;
        std::int64_t expected;
    };
    // Both ends of the int64 range clamp like any other out-of-range value, to 1 and to 50; 49
    // lies inside the range and is kept.
    Case const cases[] = {
        { std::nullopt, 20 },
        { INT64_MIN, 1 },
        { 0, 1 },
        { 1, 1 },
        { 49, 49 },
        { 51, 50 },
        { INT64_MAX, 50 },
    };
    // For the nullopt case, the failure message prints -1.
    for (auto const& c : cases)
        EXPECT_EQ(stored::effective_recent_limit(c.limit), c.expected) << c.limit.value_or(-1);
}

}
