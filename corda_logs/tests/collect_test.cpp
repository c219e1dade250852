/*
 * Checks the collection side of the log library. It covers read_jsonl_tail's tail window and line
 * handling, and event_timestamp, is_error_event and oldest_source_with_events on single values. It
 * also covers collect(), which builds a diagnostics bundle from a current log and its rotated_path
 * sibling. The CollectTest fixture gives each test a fresh temporary directory, removed
 * afterwards, plus helpers that write exact bytes, build numbered tick events and read back each
 * collected event's n, so results can be stated as ranges of n.
 */
#include "corda_logs/collect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "corda_logs/store.h"

namespace corda_logs {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// 512 KiB: the read window passed to read_jsonl_tail, and the bundle size that default options
// must stay within, as the size-limit tests assert with serialized_len.
constexpr uint64_t kib512 = 524288;

class CollectTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "corda-collect-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, hence the mutable buffer; a failure stops
        // the test before dir is used.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        log = dir / "events.jsonl";
    }

    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(dir, ignored);
    }

    static void write_text(fs::path const& path, std::string const& text)
    {
        // Binary mode writes the bytes unchanged, which the exact scanned_bytes checks depend on.
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string text_of(fs::path const& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    // One line per event: {"event":name,"level":level,"n":n,"ts_ms":ts}
    static std::string lines(int from, int to, std::string const& level = "info", std::string const& padding = "")
    {
        std::string text;
        for (int n = from; n < to; ++n) {
            // ts_ms is 1000 + n, so lines(0, 2) yields n 0 and 1 with times 1000 and 1001, and a
            // larger n always means a later time.
            ordered_json event { { "event", "tick" }, { "level", level }, { "n", n }, { "ts_ms", 1000 + n } };
            if (!padding.empty())
                event["pad"] = padding;
            text += event.dump() + "\n";
        }
        return text;
    }

    DiagnosticsBundle collect_log(BundleMetadata metadata = {}) const
    {
        return collect({ { "app", log } }, std::move(metadata));
    }

    static std::vector<int> numbers(SourceBundle const& source)
    {
        std::vector<int> out;
        for (auto const& event : source.events)
            out.push_back(event.value("n", -1));
        return out;
    }

    static std::vector<int> range(int from, int to)
    {
        std::vector<int> out;
        for (int n = from; n < to; ++n)
            out.push_back(n);
        return out;
    }

    fs::path dir;
    fs::path log;
};

TEST_F(CollectTest, ReadsWholeLinesSkippingBlankAndCountingMalformed)
{
    std::string const text = "{\"a\":1}\r\n"
                             "\n"
                             "  \t{\"b\":2}\xC2\xA0\r\n" // a no-break space is Unicode white space
                             "not json\n"
                             "{\"c\":\"x\xFFy\"}\n"
                             "\xE2\x80\x83\n" // an em space alone is a blank line
                             "[1,2]"; // no final line feed
    write_text(log, text);
    auto const read = read_jsonl_tail(log, kib512);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->scanned_bytes, text.size());
    // Of seven lines, the two blanks count as neither parsed nor malformed, and surrounding white
    // space and a carriage return are trimmed. The invalid byte in c is replaced rather than
    // costing the line, and the last line parses without a line feed; only "not json" is
    // malformed.
    EXPECT_EQ(read->parsed, 4u);
    EXPECT_EQ(read->malformed, 1u);
    ASSERT_EQ(read->events.size(), 4u);
    EXPECT_EQ(read->events[0], ordered_json::parse(R"({"a":1})"));
    EXPECT_EQ(read->events[1], ordered_json::parse(R"({"b":2})"));
    EXPECT_EQ(read->events[2]["c"], "x\xEF\xBF\xBDy");
    // A non-object value such as an array is still kept as an event.
    EXPECT_EQ(read->events[3], ordered_json::parse("[1,2]"));
}

