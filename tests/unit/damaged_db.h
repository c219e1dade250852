// A database file with one broken b-tree page: its header and schema are sound, so it opens,
// and only the integrity check notices.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "storage/sqlite.h"

namespace tessel::test {

// The text in the first column of a query's first row.
inline std::string first_text(sqlite3* connection, char const* sql)
{
    auto statement = sqlite::prepare(connection, sql);
    EXPECT_TRUE(statement.has_value()) << sql;
    if (!statement)
        return {};
    EXPECT_EQ(sqlite3_step(statement->get()), SQLITE_ROW) << sql;
    auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement->get(), 0));
    return text ? text : "";
}

// Writes the damaged database at `file`.
inline void damage_an_index(std::filesystem::path const& file)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite::Connection connection(raw);
    ASSERT_TRUE(sqlite::exec(raw, R"sql(
        CREATE TABLE notes (id INTEGER PRIMARY KEY, title TEXT);
        CREATE INDEX notes_by_title ON notes(title);
        WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000)
        INSERT INTO notes SELECT x, printf('note %08d with a long enough title', x) FROM n;
    )sql"));
    long const page_size = std::stol(first_text(raw, "PRAGMA page_size"));
    long const root = std::stol(first_text(raw, "SELECT rootpage FROM sqlite_master WHERE name = 'notes_by_title'"));
    connection.reset();

    // Byte 0 of a b-tree page is its type; 0 is none of the four valid ones.
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp((root - 1) * page_size);
    bytes.put('\0');
}

// What SQLite's quick check says of the file ("ok" for a sound one).
inline std::string quick_check_of(std::filesystem::path const& file)
{
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite::Connection connection(raw);
    return first_text(raw, "PRAGMA quick_check");
}

}
