/*
 * Checks the diagnostics log, which appends one JSON object per line to a file under the data
 * directory. The fixture redirects that directory to a fresh temporary folder for each test, and
 * records() reads the file back. The tests cover the file's location, each record's fields, a
 * folder that cannot be created, and how epoch_ms turns clock times into milliseconds.
 */
#include "diagnostics/logs.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include <corda_logs/store.h>

namespace tessel::logs {
namespace {

namespace fs = std::filesystem;
using corda_logs::Level;
using nlohmann::json;

// Points the data directory at a fresh temporary folder for the test's duration.
class LogsTest : public testing::Test {
protected:
    test::TempDataHome data_home { "tessel-logs" };
    // Declared after data_home, so it is initialized only once the data directory has been
    // redirected.
    fs::path const dir = data_home.path();

    // Parses each line as its own record; with no log file the stream fails at once and the result
    // is empty.
    static std::vector<json> records()
    {
        std::ifstream in(log_path());
        std::vector<json> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(json::parse(line));
        return out;
    }
};

TEST_F(LogsTest, LogLivesInTheDataDirectory)
{
    EXPECT_EQ(log_path(), dir / "Tessel" / "logs" / "events.jsonl");
}

TEST_F(LogsTest, RecordDetailWritesAnUnredactedStampedEvent)
{
    record_detail("startup_db_fallback", Level::Warn, "password column unreadable");
    auto const written = records();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["event"], "startup_db_fallback");
    EXPECT_EQ(written[0]["level"], "warn");
    EXPECT_EQ(written[0]["schema_version"], 1);
    EXPECT_EQ(written[0]["detail"], "password column unreadable");
    // Stamped with the wall clock: some time after 2020-01-01.
    EXPECT_GT(written[0]["ts_ms"].get<uint64_t>(), 1577836800000u);
}

TEST_F(LogsTest, RecordEventAndRecordAppend)
{
    record_event("app_started", Level::Info);
    record(corda_logs::EventRecord::make(5, Level::Error, "custom").with_field("n", 1));
    auto const written = records();
    ASSERT_EQ(written.size(), 2u);
    // Four keys: event, level, schema_version and ts_ms; a plain event carries no detail field.
    EXPECT_EQ(written[0].size(), 4u);
    EXPECT_EQ(written[0]["event"], "app_started");
    EXPECT_EQ(written[0]["level"], "info");
    EXPECT_EQ(written[1], json::parse(R"({"event":"custom","level":"error","n":1,"schema_version":1,"ts_ms":5})"));
}

TEST_F(LogsTest, UnwritableLogIsReportedAndDoesNotStopTheCaller)
{
    // A plain file named Tessel stands where the data folder belongs, so the append fails with
    // error 20. The call still returns, and only a line on standard error reports it.
    std::ofstream(dir / "Tessel") << "a file where the data folder belongs";
    testing::internal::CaptureStderr();
    record_detail("startup_db_fatal", Level::Error, "no database");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "[corda-logs] append to " + log_path().string() + " failed (Not a directory (os error 20)); event=startup_db_fatal\n");
}

TEST(LogsClock, EpochMillisecondsClampBeforeNineteenSeventy)
{
    using std::chrono::milliseconds;
    using std::chrono::system_clock;
    struct Case {
        system_clock::time_point time;
        uint64_t ms;
    };
    // Times before the epoch clamp to 0, and 1999 microseconds gives 1, so partial milliseconds
    // are truncated, not rounded.
    for (auto const& [time, ms] : std::vector<Case> {
             { system_clock::time_point {}, 0 },
             { system_clock::time_point {} - milliseconds(1), 0 },
             { system_clock::time_point {} - std::chrono::hours(24 * 365), 0 },
             { system_clock::time_point {} + std::chrono::microseconds(1999), 1 },
             { system_clock::time_point {} + milliseconds(1700000000123), 1700000000123 },
         }) {
        EXPECT_EQ(epoch_ms(time), ms);
    }
}

}
}
