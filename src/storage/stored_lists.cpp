/*
 * Keeps the recent, pinned, session and settings tables behind small query helpers. Each public
 * function first settles paths with the broker and reads the clock, then runs all its SQL inside
 * one state.db.with call. Only after that does it turn stored paths back into tokens, so the
 * broker is never called from inside the database callback. The helpers build on each other:
 * bind_one and bound compile a statement and bind values to ?1, ?2, ... in list order; run,
 * integer and each_row step it; in_transaction wraps a group of them; answered turns a DbError
 * into the persistence error the callers return.
 */
#include "storage/stored_lists.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "access/authorize.h"
#include "access/path_broker.h"
#include "app/state.h"
#include "documents/document_formats.h"
#include "storage/sqlite.h"

namespace tessel::stored {

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// A value bound to a statement parameter; text is copied by SQLite when bound.
using Value = std::variant<std::nullptr_t, std::int64_t, std::string_view>;

template <typename T>
using DbResult = std::expected<T, DbError>;

// Only the database's message text is kept; the primary and extended result codes in DbError are
// dropped here.
TesselError failure(DbError const& error)
{
    return persistence_error(error.message);
}

// A missing text becomes SQL NULL. The view points into the caller's string, which must live until
// bind_one has run; SQLITE_TRANSIENT then makes SQLite take its own copy.
Value optional_text(std::optional<std::string> const& text)
{
    if (!text)
        return nullptr;
    return std::string_view(*text);
}

// Answers the SQLite result code of the bind; the nullptr_t alternative falls through to binding
// NULL.
int bind_one(sqlite3_stmt* statement, int index, Value const& value)
{
    if (auto const* number = std::get_if<std::int64_t>(&value))
        return sqlite3_bind_int64(statement, index, *number);
    if (auto const* text = std::get_if<std::string_view>(&value))
        return sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return sqlite3_bind_null(statement, index);
}

// Compiles `sql` and binds `values` to parameters 1, 2, ... in list order, so each initializer
// list must follow the ?N numbering of its statement. A failed bind reads its error from the
// connection at once, before another call can replace it; the prepared statement is finalised as
// it goes out of scope.
DbResult<sqlite::Statement> bound(sqlite3* connection, std::string_view sql, std::initializer_list<Value> values)
{
    auto statement = sqlite::prepare(connection, sql);
    if (!statement)
        return statement;
    int index = 1;
    for (auto const& value : values) {
        int const rc = bind_one(statement->get(), index++, value);
        if (rc != SQLITE_OK)
            return std::unexpected(sqlite::error_of(connection, rc));
    }
    return statement;
}

// Runs a statement that answers no rows.
DbResult<void> run(sqlite3* connection, std::string_view sql, std::initializer_list<Value> values = {})
{
    auto statement = bound(connection, sql, values);
    if (!statement)
        return std::unexpected(statement.error());
    // Anything but SQLITE_DONE, a returned row included, is turned into an error.
    int const rc = sqlite3_step(statement->get());
    if (rc != SQLITE_DONE)
        return std::unexpected(sqlite::error_of(connection, rc));
    return {};
}

// The integer in the first column of the first row of a query that always answers one row.
DbResult<std::int64_t> integer(sqlite3* connection, std::string_view sql, std::initializer_list<Value> values = {})
{
    auto statement = bound(connection, sql, values);
    if (!statement)
        return std::unexpected(statement.error());
    // Only the first row is read; a query that answers no row ends in SQLITE_DONE and so becomes
    // an error here.
    int const rc = sqlite3_step(statement->get());
    if (rc != SQLITE_ROW)
        return std::unexpected(sqlite::error_of(connection, rc));
    return sqlite3_column_int64(statement->get(), 0);
}

// A text column that the schema declares NOT NULL; empty for a NULL all the same.
std::string text_column(sqlite3_stmt* statement, int column)
{
    return sqlite::text_column(statement, column).value_or(std::string());
}

// Calls row(statement) for every row of a query.
template <typename Row>
DbResult<void> each_row(sqlite3* connection, std::string_view sql, std::initializer_list<Value> values, Row&& row)
{
    auto statement = bound(connection, sql, values);
    if (!statement)
        return std::unexpected(statement.error());
    int rc;
    // Steps until SQLite stops answering rows. A clean end is SQLITE_DONE; anything else is the
    // error of the step that ended the loop, and rows already passed to `row` stay passed.
    while ((rc = sqlite3_step(statement->get())) == SQLITE_ROW)
        row(statement->get());
    if (rc != SQLITE_DONE)
        return std::unexpected(sqlite::error_of(connection, rc));
    return {};
}

// Runs body() inside a transaction. Whatever fails, the commit included, is rolled back, so
// the tables are left as they were; the error reported is the one that made it fail.
template <typename Body>
DbResult<void> in_transaction(sqlite3* connection, Body&& body)
{
    // When BEGIN fails no transaction is open, so nothing is rolled back.
    if (auto begun = sqlite::exec(connection, "BEGIN"); !begun)
        return begun;
    // `done` ends up holding body's error, or else COMMIT's; the ROLLBACK result never replaces
    // it.
    DbResult<void> done = body();
    if (done)
        done = sqlite::exec(connection, "COMMIT");
    if (!done) {
        // A failed COMMIT may have ended the transaction already; the rollback's own failure
        // would then only say so.
        (void)sqlite::exec(connection, "ROLLBACK");
    }
    return done;
}

// Turns a database result into the app's Result, converting only the error; the void case needs if
// constexpr because there is no value to move.
template <typename T>
Result<T> answered(DbResult<T> result)
{
    if (!result)
        return std::unexpected(failure(result.error()));
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(*result);
}

// Every row of a query, each as make(statement) builds it.
template <typename Make>
auto rows_of(AppState& state, std::string_view sql, std::initializer_list<Value> values, Make&& make)
    -> Result<std::vector<std::invoke_result_t<Make&, sqlite3_stmt*>>>
{
    using Row = std::invoke_result_t<Make&, sqlite3_stmt*>;
    // All rows are collected inside the locked callback, so callers can use the broker afterwards
    // without the lock; a failing step throws away the rows gathered so far.
    return answered(state.db.with([&](sqlite3* connection) -> DbResult<std::vector<Row>> {
        std::vector<Row> rows;
        auto read = each_row(connection, sql, values, [&](sqlite3_stmt* statement) { rows.push_back(make(statement)); });
        if (!read)
            return std::unexpected(read.error());
        return rows;
    }));
}

// The canonical form of a path the front end sends: it must name an existing regular file the
// broker has granted.
Result<fs::path> granted(AppState& state, std::string const& path)
{
    auto canonical = authorized_read_path(state.broker, path);
    if (!canonical)
        return std::unexpected(canonical.error());
    return std::move(*canonical);
}

std::string format_name(fs::path const& canonical)
{
    return std::string(documents::format_of(canonical));
}

// The name a file is listed under when the front end gave none: its final component, or the
// whole path when that component is not valid UTF-8 (path_text would have altered it).
std::string listed_name(fs::path const& canonical)
{
    fs::path const name = canonical.filename();
    std::string text = path_text(name);
    if (text == name.native())
        return text;
    return path_text(canonical);
}

// ?1 is the count effective_recent_limit gives.
constexpr std::string_view select_recent = "SELECT path, display_name, format FROM recent_files ORDER BY opened_at DESC LIMIT ?1";

// For a path already listed only opened_at and display_name change, so format, last_view and
// view_meta survive while the row moves to the top.
constexpr std::string_view upsert_recent = "INSERT INTO recent_files (path, display_name, format, opened_at) VALUES (?1, ?2, ?3, ?4)\n"
                                           "             ON CONFLICT(path) DO UPDATE SET opened_at = excluded.opened_at, display_name = excluded.display_name";

// Keeps the 200 newest rows by opened_at and deletes the rest; the number is tied to
// recent_row_limit by the static_assert below.
constexpr std::string_view trim_recent = "DELETE FROM recent_files WHERE path NOT IN (\n"
                                         "                SELECT path FROM recent_files ORDER BY opened_at DESC LIMIT 200)";

constexpr std::string_view count_pinned = "SELECT COUNT(*) FROM pinned_files WHERE path = ?1";

// COALESCE makes an empty table start at 1; otherwise the answer is one past the largest order,
// e.g. orders 1, 2 and 5 give 6, so gaps left by unpinning are never refilled.
constexpr std::string_view next_pin_order = "SELECT COALESCE(MAX(sort_order), 0) + 1 FROM pinned_files";

constexpr std::string_view insert_pin = "INSERT INTO pinned_files (path, display_name, format, sort_order, pinned_at) VALUES (?1, ?2, ?3, ?4, ?5)";

constexpr std::string_view delete_pin = "DELETE FROM pinned_files WHERE path = ?1";

// The parameters are numbered to match save_view_state's binding order: ?1 path, ?2 last_view, ?3
// view_meta, ?4 name, ?5 format, ?6 opened_at. On an existing row only the two view columns
// change, so its name, format and opened_at stay, and with them its place among the recent files.
constexpr std::string_view upsert_view_state = "INSERT INTO recent_files (path, display_name, format, opened_at, last_view, view_meta)\n"
                                               "             VALUES (?1, ?4, ?5, ?6, ?2, ?3)\n"
                                               "             ON CONFLICT(path) DO UPDATE SET last_view = excluded.last_view, view_meta = excluded.view_meta";

constexpr std::string_view select_view_state = "SELECT last_view, view_meta FROM recent_files WHERE path = ?1";

// sort_order is the tab's index from 0 as save_session binds it.
constexpr std::string_view insert_tab = "INSERT INTO session_tabs (sort_order, path, active) VALUES (?1, ?2, ?3)";

constexpr std::string_view select_tabs = "SELECT path, active FROM session_tabs ORDER BY sort_order ASC";

constexpr std::string_view select_setting = "SELECT value FROM settings_kv WHERE key = ?1";

// For an existing key both value and updated_at are replaced.
constexpr std::string_view upsert_setting = "INSERT INTO settings_kv (key, value, updated_at) VALUES (?1, ?2, ?3)\n"
                                            "             ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at";

}