TEST_F(CollectTest, TailReadStartsAfterTheFirstLineFeedOfTheWindow)
{
    // 1,000 lines of 1,000 bytes: the window of 524,288 bytes starts 712 bytes into line 475,
    // so lines 476..999 remain.
    std::string const body(980, 'x');
    std::string text;
    for (int n = 0; n < 1000; ++n) {
        std::string line = "{\"n\":" + std::to_string(1000 + n) + ",\"p\":\"" + body + "\"}";
        // Trailing spaces, which JSON allows, pad each line to 999 bytes plus its line feed, so
        // line k starts at byte 1000 × k.
        line.resize(999, ' ');
        text += line + "\n";
    }
    ASSERT_EQ(text.size(), 1000000u);
    write_text(log, text);
    auto const read = read_jsonl_tail(log, kib512);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->scanned_bytes, kib512);
    EXPECT_EQ(read->malformed, 0u);
    ASSERT_EQ(read->events.size(), 524u);
    EXPECT_EQ(read->events.front()["n"], 1476);
    EXPECT_EQ(read->events.back()["n"], 1999);
}

TEST_F(CollectTest, TailWindowThatStartsOnALineBoundaryStillDropsThatLine)
{
    // The reader cannot tell that the window begins exactly at a line, so that line goes too.
    write_text(log, "{\"n\":0}\n{\"n\":1}\n{\"n\":2}\n");
    // Each line is 8 bytes, so a 16-byte window begins exactly at the line with n 1.
    auto const read = read_jsonl_tail(log, 16); // the last two lines
    ASSERT_TRUE(read);
    EXPECT_EQ(read->scanned_bytes, 16u);
    ASSERT_EQ(read->events.size(), 1u);
    EXPECT_EQ(read->events[0]["n"], 2);
}

TEST_F(CollectTest, TailWindowWithoutLineFeedKeepsNothing)
{
    write_text(log, "{\"n\":\"" + std::string(100, 'y') + "\"}");
    auto const read = read_jsonl_tail(log, 50);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->scanned_bytes, 50u);
    // The only line began before the 50-byte window, so the partial tail counts as neither parsed
    // nor malformed.
    EXPECT_EQ(read->parsed + read->malformed, 0u);
}

TEST_F(CollectTest, MissingFileIsNotFound)
{
    auto const read = read_jsonl_tail(dir / "absent.jsonl", kib512);
    ASSERT_FALSE(read);
    // The error carries a kind string alongside the errno value.
    EXPECT_EQ(read.error().kind, "not_found");
    EXPECT_EQ(read.error().number, ENOENT);
}

TEST(CollectTimestamp, ReadsTsMsOrAnRfc3339Timestamp)
{
    struct Case {
        char const* event;
        std::optional<int64_t> ms;
    };
    // ts_ms counts when it is an integer that fits int64_t, negatives included. Otherwise
    // timestamp is read as RFC 3339, allowing a lowercase t or a space, truncating fractions to
    // milliseconds (.1239 gives 123) and subtracting the offset: 23:59:59 at -00:30 is 00:29:59
    // UTC, 1,799 seconds after the epoch.
    for (auto const& [event, ms] : std::vector<Case> {
             { R"({"ts_ms":42})", 42 },
             { R"({"ts_ms":-5})", -5 },
             { R"({"ts_ms":9223372036854775807})", INT64_MAX },
             // Out of range or not an integer: the timestamp text decides.
             { R"({"ts_ms":9223372036854775808,"timestamp":"1970-01-01T00:00:01Z"})", 1000 },
             { R"({"ts_ms":1.5})", std::nullopt },
             { R"({"ts_ms":"7"})", std::nullopt },
             { R"({"timestamp":"1970-01-01t00:00:00.1239Z"})", 123 },
             { R"({"timestamp":"1970-01-01 01:00:00+01:00"})", 0 },
             { R"({"timestamp":"1969-12-31T23:59:59-00:30"})", 1799000 },
             { R"({"timestamp":"2024-02-29T12:00:00Z"})", 1709208000000 },
             // A leap second is the first instant of the next minute.
             { R"({"timestamp":"2016-12-31T23:59:60Z"})", 1483228800000 },
             { R"({"timestamp":"2023-02-29T00:00:00Z"})", std::nullopt },
             { R"({"timestamp":"2024-01-01T24:00:00Z"})", std::nullopt },
             { R"({"timestamp":"2024-01-01T00:00:00"})", std::nullopt },
             { R"({"timestamp":"2024-01-01T00:00:00.Z"})", std::nullopt },
             { R"({"timestamp":"2024-01-01T00:00:00Zjunk"})", std::nullopt },
             { R"({"timestamp":"2024-01-01"})", std::nullopt },
             { R"({"timestamp":1700000000000})", std::nullopt },
             { R"([1])", std::nullopt },
         }) {
        // Rejected: a date that does not exist, hour 24, a missing offset, an empty fraction,
        // trailing text, a bare date, a numeric timestamp and a non-object value.
        EXPECT_EQ(event_timestamp(ordered_json::parse(event)), ms) << event;
    }
}

