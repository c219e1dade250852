#include "storage/db_open.h"

#include <cstdio>
#include <system_error>

#include "base/error.h"

namespace tessel {

namespace {

void tell(std::string const& text)
{
    std::string const line = "Tessel: " + text + "\n";
    std::fputs(line.c_str(), stderr);
}

void emit(StartupEventSink const& record_event, std::string_view event, std::string_view level, std::string_view detail)
{
    if (record_event)
        record_event(event, level, detail);
}

// Only a failure to initialise an opened file says anything about the file's contents; a
// failure to open it says something about the path or the system, and is never grounds for
// moving a file away.
struct OpenFailure {
    bool during_init;
    DbError error;
};

std::expected<Db, OpenFailure> open_and_init(std::string const& filename, DbOpenOptions const& options)
{
    sqlite3* raw = nullptr;
    int rc = options.open(filename.c_str(), &raw);
    if (rc != SQLITE_OK) {
        sqlite::Connection doomed(raw);
        return std::unexpected(OpenFailure { false, sqlite::error_of(raw, rc) });
    }
    if (!raw)
        return std::unexpected(OpenFailure { false, sqlite::error_of(nullptr, SQLITE_CANTOPEN) });
    auto db = Db::init(raw, options.clock);
    if (!db)
        return std::unexpected(OpenFailure { true, std::move(db.error()) });
    return std::move(*db);
}

bool is_damaged(DbError const& error)
{
    return error.code == SQLITE_CORRUPT || error.code == SQLITE_NOTADB;
}

std::optional<Db> fall_back_to_memory(DbError const& cause, StartupEventSink const& record_event,
    DbOpenOptions const& options)
{
    std::string const fallback = "could not open the on-disk database (" + cause.message
        + "); using an in-memory database for this session";
    tell(fallback);
    emit(record_event, "startup_db_fallback", "warn", fallback);

    auto db = open_and_init(":memory:", options);
    if (db)
        return std::move(*db);

    std::string const fatal = "could not open the in-memory database (" + db.error().error.message + "); exiting safely";
    tell(fatal);
    emit(record_event, "startup_db_fatal", "error", fatal);
    return std::nullopt;
}

}

Result<void> create_data_directory(std::filesystem::path const& directory)
{
    std::error_code failure;
    std::filesystem::create_directories(directory, failure);
    if (!failure)
        return {};
    auto error = io_error(failure.value());
    tell("could not create the data directory " + directory.string() + ": " + error.message);
    return std::unexpected(std::move(error));
}

std::optional<Db> open_database(std::filesystem::path const& data_directory, StartupEventSink const& record_event,
    DbOpenOptions const& options)
{
    std::filesystem::path const path = data_directory / "tessel.db";

    auto first = open_and_init(path.string(), options);
    if (first)
        return std::move(*first);
    DbError const unreadable = std::move(first.error().error);
    if (!first.error().during_init || !is_damaged(unreadable))
        return fall_back_to_memory(unreadable, record_event, options);

    // Keep the damaged file for whoever wants to rescue it, under a name that cannot clash
    // with a later damaged copy unless both happen within the same second.
    std::filesystem::path moved = path;
    moved += ".corrupt-" + std::to_string(options.clock());
    std::error_code rename_failure;
    std::filesystem::rename(path, moved, rename_failure);
    if (rename_failure) {
        tell("database was unreadable (" + unreadable.message + ") and could not be moved aside ("
            + os_error_text(rename_failure.value()) + ")");
        return fall_back_to_memory(unreadable, record_event, options);
    }

    // Stale sidecars belong to the damaged file; a fresh database must not replay them.
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(path.string() + "-wal"), ignored);
    std::filesystem::remove(std::filesystem::path(path.string() + "-shm"), ignored);
    tell("database was unreadable (" + unreadable.message + "); moved it to " + moved.string()
        + " and started a fresh one");

    auto fresh = open_and_init(path.string(), options);
    if (fresh)
        return std::move(*fresh);
    return fall_back_to_memory(fresh.error().error, record_event, options);
}

}
