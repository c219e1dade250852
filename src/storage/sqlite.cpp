#include "storage/sqlite.h"

#include <climits>

namespace tessel::sqlite {

DbError error_of(sqlite3* connection, int rc)
{
    if (!connection)
        return DbError { rc & 0xff, rc, sqlite3_errstr(rc) };
    int extended = sqlite3_extended_errcode(connection);
    // A connection that reports a different failure than the call did has been used since;
    // trust the call's code and SQLite's generic text for it.
    if ((extended & 0xff) != (rc & 0xff))
        return DbError { rc & 0xff, rc, sqlite3_errstr(rc) };
    return DbError { extended & 0xff, extended, sqlite3_errmsg(connection) };
}

std::expected<Statement, DbError> prepare(sqlite3* connection, std::string_view sql)
{
    if (sql.size() > static_cast<std::size_t>(INT_MAX))
        return std::unexpected(DbError { SQLITE_TOOBIG, SQLITE_TOOBIG, sqlite3_errstr(SQLITE_TOOBIG) });
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK)
        return std::unexpected(error_of(connection, rc));
    if (!statement)
        return std::unexpected(DbError { SQLITE_MISUSE, SQLITE_MISUSE, "no SQL statement in the text" });
    return statement;
}

std::expected<void, DbError> exec(sqlite3* connection, std::string_view sql)
{
    // sqlite3_exec wants a terminated string; the copy is cheap next to the work it starts.
    std::string const text(sql);
    int rc = sqlite3_exec(connection, text.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return std::unexpected(error_of(connection, rc));
    return {};
}

std::optional<std::string> text_column(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement, column));
    return std::string(text ? text : "", std::size_t(sqlite3_column_bytes(statement, column)));
}

}
