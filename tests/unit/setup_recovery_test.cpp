/*
 * Tests the setup recovery store. save checks every listed path against a PathBroker and writes
 * the snapshot into a private folder. load validates the snapshot and re-grants the files that
 * still exist to the broker it is given. clear removes the snapshot and any leftover siblings. The
 * fixture makes a fresh folder under /tmp for each test, with documents in docs and the store
 * folder at tmp/Tessel below it. Further tests pin down validate_snapshot's messages, the size
 * limit, refusal of symbolic links, foreign owners and non-directory folders, and the default
 * location.
 */
#include "setup/setup_recovery.h"

#include <fstream>
#include <sstream>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "access/path_broker.h"

using namespace tessel;
namespace recovery = tessel::setup_recovery;
namespace fs = std::filesystem;

namespace {

// A snapshot as the front end writes it: more members than the backend reads.
std::string snapshot_of(std::vector<std::string> const& paths, int version = 1)
{
    // ordered_json keeps insertion order, so dump(2) gives predictable text and the round-trip
    // tests can compare bytes exactly.
    nlohmann::ordered_json documents = nlohmann::ordered_json::array();
    for (auto const& path : paths)
        documents.push_back({ { "document", { { "path", path }, { "name", "x" } } }, { "content", "unsaved é" } });
    return nlohmann::ordered_json { { "version", version }, { "activeIndex", 0 }, { "documents", documents } }.dump(2);
}

std::string read_text(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Turns success into a fixed marker, so an unexpected success shows as a mismatched message
// instead of a call to error() on a success value.
std::string error_of(auto const& result)
{
    return result ? std::string("(no error)") : result.error().message;
}

class SetupRecovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X's in place and creates the folder with owner-only access;
        // canonical resolves any symbolic link in the path, so later path comparisons match.
        char pattern[] = "/tmp/tessel-recovery-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = fs::canonical(pattern);
        // The store folder is deliberately not created here, so save and load are also exercised
        // against an absent folder.
        folder_ = root_ / "tmp" / "Tessel";
        fs::create_directories(root_ / "docs");
    }
    // Removing root_ takes the store folder and the documents with it.
    void TearDown() override { fs::remove_all(root_); }

    fs::path file(std::string const& name)
    {
        auto const path = root_ / "docs" / name;
        std::ofstream(path) << "saved text";
        return path;
    }

    // A failed grant is reported here, so a broken setup is not mistaken for a refusal by save.
    fs::path granted(std::string const& name)
    {
        auto const path = file(name);
        EXPECT_TRUE(broker_.grant_existing_file_path(path));
        return path;
    }

    fs::path snapshot() const { return recovery::snapshot_path(folder_); }
    // Builds names next to the snapshot, such as its .new and .old siblings, which a finished save
    // or clear must leave absent.
    fs::path sibling(char const* suffix) const { return fs::path(snapshot().string() + suffix); }

    fs::path root_;
    fs::path folder_;
    PathBroker broker_;
};

}

TEST_F(SetupRecovery, SaveLoadClearRoundTrip)
{
    auto const a = granted("a.md");
    auto const b = granted("b.txt");
    auto const text = snapshot_of({ a.string(), "untitled:1", b.string() });

    auto const saved = recovery::save(broker_, text, folder_);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(read_text(snapshot()), text);
    EXPECT_FALSE(fs::exists(sibling(".new")));
    EXPECT_FALSE(fs::exists(sibling(".old")));

    // A new process: nothing granted until the snapshot is loaded.
    PathBroker fresh;
    auto const loaded = recovery::load(fresh, folder_);
    ASSERT_TRUE(loaded) << loaded.error();
    ASSERT_TRUE(loaded->has_value());
    // The text comes back byte for byte, and loading granted both real files to the fresh broker.
    EXPECT_EQ(**loaded, text);
    EXPECT_TRUE(fresh.require_existing_file(a));
    EXPECT_TRUE(fresh.require_existing_file(b));

    ASSERT_TRUE(recovery::clear(folder_));
    EXPECT_FALSE(fs::exists(snapshot()));
    // After clear, load succeeds with an empty optional rather than an error.
    auto const after = recovery::load(fresh, folder_);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->has_value());
}

