// The hand-off commands over a stand-in for the desktop: which links are allowed, which files
// are authorised, what reaches the desktop and how its outcome is answered.
#include "commands/system.h"

#include <fstream>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "commands/dispatch.h"
#include "memory_state.h"

using namespace tessel;
using namespace tessel::commands;

namespace {

// Records what it was asked to open or reveal and answers as the test says: at once, or only
// when the test finishes the hand-off.
class FakeDesktop final : public shell::Desktop {
public:
    // Every target passed to open, in call order; tests compare it with the exact strings the
    // commands should hand over.
    std::vector<std::string> opened;
    std::vector<std::string> revealed;
    // What every open reports; left default-constructed it is a success, and a test assigns an
    // unexpected error to make opening fail.
    Result<void> open_outcome;
    // What reveal reports back: false says no file manager showed the file, which sends the reveal
    // command on to opening the folder.
    bool file_manager = true;
    // When false, each answer is queued in pending instead of given, so a test can run it later by
    // hand.
    bool answer_at_once = true;
    std::vector<std::function<void()>> pending;

    void open(std::string target, Opened done) override
    {
        opened.push_back(target);
        finish([this, done = std::move(done)] { done(open_outcome); });
    }
    void reveal(std::filesystem::path file, std::function<void(bool)> done) override
    {
        revealed.push_back(file.native());
        finish([this, done = std::move(done)] { done(file_manager); });
    }
    std::vector<std::string> font_families() override { return {}; }

private:
    // Both open and reveal record their argument before this runs, so the record is there even
    // while the answer waits.
    void finish(std::function<void()> job)
    {
        if (answer_at_once)
            job();
        else
            pending.push_back(std::move(job));
    }
};

// The outcome of one hand-off, once it arrived.
struct Outcome {
    std::optional<Result<void>> result;
    // The returned callback keeps a pointer to this Outcome, so the Outcome must outlive any
    // hand-off still pending.
    HandedOff receiver()
    {
        return [this](Result<void> given) { result = std::move(given); };
    }
};

class SystemCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/tessel-system-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // Canonical so that expected paths such as image.string() match the resolved path a
        // command hands to the desktop.
        root_ = std::filesystem::canonical(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path file(std::string const& name)
    {
        auto const path = root_ / name;
        // One byte is enough: the commands only need the file to exist.
        std::ofstream(path) << "x";
        return path;
    }

    std::filesystem::path root_;
    // Starts with no grants; each test grants the files it means to allow.
    PathBroker broker_;
    FakeDesktop desktop_;
};

struct LinkCase {
    std::string url;
    // Empty when the link must be refused; otherwise the exact text the desktop must receive.
    std::optional<std::string> opened;
};

class ExternalLinks : public SystemCommands, public ::testing::WithParamInterface<LinkCase> { };

}