static_assert(recent_row_limit == 200, "the trimming statement spells the limit out");

// Examples: none gives 20, 0 gives 1, 500 gives 50, 30 stays 30.
std::int64_t effective_recent_limit(std::optional<std::int64_t> limit)
{
    if (!limit)
        return recent_list_default;
    return std::clamp(*limit, recent_list_min, recent_list_max);
}

Result<ordered_json> list_recent(AppState& state, std::optional<std::int64_t> limit)
{
    struct Row {
        std::string path;
        std::string display_name;
        std::string format;
    };
    // The rows are read and the lock released before any token is minted.
    auto const rows = rows_of(state, select_recent, { effective_recent_limit(limit) }, [](sqlite3_stmt* statement) {
        return Row { text_column(statement, 0), text_column(statement, 1), text_column(statement, 2) };
    });
    if (!rows)
        return std::unexpected(rows.error());

    ordered_json records = ordered_json::array();
    for (auto const& row : *rows) {
        // A stored path the broker will not register is left out of the answer; its row is not
        // deleted.
        auto token = state.broker.register_known_stored_path(fs::path(row.path));
        if (!token)
            continue;
        ordered_json record = ordered_json::object();
        record["path"] = std::move(*token);
        record["display_name"] = row.display_name;
        record["format"] = row.format;
        records.push_back(std::move(record));
    }
    return records;
}

