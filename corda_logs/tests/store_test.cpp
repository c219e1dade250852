/*
 * Tests JsonlStore, which appends each EventRecord as one compact JSON line and creates missing
 * folders. Before writing, it moves the file to rotated_path once the size reaches the threshold,
 * keeping a single older generation. Failures come back as the system error text, and
 * append_best_effort turns a failure into one stderr line. Each test works in a fresh mkdtemp
 * folder that TearDown deletes. Also covered are remove_if_present and the naming done by
 * rotated_path.
 */
#include "corda_logs/store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace corda_logs {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class JsonlStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "corda-store-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so pattern names the created folder
        // afterwards. A null return fails the test before dir is set.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The log lies inside a logs folder that does not exist yet, so the first append must
        // create it.
        log = dir / "logs" / "events.jsonl";
    }

    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps TearDown from throwing when removal fails.
        fs::remove_all(dir, ignored);
    }

    static std::vector<std::string> lines_of(fs::path const& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static std::string text_of(fs::path const& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    static void write_text(fs::path const& path, std::string const& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // A sparse file of exactly `size` bytes, so the real threshold costs no disk space.
    static void make_file_of_size(fs::path const& path, off_t size)
    {
        write_text(path, "");
        ASSERT_EQ(::truncate(path.c_str(), size), 0);
    }

    static EventRecord sample(std::string event = "sample")
    {
        // A fixed ts_ms of 42 and a single detail field make each written line's exact text
        // predictable.
        return EventRecord::make(42, Level::Info, std::move(event)).with_field("detail", "d");
    }

    fs::path dir;
    fs::path log;
};

TEST_F(JsonlStoreTest, AppendsOneCompactLinePerRecordCreatingFolders)
{
    JsonlStore store(log);
    ASSERT_TRUE(store.append(sample("first")).has_value());
    ASSERT_TRUE(store.append(sample("second")).has_value());
    EXPECT_EQ(text_of(log),
        "{\"detail\":\"d\",\"event\":\"first\",\"level\":\"info\",\"schema_version\":1,\"ts_ms\":42}\n"
        "{\"detail\":\"d\",\"event\":\"second\",\"level\":\"info\",\"schema_version\":1,\"ts_ms\":42}\n");
}

TEST_F(JsonlStoreTest, FileAndFoldersTakeTheUmaskedDefaultModes)
{
    // umask is process-wide, so it is changed only around the append and restored before the
    // assertions. With 022, the usual 0666 file and 0777 folder modes come out as 0644 and 0755.
    mode_t const previous = ::umask(022);
    auto const appended = JsonlStore(log).append(sample());
    ::umask(previous);
    ASSERT_TRUE(appended.has_value()) << appended.error();
    struct stat info {};
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(log.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST_F(JsonlStoreTest, InvalidUtf8InAFieldStillYieldsAJsonLine)
{
    ASSERT_TRUE(JsonlStore(log).append(sample().with_field("path", "/tmp/\xff.md")).has_value());
    auto const lines = lines_of(log);
    ASSERT_EQ(lines.size(), 1u);
    // The invalid 0xFF byte is replaced by the three bytes expected here instead of making the
    // dump fail, so the line still parses.
    EXPECT_EQ(json::parse(lines[0])["path"], "/tmp/\xef\xbf\xbd.md");
}

TEST_F(JsonlStoreTest, RotatesOnlyOnceTheRealThresholdIsReached)
{
    struct Case {
        off_t size;
        bool rotates;
    };
    // The threshold is inclusive. At 4194303 bytes the line is simply appended, while at 4194304
    // or more the old file first replaces the older generation, whose size then equals size.
    for (auto const& [size, rotates] : std::vector<Case> { { 4194303, false }, { 4194304, true }, { 5000000, true } }) {
        SCOPED_TRACE(size);
        make_file_of_size(log, size);
        write_text(rotated_path(log), "older generation\n");

        JsonlStore store(log);
        EXPECT_EQ(store.max_bytes(), 4194304u);
        ASSERT_TRUE(store.append(sample("after")).has_value());

        if (rotates) {
            EXPECT_EQ(fs::file_size(rotated_path(log)), static_cast<uintmax_t>(size));
            auto const lines = lines_of(log);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(json::parse(lines[0])["event"], "after");
        } else {
            EXPECT_EQ(text_of(rotated_path(log)), "older generation\n");
            EXPECT_GT(fs::file_size(log), static_cast<uintmax_t>(size));
        }
        // Both files are removed so the next case starts only from what it creates.
        fs::remove(log);
        fs::remove(rotated_path(log));
    }
}

TEST_F(JsonlStoreTest, KeepsOneRotatedGeneration)
{
    // The second argument is the threshold in bytes.
    JsonlStore store(log, 1);
    for (auto const* event : { "a", "b", "c" })
        ASSERT_TRUE(store.append(sample(event)).has_value());
    // With a threshold of one byte, every append after the first rotates.
    EXPECT_EQ(json::parse(lines_of(log).at(0))["event"], "c");
    EXPECT_EQ(json::parse(lines_of(rotated_path(log)).at(0))["event"], "b");
    // Only the live file and one rotated file remain: "a" is dropped rather than kept as a further
    // generation.
    EXPECT_EQ(std::distance(fs::directory_iterator(log.parent_path()), fs::directory_iterator {}), 2);
}

TEST_F(JsonlStoreTest, ZeroThresholdNeverRotates)
{
    // This file is ten times the default threshold, yet with a threshold of 0 it still only grows.
    make_file_of_size(log, 10 * 4194304);
    ASSERT_TRUE(JsonlStore(log, 0).append(sample()).has_value());
    EXPECT_FALSE(fs::exists(rotated_path(log)));
    EXPECT_GT(fs::file_size(log), 10u * 4194304u);
}

TEST_F(JsonlStoreTest, FailedRotationWritesNothing)
{
    write_text(log, "full\n");
    // A non-empty folder where the rotated file belongs cannot be deleted as a file.
    write_text(rotated_path(log) / "blocker", "x");
    // Rotation runs before the write, and when it fails the append returns the error and leaves
    // the log text as it was.
    auto const appended = JsonlStore(log, 1).append(sample());
    ASSERT_FALSE(appended.has_value());
    // The error is the system message followed by "(os error N)".
    EXPECT_EQ(appended.error(), "Is a directory (os error 21)");
    EXPECT_EQ(text_of(log), "full\n");
}

TEST_F(JsonlStoreTest, UnwritableLocationIsReportedAsTheSystemError)
{
    // A regular file where a folder is needed fails even for root.
    write_text(dir / "logs", "not a folder");
    JsonlStore store(log);
    auto const appended = store.append(sample());
    ASSERT_FALSE(appended.has_value());
    EXPECT_EQ(appended.error(), "Not a directory (os error 20)");

    testing::internal::CaptureStderr();
    // append_best_effort returns nothing. On failure it prints the path, the error text and the
    // event name on one "[corda-logs]" line.
    store.append_best_effort(sample("app_started"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "[corda-logs] append to " + log.string() + " failed (Not a directory (os error 20)); event=app_started\n");
}

TEST_F(JsonlStoreTest, BestEffortAppendIsSilentOnSuccess)
{
    testing::internal::CaptureStderr();
    JsonlStore(log).append_best_effort(sample());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(lines_of(log).size(), 1u);
}

TEST_F(JsonlStoreTest, ConcurrentAppendersNeverSplitLines)
{
    // Separate stores, as separate operations of the application use, plus one shared store;
    // large records make a split write likely to show if lines were written in pieces.
    constexpr int threads = 8;
    constexpr int per_thread = 100;
    std::string const padding(16384, 'p');
    // Threshold 0 turns rotation off, so all 800 lines stay in one file to be counted.
    JsonlStore shared(log, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            JsonlStore own(log, 0);
            // Even-numbered threads use their own store and odd-numbered ones share one. This
            // mixes appends through one store with appends through separate stores on the same
            // file.
            JsonlStore& store = t % 2 == 0 ? own : shared;
            for (int i = 0; i < per_thread; ++i) {
                auto record = sample("worker").with_field("t", t).with_field("i", i).with_field("pad", padding);
                EXPECT_TRUE(store.append(record).has_value());
            }
        });
    }
    for (auto& worker : workers)
        worker.join();

    auto const text = text_of(log);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    auto const lines = lines_of(log);
    ASSERT_EQ(lines.size(), static_cast<size_t>(threads * per_thread));
    std::vector<int> counts(threads, 0);
    for (auto const& line : lines) {
        // The non-throwing parse turns a torn or interleaved line into a discarded value, which
        // the next assertion reports with a short excerpt.
        auto const object = json::parse(line, nullptr, false);
        ASSERT_FALSE(object.is_discarded()) << line.substr(0, 80);
        // at() throws if a line carries a t outside 0 to 7.
        ++counts.at(object["t"].get<int>());
    }
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(counts[t], per_thread) << t;
}

TEST_F(JsonlStoreTest, RemoveIfPresent)
{
    // A missing file, or a missing folder along its path, counts as success.
    EXPECT_TRUE(remove_if_present(dir / "missing.jsonl").has_value());
    EXPECT_TRUE(remove_if_present(dir / "no" / "such" / "folder.jsonl").has_value());

    write_text(log, "x\n");
    EXPECT_TRUE(remove_if_present(log).has_value());
    EXPECT_FALSE(fs::exists(log));

    // A folder is not removed, and the call returns the system error instead.
    auto const folder = remove_if_present(log.parent_path());
    ASSERT_FALSE(folder.has_value());
    EXPECT_EQ(folder.error(), "Is a directory (os error 21)");
}

TEST(RotatedPath, AppendsDotOneToTheFileName)
{
    struct Case {
        fs::path path;
        fs::path rotated;
    };
    // A trailing slash is dropped before ".1" is added. A path with no file name, such as "/", an
    // empty path or one ending in "..", gets "events.jsonl.1" added as a child.
    for (auto const& [path, rotated] : std::vector<Case> {
             { "/data/logs/events.jsonl", "/data/logs/events.jsonl.1" },
             { "events.jsonl", "events.jsonl.1" },
             { "logs/trail.log", "logs/trail.log.1" },
             { "logs/events.jsonl/", "logs/events.jsonl.1" },
             { "/", "/events.jsonl.1" },
             { "", "events.jsonl.1" },
             { "logs/..", "logs/../events.jsonl.1" },
         }) {
        EXPECT_EQ(rotated_path(path), rotated) << path;
    }
}

}
}