TEST(CollectErrorEvent, RecognisesErrorLevelsAndNames)
{
    struct Case {
        char const* event;
        bool error;
    };
    // A level of error in any case counts. So does an event name that equals error or ends in
    // _error, _failed or _failure, also in any case, with kind used only when event is absent; a
    // warn level does not outweigh Save_Failed. A plural, a prefix, camel case, a fatal level or a
    // non-object does not count.
    for (auto const& [event, error] : std::vector<Case> {
             { R"({"level":"ERROR","event":"tick"})", true },
             { R"({"level":"warn","event":"Save_Failed"})", true },
             { R"({"event":"render_error"})", true },
             { R"({"event":"error"})", true },
             { R"({"event":"sync_failure"})", true },
             { R"({"kind":"load_failed"})", true },
             { R"({"event":"errors"})", false },
             { R"({"event":"failed_once"})", false },
             { R"({"event":"renderError"})", false },
             // An "event" that is not text hides "kind".
             { R"({"event":1,"kind":"load_failed"})", false },
             { R"({"level":"fatal"})", false },
             { R"("error")", false },
         }) {
        EXPECT_EQ(is_error_event(ordered_json::parse(event)), error) << event;
    }
}

TEST(CollectOldestSource, UntimedEventsCountAsOldestAndTiesGoToTheFirst)
{
    auto source = [](std::vector<char const*> events) {
        SourceBundle out;
        for (auto const* event : events)
            out.events.push_back(ordered_json::parse(event));
        return out;
    };
    // No sources, or only empty ones, give nullopt. An empty source is skipped, the earlier ts_ms
    // wins, a tie goes to the lower index, and an event with no time beats a timed one.
    EXPECT_EQ(oldest_source_with_events({}), std::nullopt);
    EXPECT_EQ(oldest_source_with_events({ source({}), source({}) }), std::nullopt);
    EXPECT_EQ(oldest_source_with_events({ source({}), source({ R"({"ts_ms":9})" }) }), 1u);
    EXPECT_EQ(oldest_source_with_events({ source({ R"({"ts_ms":9})" }), source({ R"({"ts_ms":3})" }) }), 1u);
    EXPECT_EQ(oldest_source_with_events({ source({ R"({"ts_ms":3})" }), source({ R"({"ts_ms":3})" }) }), 0u);
    EXPECT_EQ(oldest_source_with_events({ source({ R"({"ts_ms":3})" }), source({ R"({"x":1})" }) }), 1u);
}

TEST_F(CollectTest, NoLogFilesGiveOneEmptySourceWithAWarning)
{
    auto const bundle = collect_log({ "Tessel", "1.2.3", "release", "linux" });
    // Both files are absent, yet only the missing current log draws a warning; keys keep a fixed
    // order rather than a sorted one, and settings default to an empty object.
    EXPECT_EQ(bundle.to_json().dump(),
        R"({"schema_version":1,"metadata":{"app_name":"Tessel","app_version":"1.2.3","build":"release","os":"linux","settings":{}},)"
        R"("sources":[{"name":"app","file_name":"events.jsonl","events":[],"stats":{"scanned_bytes":0,"parsed":0,"malformed":0,)"
        R"("dropped":0,"error_anchor_found":false,"rotated_read":false},"warnings":["current log missing"]}]})");
}

TEST_F(CollectTest, KeepsTheNewest500AcrossRotatedAndCurrentFiles)
{
    write_text(rotated_path(log), lines(0, 300));
    write_text(log, lines(300, 600));
    auto const bundle = collect_log();
    ASSERT_EQ(bundle.sources.size(), 1u);
    auto const& source = bundle.sources[0];
    // The rotated file supplies the older part, so the merged 600 events run from n 0 to 599 and
    // keeping the newest 500 drops 100; parsed still counts all 600.
    EXPECT_EQ(numbers(source), range(100, 600));
    EXPECT_EQ(source.stats.dropped, 100u);
    EXPECT_EQ(source.stats.parsed, 600u);
    EXPECT_TRUE(source.stats.rotated_read);
    EXPECT_FALSE(source.stats.error_anchor_found);
    EXPECT_TRUE(source.warnings.empty());
}