Result<void> clear_recent(AppState& state)
{
    // Deleting the rows also deletes the view states, which live in the same rows.
    return answered(state.db.with([](sqlite3* connection) { return run(connection, "DELETE FROM recent_files"); }));
}

Result<void> record_recent(AppState& state, std::string const& path, std::string const& display_name,
    std::string const& /*format*/, persistence::Clock const& clock)
{
    // The broker check and the clock come before the database lock is taken.
    auto const canonical = granted(state, path);
    if (!canonical)
        return std::unexpected(canonical.error());
    std::string const stored = path_text(*canonical);
    // The format is derived from the canonical path; the caller's format argument is ignored.
    std::string const format = format_name(*canonical);
    std::int64_t const opened_at = clock();

    return answered(state.db.with([&](sqlite3* connection) {
        // Insert and trim share a transaction, so a failed trim also undoes the insert.
        return in_transaction(connection, [&]() -> DbResult<void> {
            if (auto inserted = run(connection, upsert_recent, { stored, display_name, format, opened_at }); !inserted)
                return inserted;
            return run(connection, trim_recent);
        });
    }));
}

Result<bool> is_pinned_path(AppState& state, std::string const& path)
{
    auto const canonical = granted(state, path);
    if (!canonical)
        return std::unexpected(canonical.error());
    std::string const stored = path_text(*canonical);

    // The canonical path text is compared, the same form toggle_pin stores, so different spellings
    // of one granted file agree.
    auto const count = state.db.with([&](sqlite3* connection) { return integer(connection, count_pinned, { stored }); });
    if (!count)
        return std::unexpected(failure(count.error()));
    return *count >= 1;
}

Result<bool> toggle_pin(AppState& state, std::string const& path, std::string const& display_name,
    std::string const& /*format*/, persistence::Clock const& clock)
{
    auto const canonical = granted(state, path);
    if (!canonical)
        return std::unexpected(canonical.error());
    std::string const stored = path_text(*canonical);
    std::string const format = format_name(*canonical);

    // The count, the delete or order lookup, and the insert run under one lock but not inside a
    // transaction. The answer is the new state: true after pinning, false after unpinning.
    return answered(state.db.with([&](sqlite3* connection) -> DbResult<bool> {
        auto const count = integer(connection, count_pinned, { stored });
        if (!count)
            return std::unexpected(count.error());
        if (*count >= 1) {
            if (auto removed = run(connection, delete_pin, { stored }); !removed)
                return std::unexpected(removed.error());
            return false;
        }
        auto const order = integer(connection, next_pin_order);
        if (!order)
            return std::unexpected(order.error());
        // The clock is read only on this pinning branch, as pinned_at.
        if (auto added = run(connection, insert_pin, { stored, display_name, format, *order, clock() }); !added)
            return std::unexpected(added.error());
        return true;
    }));
}

