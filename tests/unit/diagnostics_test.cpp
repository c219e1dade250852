/*
 * Exercises the diagnostic log functions against a temporary data home: writing batches of JSON
 * events to the file at log_path() as one JSON object per line, redacting them, collecting them
 * into a bundle and clearing the current and rotated files. Each test reads the log back with
 * records() to see what reached disk, and the fixture's data home keeps runs apart.
 */
#include "diagnostics/logs.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include <corda_logs/redact.h>
#include <corda_logs/store.h>

namespace tessel::logs {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

// Points the data directory at a fresh temporary folder for the test's duration.
class DiagnosticsTest : public testing::Test {
protected:
    // The data home is declared before dir, which is initialised from it; member order decides
    // initialisation order.
    test::TempDataHome data_home { "tessel-diagnostics" };
    fs::path const dir = data_home.path();

    // Parses the log one line per JSON value; a missing file gives an empty vector because the
    // loop never runs.
    static std::vector<json> records(fs::path const& path = log_path())
    {
        std::ifstream in(path);
        std::vector<json> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(json::parse(line));
        return out;
    }

    // A valid event whose ts_ms and n both equal n, so a record's place in the batch can be read
    // back from n.
    static json event(int n)
    {
        return { { "schema_version", 1 }, { "ts_ms", n }, { "level", "info" }, { "event", "ui_tick" }, { "n", n } };
    }

    static json batch(int count)
    {
        json events = json::array();
        for (int n = 0; n < count; ++n)
            events.push_back(event(n));
        return events;
    }
};

TEST_F(DiagnosticsTest, OversizedBatchKeepsTheLast500AfterALogsDroppedEvent)
{
    ASSERT_TRUE(write_diagnostic_events(batch(520)));
    auto const written = records();
    // 520 events against the 500 kept: the 20 oldest (n 0 to 19) go, a logs_dropped record comes
    // first, and n 20 to 519 follow, giving 501 lines.
    ASSERT_EQ(written.size(), 501u);
    EXPECT_EQ(written[0]["event"], "logs_dropped");
    EXPECT_EQ(written[0]["level"], "warn");
    EXPECT_EQ(written[0]["dropped_count"], 20);
    EXPECT_GT(written[0]["ts_ms"].get<uint64_t>(), 1577836800000u); // stamped now, not with a batch time
    EXPECT_EQ(written[1]["n"], 20);
    EXPECT_EQ(written[500]["n"], 519);
}

TEST_F(DiagnosticsTest, ExactlyFiveHundredEventsDropNothing)
{
    ASSERT_TRUE(write_diagnostic_events(batch(500)));
    auto const written = records();
    ASSERT_EQ(written.size(), 500u);
    EXPECT_EQ(written[0]["n"], 0);
}

TEST_F(DiagnosticsTest, InvalidEventStopsTheBatchAndKeepsTheEarlierOnes)
{
    struct Case {
        char const* name;
        json bad;
    };
    for (auto const& [name, bad] : std::vector<Case> {
             { "no schema_version", { { "ts_ms", 1 }, { "level", "info" }, { "event", "x" } } },
             { "unknown level", { { "schema_version", 1 }, { "ts_ms", 1 }, { "level", "fatal" }, { "event", "x" } } },
             { "not an object", "ui_tick" },
         }) {
        SCOPED_TRACE(name);
        // Each case starts from an empty log, so the line count reflects only this batch.
        ASSERT_TRUE(clear_diagnostic_logs());
        json events = batch(4);
        // The bad event sits at index 2, so events 0 and 1 are written before the batch stops and
        // the last record has n equal to 1.
        events[2] = bad;
        auto const result = write_diagnostic_events(events);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().message.starts_with("invalid diagnostic event: ")) << result.error();
        auto const written = records();
        ASSERT_EQ(written.size(), 2u);
        EXPECT_EQ(written[1]["n"], 1);
    }
}

