/*
 * Checks how command-line arguments and operating-system open requests become document paths:
 * command_line_paths and setup_restore_requested read an argv, while route_open_paths and
 * initial_open_paths move paths through a PendingOpenPaths queue and a PathBroker. Until the front
 * end first calls initial_open_paths, routed paths wait in the queue; afterwards they go straight
 * to the emit callback, and in both cases only existing files are answered and granted.
 */
#include "commands/dialogs.h"
#include "setup/setup_restore_flag.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

using namespace tessel;
using namespace tessel::commands;

namespace {

// Builds a C-style argv from owned strings; pointers_ points into storage_'s buffers, so storage_
// must not change after construction, and the trailing nullptr follows the argv convention without
// being counted by argc.
class Arguments {
public:
    Arguments(std::vector<std::string> items)
        : storage_(std::move(items))
    {
        for (auto& item : storage_)
            pointers_.push_back(item.data());
        pointers_.push_back(nullptr);
    }
    int argc() const { return int(storage_.size()); }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
};

class OpenRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessel-dialogs-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // The canonical root makes the test's paths match the normalised paths the broker and the
        // routing functions answer.
        root_ = std::filesystem::canonical(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string file(std::string const& name)
    {
        auto const path = root_ / name;
        std::ofstream(path) << "x";
        return path.string();
    }

    std::filesystem::path root_;
    PathBroker broker_;
    std::vector<std::string> events_;
    std::function<void(std::string const&)> emit_ = [this](std::string const& path) { events_.push_back(path); };
};

}

TEST(CommandLinePaths, KeepsOnlyNonOptionArgumentsAfterTheProgram)
{
    Arguments args({ "/usr/bin/tessel", "-", "a.md", "--x", "-psn_0_123", "dir/b.txt", "" });
    // Every argument after the program that starts with "-" is dropped, a lone "-" included, while
    // an empty argument is kept.
    EXPECT_EQ(command_line_paths(args.argc(), args.argv()), (std::vector<std::string> { "a.md", "dir/b.txt", "" }));

    Arguments lossy({ "tessel", "caf\xFF.md" });
    // A byte that is not valid UTF-8 comes back replaced, so the paths are returned as lossy text.
    EXPECT_EQ(command_line_paths(lossy.argc(), lossy.argv()), (std::vector<std::string> { "caf\xEF\xBF\xBD.md" }));
}

TEST(SetupRestoreFlag, ExactArgumentAnywhere)
{
    struct Case {
        std::vector<std::string> args;
        bool expected;
    };
    std::vector<Case> const cases {
        { { "tessel", "--restore-setup" }, true },
        { { "tessel", "a.md", "--restore-setup", "b.md" }, true },
        { { "--restore-setup" }, true },
        { { "tessel", "--restore-setup=1" }, false },
        { { "tessel", "--RESTORE-SETUP" }, false },
        { { "tessel", "--prepare-setup" }, false },
        { { "tessel" }, false },
    };
    for (auto const& c : cases) {
        Arguments args(c.args);
        // Only an exact, case-sensitive match counts, even in the program's own position; the last
        // argument labels a failing case.
        EXPECT_EQ(setup_restore_requested(args.argc(), args.argv()), c.expected) << c.args.back();
    }
}

TEST_F(OpenRouting, QueuedPathsAreAnsweredOnceInOrder)
{
    auto const a = file("a.md");
    auto const b = file("b.txt");
    std::filesystem::create_symlink(root_ / "a.md", root_ / "link.md");
    PendingOpenPaths pending({ b, (root_ / "missing.md").string(), root_.string() });

    // An operating-system request before the front end listens joins the queue, not an event.
    route_open_paths(pending, broker_, { (root_ / "." / "link.md").string() }, emit_);
    EXPECT_TRUE(events_.empty());
    EXPECT_FALSE(broker_.is_granted_normalized(a));

    // The queue holds b, a missing file, the folder and the link; only existing files survive, the
    // link resolves to a, and order is kept, giving b then a.
    auto const first = initial_open_paths(pending, broker_);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, (std::vector<std::string> { b, a }));
    EXPECT_TRUE(broker_.is_granted_normalized(a));
    EXPECT_FALSE(broker_.is_granted_normalized(root_));

    // A second request finds the queue drained, so each queued path is answered once.
    auto const second = initial_open_paths(pending, broker_);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->empty());
    EXPECT_TRUE(events_.empty());
}

TEST_F(OpenRouting, AfterTheFrontEndListensPathsBecomeEvents)
{
    PendingOpenPaths pending;
    // This first call marks the front end as listening, so later routing emits events instead of
    // queueing.
    ASSERT_TRUE(initial_open_paths(pending, broker_)->empty());

    auto const a = file("a.md");
    auto const b = file("b.pdf");
    route_open_paths(pending, broker_, { a, (root_ / "gone.md").string(), root_.string(), b }, emit_);
    EXPECT_EQ(events_, (std::vector<std::string> { a, b }));
    EXPECT_TRUE(broker_.is_granted_normalized(b));

    // Nothing was queued behind the events.
    EXPECT_TRUE(initial_open_paths(pending, broker_)->empty());
}