Result<void> save_view_state(AppState& state, std::string const& path, std::string const& last_view,
    std::optional<std::string> const& view_meta, persistence::Clock const& clock)
{
    auto const canonical = granted(state, path);
    if (!canonical)
        return std::unexpected(canonical.error());
    std::string const stored = path_text(*canonical);
    std::string const format = format_name(*canonical);
    // The name and opened_at are used only when the file has no recent row yet; the upsert keeps
    // an existing row's own.
    std::string const name = listed_name(*canonical);
    std::int64_t const opened_at = clock();

    return answered(state.db.with([&](sqlite3* connection) {
        return run(connection, upsert_view_state, { stored, last_view, optional_text(view_meta), name, format, opened_at });
    }));
}

Result<ViewState> view_state(AppState& state, std::string const& path)
{
    // `path` is bound exactly as given, without canonicalising, so it must be spelt the way it was
    // stored.
    auto const rows = rows_of(state, select_view_state, { std::string_view(path) }, [](sqlite3_stmt* statement) {
        return ViewState { sqlite::text_column(statement, 0), sqlite::text_column(statement, 1) };
    });
    if (!rows)
        return std::unexpected(rows.error());
    // path is the conflict target of the upserts, so at most one row can match; no row gives both
    // fields empty.
    return rows->empty() ? ViewState {} : std::move(rows->front());
}

Result<void> save_session(AppState& state, std::vector<SessionTab> const& tabs)
{
    // Files are checked before the lock. The pointers into `tabs` stay valid because the vector is
    // not changed here.
    std::vector<SessionTab const*> kept;
    for (auto const& tab : tabs) {
        if (state.broker.require_existing_file(tab.path))
            kept.push_back(&tab);
    }

    return answered(state.db.with([&](sqlite3* connection) {
        return in_transaction(connection, [&]() -> DbResult<void> {
            // Clearing and reinserting in one transaction means a failure leaves the previous
            // session whole.
            if (auto cleared = run(connection, "DELETE FROM session_tabs"); !cleared)
                return cleared;
            // sort_order counts only kept tabs, so dropped tabs leave no gaps: tabs A, B (gone)
            // and C are stored as 0 and 1.
            for (std::size_t i = 0; i < kept.size(); ++i) {
                auto const inserted = run(connection, insert_tab,
                    { std::int64_t(i), std::string_view(kept[i]->path), std::int64_t(kept[i]->active ? 1 : 0) });
                if (!inserted)
                    return inserted;
            }
            return {};
        });
    }));
}

Result<ordered_json> load_session(AppState& state)
{
    auto const tabs = rows_of(state, select_tabs, {}, [](sqlite3_stmt* statement) {
        // Any non-zero integer in the active column reads as true.
        return SessionTab { text_column(statement, 0), sqlite3_column_int64(statement, 1) != 0 };
    });
    if (!tabs)
        return std::unexpected(tabs.error());

    ordered_json session = ordered_json::array();
    for (auto const& tab : *tabs) {
        // As in list_recent, a path the broker refuses drops out of the answer only; the stored
        // row remains.
        auto token = state.broker.register_known_stored_path(fs::path(tab.path));
        if (!token)
            continue;
        ordered_json entry = ordered_json::array();
        entry.push_back(std::move(*token));
        entry.push_back(tab.active);
        session.push_back(std::move(entry));
    }
    return session;
}

Result<void> clear_session(AppState& state)
{
    return answered(state.db.with([](sqlite3* connection) { return run(connection, "DELETE FROM session_tabs"); }));
}

Result<std::optional<std::string>> settings_get(AppState& state, std::string const& key)
{
    // key is the conflict target of upsert_setting, so at most one row comes back; a NULL value
    // reads as an empty string, not as none.
    auto const values = rows_of(state, select_setting, { key }, [](sqlite3_stmt* statement) { return text_column(statement, 0); });
    if (!values)
        return std::unexpected(values.error());
    if (values->empty())
        return std::nullopt;
    return values->back();
}

Result<void> settings_set(AppState& state, std::string const& key, std::string const& value,
    persistence::Clock const& clock)
{
    // updated_at is stored as the clock's integer written out in decimal text.
    std::string const updated_at = std::to_string(clock());
    return answered(state.db.with([&](sqlite3* connection) {
        return run(connection, upsert_setting, { key, value, updated_at });
    }));
}

}
