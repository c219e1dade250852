// Thin ownership and error helpers over SQLite's C interface: a connection and a prepared
// statement that release themselves, and a database error captured at the moment it happened.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace tessel {

// A failed SQLite call. `code` is the primary result code (SQLITE_CORRUPT, SQLITE_NOTADB, ...),
// `extended_code` the extended one, and `message` the text shown to people: the connection's
// own error message when there is a connection (e.g. "file is not a database"), otherwise
// SQLite's generic text for the code.
struct DbError {
    int code = SQLITE_ERROR;
    int extended_code = SQLITE_ERROR;
    std::string message;
};

namespace sqlite {

struct CloseConnection {
    void operator()(sqlite3* connection) const noexcept { sqlite3_close_v2(connection); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The error behind result `rc`, read from `connection` right after the failing call (SQLite
// keeps only the most recent error per connection). `connection` may be null.
DbError error_of(sqlite3* connection, int rc);

// One SQL statement, compiled. Empty text or text holding only comments is an error.
std::expected<Statement, DbError> prepare(sqlite3* connection, std::string_view sql);

// Runs every statement of `sql` in order, discarding result rows; stops at the first failure.
std::expected<void, DbError> exec(sqlite3* connection, std::string_view sql);

// Column `column` of the current row as text, embedded NUL characters included; none for NULL.
std::optional<std::string> text_column(sqlite3_stmt* statement, int column);

}

}