TEST_F(CollectTest, StartsAtTheMostRecentTimedError)
{
    // Errors in both files; the later one (the 10th-newest event) is the anchor.
    write_text(rotated_path(log), lines(0, 10) + lines(10, 11, "error") + lines(11, 20));
    write_text(log, lines(20, 30) + lines(30, 31, "error") + lines(31, 40));
    auto const bundle = collect_log();
    auto const& source = bundle.sources[0];
    // Everything before the anchor at n 30 is dropped, 30 events across both files.
    EXPECT_EQ(numbers(source), range(30, 40));
    EXPECT_TRUE(source.stats.error_anchor_found);
    EXPECT_EQ(source.stats.dropped, 30u);
}

TEST_F(CollectTest, AnchorKeepsUntimedEventsAndPrefersTheLastOfEqualTimes)
{
    write_text(log,
        R"({"n":0,"ts_ms":5})" "\n"
        R"({"n":1})" "\n" // no time: stays although it precedes the anchor
        R"({"n":2,"ts_ms":9,"event":"save_failed"})" "\n"
        R"({"n":3,"ts_ms":9,"level":"error"})" "\n"
        R"({"n":4,"ts_ms":7})" "\n" // earlier than the anchor, even though it is written after it
        R"({"n":5,"ts_ms":10})" "\n");
    auto const source = collect_log().sources[0];
    // The anchor time is 9: n 0 at 5 and n 4 at 7 fall before it and are dropped, n 2 stays
    // because its time equals the anchor's, and the untimed n 1 stays wherever it sits.
    EXPECT_EQ(numbers(source), (std::vector { 1, 2, 3, 5 }));
    EXPECT_EQ(source.stats.dropped, 2u);
    EXPECT_TRUE(source.stats.error_anchor_found);
}

TEST_F(CollectTest, UntimedErrorsAnchorOnTheLastErrorOfTheSource)
{
    write_text(log,
        R"({"n":0})" "\n"
        R"({"n":1,"event":"load_error"})" "\n"
        R"({"n":2})" "\n"
        R"({"n":3,"kind":"load_failure"})" "\n"
        R"({"n":4,"ts_ms":1})" "\n");
    auto const source = collect_log().sources[0];
    // With no timed error, the last error by position, n 3, is the anchor, and here the untimed n
    // 0 to 2 before it are dropped, unlike the timed case above.
    EXPECT_EQ(numbers(source), (std::vector { 3, 4 }));
    EXPECT_EQ(source.stats.dropped, 3u);
    EXPECT_TRUE(source.stats.error_anchor_found);
}

TEST_F(CollectTest, RedactsCollectionKeysInTheBundleOnly)
{
    std::string const line
        = R"({"event":"open","level":"info","ts_ms":1,"path":"/home/a/secret plan.md","nested":{"URL":"https://x.example/?q=1","query":{"q":"x"}},"html":"<p>","text":"hello","title":"kept","message":"m"})";
    write_text(log, line + "\n");
    BundleMetadata metadata;
    metadata.settings = { { "path", "/home/a" }, { "theme", "dark" } };
    auto const bundle = collect_log(metadata);
    auto const marker = std::string(RedactionPolicy::marker);
    auto const& event = bundle.sources[0].events.at(0);
    // None of path, URL, query, html or text is a built-in key or fragment in redact.cpp, so
    // collect() redacts with further keys of its own; matching ignores case (URL), and an object
    // value (query) is replaced whole.
    EXPECT_EQ(event["path"], marker);
    EXPECT_EQ(event["nested"]["URL"], marker);
    EXPECT_EQ(event["nested"]["query"], marker);
    EXPECT_EQ(event["html"], marker);
    EXPECT_EQ(event["text"], marker);
    EXPECT_EQ(event["message"], marker);
    EXPECT_EQ(event["title"], "kept");
    EXPECT_EQ(bundle.metadata.settings, (ordered_json { { "path", marker }, { "theme", "dark" } }));
    // Only the bundle is redacted; the log file keeps its original bytes.
    EXPECT_EQ(text_of(log), line + "\n");
}