TEST_P(ExternalLinks, OpensOnlyWebAndMailLinksTrimmedWithTheirCase)
{
    auto const& c = GetParam();
    Outcome outcome;
    open_external(desktop_, c.url, outcome.receiver());
    ASSERT_TRUE(outcome.result);
    if (c.opened) {
        ASSERT_TRUE(outcome.result->has_value()) << outcome.result->error().message;
        EXPECT_EQ(desktop_.opened, (std::vector<std::string> { *c.opened }));
    } else {
        ASSERT_FALSE(outcome.result->has_value());
        EXPECT_EQ(outcome.result->error().kind, ErrorKind::Other);
        EXPECT_EQ(outcome.result->error().message, "blocked: only http(s)/mailto links open externally");
        EXPECT_TRUE(desktop_.opened.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, ExternalLinks,
    ::testing::Values(
        LinkCase { "  HTTPS://Example.COM/Path?q=A  ", "HTTPS://Example.COM/Path?q=A" },
        LinkCase { "\thttp://example.com\n", "http://example.com" },
        LinkCase { "http://", "http://" },
        LinkCase { "mailto:someone@example.com", "mailto:someone@example.com" },
        LinkCase { "MailTo:Someone@Example.com", "MailTo:Someone@Example.com" },
        LinkCase { "https://example.com/a b", "https://example.com/a b" },
        // White space is Unicode's: no-break, ideographic and line-separator spaces are trimmed too.
        LinkCase { "\u00A0https://example.com/\u3000", "https://example.com/" },
        LinkCase { "\u2003\u0085mailto:a@example.com\u2028\u202F", "mailto:a@example.com" },
        LinkCase { "\u00A0ftp://example.com", std::nullopt },
        LinkCase { "https:/", std::nullopt },
        LinkCase { "http:", std::nullopt },
        LinkCase { "ftp://example.com/file", std::nullopt },
        LinkCase { "file:///etc/passwd", std::nullopt },
        LinkCase { "javascript:alert(1)", std::nullopt },
        LinkCase { "docs/readme.md", std::nullopt },
        LinkCase { "//example.com", std::nullopt },
        LinkCase { "x http://example.com", std::nullopt },
        LinkCase { "   ", std::nullopt },
        LinkCase { "", std::nullopt }));

TEST_F(SystemCommands, AnOpenerFailureIsAnsweredAsOtherWithItsText)
{
    // The opener's error must reach the caller with its kind and text untouched.
    desktop_.open_outcome = std::unexpected(make_error(ErrorKind::Other, "xdg-open exited with status 3: no application handles this link"));
    Outcome outcome;
    open_external(desktop_, "https://example.com", outcome.receiver());
    ASSERT_TRUE(outcome.result && !outcome.result->has_value());
    EXPECT_EQ(outcome.result->error().kind, ErrorKind::Other);
    EXPECT_EQ(outcome.result->error().message, "xdg-open exited with status 3: no application handles this link");
}

TEST_F(SystemCommands, EditImageOpensTheCanonicalGrantedFile)
{
    auto const image = file("picture.png");
    // The command is given the alias, yet the desktop must receive the granted target path, so a
    // link to a granted file is accepted and replaced by its target.
    std::filesystem::create_symlink(image, root_ / "alias.png");
    ASSERT_TRUE(broker_.grant_existing_file_path(image).has_value());
    Outcome outcome;
    edit_image_external(broker_, desktop_, (root_ / "alias.png").string(), outcome.receiver());
    ASSERT_TRUE(outcome.result && outcome.result->has_value());
    EXPECT_EQ(desktop_.opened, (std::vector<std::string> { image.string() }));
}

TEST_F(SystemCommands, RefusalsAreClassifiedAndHandNothingOff)
{
    auto const ungranted = file("other.png");
    struct Case {
        char const* name;
        std::filesystem::path path;
        ErrorKind kind;
    };
    // An existing file never granted is BrokerDenied, while a path that does not exist is
    // FileNotFound even though it was never granted either; both commands must refuse both without
    // reaching the desktop.
    for (auto const& c : { Case { "ungranted", ungranted, ErrorKind::BrokerDenied },
             Case { "missing", root_ / "gone.png", ErrorKind::FileNotFound } }) {
        Outcome edit;
        edit_image_external(broker_, desktop_, c.path.string(), edit.receiver());
        ASSERT_TRUE(edit.result && !edit.result->has_value()) << c.name;
        EXPECT_EQ(edit.result->error().kind, c.kind) << c.name;
        Outcome reveal;
        reveal_in_file_explorer(broker_, desktop_, c.path.string(), reveal.receiver());
        ASSERT_TRUE(reveal.result && !reveal.result->has_value()) << c.name;
        EXPECT_EQ(reveal.result->error().kind, c.kind) << c.name;
    }
    EXPECT_TRUE(desktop_.opened.empty());
    EXPECT_TRUE(desktop_.revealed.empty());
}

TEST_F(SystemCommands, RevealShowsTheFileOrElseOpensItsFolder)
{
    std::filesystem::create_directory(root_ / "docs");
    auto const doc = file("docs/report.md");
    ASSERT_TRUE(broker_.grant_existing_file_path(doc).has_value());

    Outcome shown;
    reveal_in_file_explorer(broker_, desktop_, doc.string(), shown.receiver());
    ASSERT_TRUE(shown.result && shown.result->has_value());
    EXPECT_EQ(desktop_.revealed, (std::vector<std::string> { doc.string() }));
    EXPECT_TRUE(desktop_.opened.empty()) << "a file manager that has the file must not get a second window";

    // With the file manager reporting false, the command falls back to opening the file's parent
    // folder.
    desktop_.file_manager = false;
    Outcome folder;
    reveal_in_file_explorer(broker_, desktop_, doc.string(), folder.receiver());
    ASSERT_TRUE(folder.result && folder.result->has_value());
    EXPECT_EQ(desktop_.opened, (std::vector<std::string> { (root_ / "docs").string() }));

    // file_manager is still false here, so this failure comes from the folder open and is
    // forwarded with its text.
    desktop_.open_outcome = std::unexpected(make_error(ErrorKind::Other, "no file manager"));
    Outcome failed;
    reveal_in_file_explorer(broker_, desktop_, doc.string(), failed.receiver());
    ASSERT_TRUE(failed.result && !failed.result->has_value());
    EXPECT_EQ(failed.result->error().kind, ErrorKind::Other);
    EXPECT_EQ(failed.result->error().message, "no file manager");
}

namespace {

// Runs both pool and main-thread work at once on the caller's thread, so the only deferred step
// left in invoke is the desktop's own answer.
class InlineExecutor final : public Executor {
public:
    void run_in_pool(std::function<void()> work) override { work(); }
    void run_on_main(std::function<void()> work) override { work(); }
};

}

TEST_F(SystemCommands, HandOffsAnswerWhenTheDesktopReportsNotWhileTheyRun)
{
    auto state = test::memory_state();
    state->desktop = &desktop_;
    // Answers now wait in pending, which shows whether a command answers from the desktop's report
    // or before it.
    desktop_.answer_at_once = false;
    auto const image = file("picture.png");
    ASSERT_TRUE(state->broker.grant_existing_file_path(image).has_value());
    InlineExecutor executor;

    struct Call {
        char const* name;
        nlohmann::json args;
    };
    for (auto const& call : { Call { "open_external", { { "url", "https://example.com" } } },
             Call { "edit_image_external", { { "path", image.string() } } },
             Call { "reveal_in_file_explorer", { { "path", image.string() } } } }) {
        std::vector<Answer> answers;
        invoke(*state, executor, call.name, call.args, [&](Answer answer) { answers.push_back(std::move(answer)); });
        // The command has started the hand-off and returned; the main thread is free meanwhile.
        EXPECT_TRUE(answers.empty()) << call.name;
        ASSERT_EQ(desktop_.pending.size(), 1u) << call.name;
        // Taken out and the queue cleared before it runs, so the next call starts from an empty
        // queue.
        auto const finish = std::move(desktop_.pending.front());
        desktop_.pending.clear();
        finish();
        ASSERT_EQ(answers.size(), 1u) << call.name;
        EXPECT_TRUE(answers[0].ok) << call.name << ": " << answers[0].value.dump();
        // A successful hand-off answers ok with a JSON null value, for all three commands alike.
        EXPECT_EQ(answers[0].value, nullptr) << call.name;
    }
}