TEST_F(SetupRecovery, SnapshotIsPrivateToTheUser)
{
    ASSERT_TRUE(recovery::save(broker_, snapshot_of({ "untitled:1" }), folder_));
    // owner_all is 0700 and the snapshot gets 0600.
    EXPECT_EQ(fs::status(folder_).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(snapshot()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A folder left readable by others (an older run, a different umask) is tightened.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    ASSERT_TRUE(recovery::save(broker_, snapshot_of({ "untitled:2" }), folder_));
    EXPECT_EQ(fs::status(folder_).permissions(), fs::perms::owner_all);
}

TEST_F(SetupRecovery, SavingTwiceKeepsOnlyTheSecond)
{
    auto const first = snapshot_of({ "untitled:1" });
    auto const second = snapshot_of({ "untitled:2", granted("c.md").string() });
    ASSERT_TRUE(recovery::save(broker_, first, folder_));
    ASSERT_TRUE(recovery::save(broker_, second, folder_));
    // The second save replaces the first text entirely and leaves no temporary siblings.
    EXPECT_EQ(read_text(snapshot()), second);
    EXPECT_FALSE(fs::exists(sibling(".new")));
    EXPECT_FALSE(fs::exists(sibling(".old")));
}

TEST_F(SetupRecovery, ValidationMessages)
{
    struct Case {
        std::string text;
        std::string message;  // the whole message, or the prefix when `prefix_only`
        bool prefix_only = false;
    };
    // Every shape error shares this prefix; the unsupported-version message does not carry it.
    std::string const invalid = "invalid setup recovery: ";
    // Malformed JSON is matched only by prefix because the parser's wording depends on the input.
    // Version 1.5 is a number but still unsupported, while 1.0 is accepted in the next test, so
    // the version check compares the numeric value.
    Case const cases[] = {
        { "{\"version\": 1, \"documents\": [", invalid, true },
        { "not json", invalid, true },
        { "[]", invalid + "expected an object at the top level" },
        { R"({"documents": []})", invalid + "missing field `version`" },
        { R"({"version": "1", "documents": []})", invalid + "`version` must be a number" },
        { R"({"version": 1})", invalid + "missing field `documents`" },
        { R"({"version": 1, "documents": {}})", invalid + "`documents` must be an array" },
        { R"({"version": 1, "documents": [{"path": "/a"}]})", invalid + "missing field `document` in documents[0]" },
        { R"({"version": 1, "documents": [{"document": {"path": "untitled:1"}}, {"document": {"path": 7}}]})",
            invalid + "documents[1].document.path must be a string" },
        { R"({"version": 2, "documents": []})", "unsupported setup recovery version" },
        { R"({"version": 0, "documents": []})", "unsupported setup recovery version" },
        { R"({"version": 1.5, "documents": []})", "unsupported setup recovery version" },
        // The shape is checked before the version.
        { R"({"version": 2, "documents": [{}]})", invalid + "missing field `document` in documents[0]" },
    };
    for (auto const& c : cases) {
        auto const result = recovery::validate_snapshot(c.text);
        ASSERT_FALSE(result) << c.text;
        if (c.prefix_only) {
            EXPECT_TRUE(result.error().message.starts_with(c.message)) << result.error();
            // The parser's description follows, without the library's internal tag.
            EXPECT_GT(result.error().message.size(), c.message.size());
            EXPECT_EQ(result.error().message.find("[json.exception"), std::string::npos) << result.error();
        } else {
            EXPECT_EQ(result.error().message, c.message) << c.text;
        }
    }
}

TEST_F(SetupRecovery, ValidSnapshotGivesItsPathsInOrder)
{
    // Extra members at both levels are ignored, version 1.0 counts as 1, and the paths come back
    // in document order.
    auto const paths = recovery::validate_snapshot(
        R"({"version": 1.0, "extra": true, "documents": [{"document": {"path": "/b", "x": 1}}, {"document": {"path": "untitled:3"}}]})");
    ASSERT_TRUE(paths) << paths.error();
    EXPECT_EQ(*paths, (std::vector<std::string> { "/b", "untitled:3" }));
}

TEST_F(SetupRecovery, OversizedTextIsRefusedBeforeParsing)
{
    // Untouched anonymous pages cost no memory; only the length is looked at.
    auto const size = recovery::max_snapshot_bytes + 1;
    // The string_view passes the mapping without copying it, so this test passes only if
    // validate_snapshot checks the length before touching the bytes.
    void* pages = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    auto const result = recovery::validate_snapshot(std::string_view(static_cast<char const*>(pages), size));
    ::munmap(pages, size);
    EXPECT_EQ(error_of(result), "setup recovery is too large");

    // A stored file over the limit is refused by its size, without being read.
    ASSERT_TRUE(recovery::save(broker_, snapshot_of({}), folder_));
    // truncate grows the saved file past the limit with trailing zero bytes. Those bytes would
    // fail parsing with a different message, so the exact message proves that the size check came
    // first.
    ASSERT_EQ(::truncate(snapshot().c_str(), static_cast<off_t>(size)), 0);
    EXPECT_EQ(error_of(recovery::load(broker_, folder_)), "setup recovery is too large");
}

TEST_F(SetupRecovery, SaveRefusesFilesNotOpenedAndKeepsThePreviousSnapshot)
{
    auto const previous = snapshot_of({ "untitled:1" });
    ASSERT_TRUE(recovery::save(broker_, previous, folder_));

    // Created on disk but never granted, so save must refuse it.
    auto const never_opened = file("secret.md");
    EXPECT_EQ(error_of(recovery::save(broker_, snapshot_of({ never_opened.string() }), folder_)),
        "setup recovery path is not authorized");

    // The wording of a missing-file error comes from the system, so only its "No such file" part
    // is checked.
    auto const missing = error_of(recovery::save(broker_, snapshot_of({ (root_ / "docs" / "gone.md").string() }), folder_));
    EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;

    // A directory path fails with its own message. After all three refusals, the earlier snapshot
    // is still on disk unchanged.
    EXPECT_EQ(error_of(recovery::save(broker_, snapshot_of({ (root_ / "docs").string() }), folder_)), "path is not a file");
    EXPECT_EQ(read_text(snapshot()), previous);
}

TEST_F(SetupRecovery, FailedSaveKeepsThePreviousSnapshotLoadable)
{
    // Something in the way: the new file cannot be created. A directory with content cannot be
    // removed as a leftover, which holds for root too. (The new text replaces the previous one in
    // a single rename, so there is no later step to block.)
    for (char const* blocked : { ".new" }) {
        SCOPED_TRACE(blocked);
        auto const previous = snapshot_of({ "untitled:previous", granted("p.md").string() });
        ASSERT_TRUE(recovery::save(broker_, previous, folder_));
        // A non-empty directory at the .new name cannot be cleared away as a leftover, so save
        // fails before it can replace anything.
        fs::create_directories(sibling(blocked) / "inside");

        auto const failed = recovery::save(broker_, snapshot_of({ "untitled:next" }), folder_);
        EXPECT_FALSE(failed);

        PathBroker fresh;
        auto const loaded = recovery::load(fresh, folder_);
        ASSERT_TRUE(loaded) << loaded.error();
        ASSERT_TRUE(loaded->has_value());
        EXPECT_EQ(**loaded, previous);

        // The blocking directory is removed before clear, so clear's success is checked against a
        // normal folder.
        fs::remove_all(sibling(blocked));
        auto const cleared = recovery::clear(folder_);
        ASSERT_TRUE(cleared) << cleared.error();
    }
}

TEST_F(SetupRecovery, NoSnapshotLoadsAsNull)
{
    // Neither the folder nor the file exists; then only the file is missing.
    for (int round = 0; round < 2; ++round) {
        // Both rounds must succeed with an empty optional. The folder is created after the first
        // round, so the second round sees an existing but empty folder.
        auto const loaded = recovery::load(broker_, folder_);
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_FALSE(loaded->has_value());
        fs::create_directories(folder_);
    }
}

TEST_F(SetupRecovery, InvalidStoredSnapshotIsRefusedAndKept)
{
    fs::create_directories(folder_);
    struct Case {
        std::string bytes;
        std::string message;
    };
    // Each file is written directly, bypassing save. Load must refuse it with the given message
    // and leave the stored bytes untouched.
    Case const cases[] = {
        { snapshot_of({}, 2), "unsupported setup recovery version" },
        { std::string("{\"version\": 1, \"documents\": [], \"x\": \"\xff\"}"), "stream did not contain valid UTF-8" },
    };
    for (auto const& c : cases) {
        std::ofstream(snapshot(), std::ios::binary) << c.bytes;
        EXPECT_EQ(error_of(recovery::load(broker_, folder_)), c.message);
        EXPECT_EQ(read_text(snapshot()), c.bytes);
    }
}

TEST_F(SetupRecovery, LoadGrantsFilesThatStillExistAndSkipsTheRest)
{
    auto const kept = granted("kept.md");
    auto const vanished = granted("vanished.md");
    auto const text = snapshot_of({ "untitled:1", vanished.string(), kept.string() });
    ASSERT_TRUE(recovery::save(broker_, text, folder_));
    // vanished was granted so that save accepted it, and it is deleted only before the load.
    fs::remove(vanished);

    PathBroker fresh;
    auto const loaded = recovery::load(fresh, folder_);
    ASSERT_TRUE(loaded) << loaded.error();
    // The stored text comes back unchanged even though one listed file is gone; only the grant for
    // that file is skipped.
    EXPECT_EQ(loaded->value_or(""), text);
    EXPECT_TRUE(fresh.is_granted_normalized(kept));
    EXPECT_FALSE(fresh.is_granted_normalized(vanished));
}

TEST_F(SetupRecovery, ClearingTwiceSucceedsAndRemovesLeftovers)
{
    ASSERT_TRUE(recovery::save(broker_, snapshot_of({}), folder_));
    // Leftover .new and .old files, as an interrupted save might leave them. clear removes them
    // too, and a second clear on the emptied folder still succeeds.
    std::ofstream(sibling(".new")) << "partial";
    std::ofstream(sibling(".old")) << "backup";
    EXPECT_TRUE(recovery::clear(folder_));
    EXPECT_TRUE(recovery::clear(folder_));
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(SetupRecovery, FolderThatIsASymbolicLinkIsRefused)
{
    // Another user could plant the link in a shared temporary folder to collect the drafts.
    auto const elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(folder_.parent_path());
    // The store folder itself is the link, and the real snapshot sits in elsewhere.
    fs::create_symlink(elsewhere, folder_);
    std::ofstream(elsewhere / std::string(recovery::file_name)) << snapshot_of({});

    auto const loaded = error_of(recovery::load(broker_, folder_));
    EXPECT_NE(loaded.find("is a symbolic link"), std::string::npos) << loaded;
    EXPECT_NE(error_of(recovery::save(broker_, snapshot_of({ "untitled:1" }), folder_)).find("symbolic link"), std::string::npos);
    EXPECT_NE(error_of(recovery::clear(folder_)).find("symbolic link"), std::string::npos);
    // None of the three calls changed or added anything behind the link.
    EXPECT_EQ(read_text(elsewhere / std::string(recovery::file_name)), snapshot_of({}));
    EXPECT_FALSE(fs::exists(elsewhere / (std::string(recovery::file_name) + ".new")));
}

TEST_F(SetupRecovery, FolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    ASSERT_TRUE(recovery::save(broker_, snapshot_of({}), folder_));
    // Giving the folder to a different uid makes load report the foreign owner and makes save
    // fail.
    ASSERT_EQ(::chown(folder_.c_str(), 65534, 65534), 0);

    auto const loaded = error_of(recovery::load(broker_, folder_));
    EXPECT_NE(loaded.find("owned by another user"), std::string::npos) << loaded;
    EXPECT_FALSE(recovery::save(broker_, snapshot_of({}), folder_));
}

TEST_F(SetupRecovery, FolderThatIsAFileIsRefused)
{
    fs::create_directories(folder_.parent_path());
    // A regular file where the folder should be makes save fail.
    std::ofstream(folder_) << "x";
    EXPECT_NE(error_of(recovery::save(broker_, snapshot_of({}), folder_)).find("is not a directory"), std::string::npos);
}

TEST_F(SetupRecovery, DefaultFolderIsTesselInTheTemporaryFolder)
{
    EXPECT_EQ(recovery::default_folder().filename(), "Tessel");
    EXPECT_TRUE(recovery::default_folder().is_absolute());
    // snapshot_path only appends the fixed file name and does not need the folder to exist.
    EXPECT_EQ(recovery::snapshot_path("/x/Tessel"), fs::path("/x/Tessel/setup-recovery-v1.json"));
}