TEST_F(CollectTest, SizeLimitDropsJustEnoughOfTheOldestEvents)
{
    // 400 events of about 2 KB: 800 KB in all, over the bundle limit but within each file's
    // read window.
    std::string const padding(1900, 'p');
    write_text(rotated_path(log), lines(0, 200, "info", padding));
    write_text(log, lines(200, 400, "info", padding));
    auto const bundle = collect_log();
    auto const& source = bundle.sources[0];
    ASSERT_FALSE(source.events.empty());
    EXPECT_LE(serialized_len(bundle), kib512);
    EXPECT_EQ(source.events.back()["n"], 399);
    int const first = source.events.front()["n"];
    EXPECT_EQ(numbers(source), range(first, 400));
    // The dropped events are exactly n 0 to first − 1, so their count equals first.
    EXPECT_EQ(source.stats.dropped, static_cast<uint64_t>(first));
    EXPECT_EQ(bundle.metadata.settings, ordered_json::object());

    // One event fewer dropped would not have fitted.
    auto bigger = bundle;
    bigger.sources[0].events.insert(bigger.sources[0].events.begin(), ordered_json::parse(lines(first - 1, first, "info", padding)));
    // The dropped count is serialized too, so it is lowered before measuring.
    bigger.sources[0].stats.dropped -= 1;
    EXPECT_GT(serialized_len(bigger), kib512);
}

TEST_F(CollectTest, SizeLimitIsExactForEveryBudget)
{
    // Small events and a sweep of budgets: any miscount of what a removal saves shows up as a
    // bundle that overflows or one that dropped an event it could have kept.
    write_text(log, lines(0, 120));
    for (uint64_t budget = 1500; budget < 1700; ++budget) {
        CollectOptions options;
        options.max_bundle_bytes = budget;
        auto const bundle = collect({ { "app", log } }, {}, options);
        auto const& source = bundle.sources[0];
        // Even the smallest budget keeps some events, and ASSERT stops at the first budget that
        // fails, with the budget printed.
        ASSERT_FALSE(source.events.empty());
        ASSERT_LE(serialized_len(bundle), budget);
        int const first = source.events.front()["n"];
        ASSERT_EQ(source.stats.dropped, static_cast<uint64_t>(first));
        auto bigger = bundle;
        bigger.sources[0].events.insert(bigger.sources[0].events.begin(), ordered_json::parse(lines(first - 1, first)));
        bigger.sources[0].stats.dropped -= 1;
        ASSERT_GT(serialized_len(bigger), budget) << budget;
    }
}

TEST_F(CollectTest, OversizedSettingsAreReplacedByNullAndWarningsCleared)
{
    write_text(log, lines(0, 3));
    BundleMetadata metadata;
    // This one value alone exceeds the limit, so all three events go, settings become null and the
    // warning caused by the directory below is cleared as well.
    metadata.settings = { { "huge", std::string(kib512, 'h') } };
    std::error_code ignored;
    fs::create_directory(rotated_path(log), ignored); // a warning to clear
    auto const bundle = collect_log(metadata);
    auto const& source = bundle.sources[0];
    EXPECT_TRUE(source.events.empty());
    EXPECT_EQ(source.stats.dropped, 3u);
    EXPECT_TRUE(bundle.metadata.settings.is_null());
    EXPECT_TRUE(source.warnings.empty());
}

TEST_F(CollectTest, UnreadableFilesBecomeWarnings)
{
    fs::create_directory(rotated_path(log));
    write_text(log, lines(0, 2));
    auto bundle = collect_log();
    // A rotated path that is a directory gives a warning naming the error kind while the current
    // log is still read; warnings list the rotated file before the current one.
    EXPECT_EQ(bundle.sources[0].warnings, std::vector<std::string> { "rotated log unreadable: is_a_directory" });
    EXPECT_FALSE(bundle.sources[0].stats.rotated_read);
    EXPECT_EQ(numbers(bundle.sources[0]), range(0, 2));

    fs::remove(log);
    fs::create_directory(log);
    bundle = collect_log();
    EXPECT_EQ(bundle.sources[0].warnings,
        (std::vector<std::string> { "rotated log unreadable: is_a_directory", "current log unreadable: is_a_directory" }));
}

}
}