TEST_F(DiagnosticsTest, WrittenEventsAreRedactedWithTheDefaultPolicy)
{
    json events = batch(1);
    events[0]["password"] = "hunter2";
    events[0]["detail"] = { { "accessToken", "abc" }, { "path", "/home/a/b.md" } };
    ASSERT_TRUE(write_diagnostic_events(events));
    auto const written = records();
    ASSERT_EQ(written.size(), 1u);
    // Keys such as password and accessToken are replaced by the marker when written, nested ones
    // included.
    EXPECT_EQ(written[0]["password"], corda_logs::RedactionPolicy::marker);
    EXPECT_EQ(written[0]["detail"]["accessToken"], corda_logs::RedactionPolicy::marker);
    // Paths are only hidden when the log is collected.
    EXPECT_EQ(written[0]["detail"]["path"], "/home/a/b.md");
}

TEST_F(DiagnosticsTest, UnwritableLogAnswersAWriteError)
{
    // A regular file named Tessel stands where the data folder is expected, so the log cannot be
    // created.
    std::ofstream(dir / "Tessel") << "a file where the data folder belongs";
    auto const result = write_diagnostic_events(batch(1));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "write diagnostic log: Not a directory (os error 20)");

    // The 501-event batch, which would also need a logs_dropped record, fails with the same
    // message.
    auto const dropped = write_diagnostic_events(batch(501));
    ASSERT_FALSE(dropped);
    EXPECT_EQ(dropped.error().message, "write diagnostic log: Not a directory (os error 20)");
}

TEST_F(DiagnosticsTest, CollectedBundleDescribesTheAppAndHidesPaths)
{
    json events = batch(2);
    events[1]["path"] = "/home/a/plan.md";
    events[1]["url"] = "https://example.com/";
    ASSERT_TRUE(write_diagnostic_events(events));

    auto const bundle = collect_diagnostics();
    ASSERT_TRUE(bundle);
    // The metadata is compared as exact serialised text, so key order counts as well as the
    // values.
    EXPECT_EQ((*bundle)["metadata"].dump(),
        R"({"app_name":"Tessel","app_version":"0.1.0","build":"release","os":"linux","settings":{}})");
    auto const& source = (*bundle)["sources"].at(0);
    EXPECT_EQ(source["name"], "app");
    EXPECT_EQ(source["file_name"], "events.jsonl");
    ASSERT_EQ(source["events"].size(), 2u);
    // The bundle hides path and url, while the log on disk still holds the raw path, as the last
    // check shows.
    EXPECT_EQ(source["events"][1]["path"], corda_logs::RedactionPolicy::marker);
    EXPECT_EQ(source["events"][1]["url"], corda_logs::RedactionPolicy::marker);
    EXPECT_EQ(source["warnings"], ordered_json::array());
    EXPECT_EQ(records()[1]["path"], "/home/a/plan.md");
}

TEST_F(DiagnosticsTest, CollectWithoutALogWarnsThatItIsMissing)
{
    auto const bundle = collect_diagnostics();
    ASSERT_TRUE(bundle);
    auto const& source = (*bundle)["sources"].at(0);
    EXPECT_EQ(source["events"], ordered_json::array());
    EXPECT_EQ(source["warnings"], ordered_json::array({ "current log missing" }));
}

TEST_F(DiagnosticsTest, ClearRemovesBothFilesAndToleratesMissingOnes)
{
    ASSERT_TRUE(write_diagnostic_events(batch(1)));
    // A rotated file is made by hand beside the current log so that clearing has both to remove.
    auto const rotated = corda_logs::rotated_path(log_path());
    std::ofstream(rotated) << "{}\n";
    ASSERT_TRUE(fs::exists(log_path()));

    EXPECT_TRUE(clear_diagnostic_logs());
    EXPECT_FALSE(fs::exists(log_path()));
    EXPECT_FALSE(fs::exists(rotated));
    EXPECT_TRUE(clear_diagnostic_logs());
}

TEST_F(DiagnosticsTest, FailureOnTheCurrentFileLeavesTheRotatedOne)
{
    // Making the log path a directory makes removing the current file fail, and the rotated file
    // is then left in place.
    fs::create_directories(log_path());
    auto const rotated = corda_logs::rotated_path(log_path());
    std::ofstream(rotated) << "{}\n";
    auto const result = clear_diagnostic_logs();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "clear diagnostic logs: Is a directory (os error 21)");
    EXPECT_TRUE(fs::exists(rotated));
}

}
}
