// An in-memory database, and application state around one, for tests of commands that store
// or grant things: nothing reaches the disk.
#pragma once

#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "app/state.h"

namespace tessel::test {

inline Db memory_db()
{
    sqlite3* connection = nullptr;
    persistence::open(":memory:", &connection);
    auto db = Db::init(connection);
    EXPECT_TRUE(db.has_value());
    return std::move(*db);
}

// AppState holds locks and never moves: it is built in place.
inline std::unique_ptr<AppState> memory_state()
{
    return std::unique_ptr<AppState>(new AppState { .db = memory_db(), .broker = {}, .pending = commands::PendingOpenPaths() });
}

}
