// The command contract shared by every command: lookup, argument checks, the error wire form,
// and what happens when a command throws.
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/state.h"
#include "base/error.h"
#include "commands/dispatch.h"
#include "commands/registry.h"
#include "diagnostics/panic.h"
#include "memory_state.h"
#include "temp_dir.h"

namespace tessel {
namespace {

using nlohmann::json;

using test::memory_db;

// Gives each test its own data home, so the events log written during the test can be read back
// afterwards.
class TempDataHome : public testing::Test {
protected:
    std::string log_text() const
    {
        // The events log lies under Tessel/logs in the temporary home; if the file is absent, the
        // unopened stream yields an empty string.
        std::ifstream in(m_home.path() / "Tessel" / "logs" / "events.jsonl");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    test::TempDataHome m_home { "tessel-commands" };
};

// Runs both pool and main-thread work at once on the caller's thread, so invoke's answer callback
// has already run when invoke returns; tests count answers right after the call.
class InlineExecutor final : public commands::Executor {
public:
    void run_in_pool(std::function<void()> work) override { work(); }
    void run_on_main(std::function<void()> work) override { work(); }
};

// Each error kind must map to its wire code and display text; Other displays the bare message with
// no prefix.
TEST(ErrorWire, EveryKindHasItsCodeAndDisplayForm)
{
    struct Case {
        ErrorKind kind;
        char const* code;
        char const* display;
    };
    Case const cases[] = {
        { ErrorKind::BrokerDenied, "broker_denied", "access denied: m" },
        { ErrorKind::FileNotFound, "file_not_found", "file not found: m" },
        { ErrorKind::FileLocked, "file_locked", "file locked: m" },
        { ErrorKind::UnsupportedFormat, "unsupported_format", "unsupported format: m" },
        { ErrorKind::DocumentTooLarge, "document_too_large", "document too large: m" },
        { ErrorKind::Io, "io", "I/O error: m" },
        { ErrorKind::Encoding, "encoding", "encoding error: m" },
        { ErrorKind::Clipboard, "clipboard", "clipboard error: m" },
        { ErrorKind::Dialog, "dialog", "dialog error: m" },
        { ErrorKind::Watch, "watch", "watch error: m" },
        { ErrorKind::Persistence, "persistence", "storage error: m" },
        { ErrorKind::Other, "other", "m" },
    };
    for (auto const& c : cases) {
        TesselError error { c.kind, "m" };
        EXPECT_EQ(wire_code(c.kind), c.code);
        EXPECT_EQ(display(error), c.display);
        // dump is compared as a whole string, so the member order (code, then message) and the
        // absence of spaces are checked too.
        EXPECT_EQ(to_wire(error).dump(), std::string(R"({"code":")") + c.code + R"(","message":"m"})");
    }
}

TEST(ErrorWire, EmptyMessageStillHasBothMembersInOrder)
{
    EXPECT_EQ(to_wire(TesselError { ErrorKind::Io, "" }).dump(), R"({"code":"io","message":""})");
}

TEST(ErrorWire, OperatingSystemErrorsCarryTheirNumber)
{
    // The message is the system's text for the error number followed by that number in
    // parentheses.
    auto error = io_error(ENOENT);
    EXPECT_EQ(error.kind, ErrorKind::Io);
    EXPECT_EQ(error.message, "No such file or directory (os error 2)");
}

TEST(CommandTable, LookupIsExactAndCaseSensitive)
{
    // The name must match exactly: a different case, a trailing space or an empty name all miss.
    ASSERT_NE(commands::find_command("initial_open_paths"), nullptr);
    EXPECT_EQ(commands::find_command("Initial_open_paths"), nullptr);
    EXPECT_EQ(commands::find_command("initial_open_paths "), nullptr);
    EXPECT_EQ(commands::find_command(""), nullptr);
    // Every table entry must be found as itself by address, which fails if two entries share a
    // name.
    for (auto const& command : commands::command_table())
        EXPECT_EQ(commands::find_command(command.name), &command);
}

TEST(CommandTable, ArgumentsAreCheckedByKeyAndType)
{
    // A made-up command with path and viewMeta required and limit and tabs optional (the third
    // field true); viewMeta must be present but may be null.
    commands::Command const command { "toggle_thing", commands::Thread::Main,
        { { "path", commands::ArgType::String }, { "limit", commands::ArgType::Integer, true },
            { "tabs", commands::ArgType::StringBoolPairs, true }, { "viewMeta", commands::ArgType::StringOrNull } },
        nullptr };
    struct Case {
        char const* args;
        char const* problem; // nullptr: accepted
    };
    // Keys are checked in declaration order and the first problem wins. {"path":"a"} fails on
    // viewMeta, not limit, and null arguments act like an empty object, failing on path.
    Case const cases[] = {
        { R"({"path":"a","viewMeta":null})", nullptr },
        { R"({"path":"a","viewMeta":"x","limit":null,"tabs":[["p",true]]})", nullptr },
        { R"({"path":"a","viewMeta":null,"limit":3})", nullptr },
        { R"({"viewMeta":null})", "invalid args `path` for command `toggle_thing`: command toggle_thing missing required key path" },
        { R"({"path":5,"viewMeta":null})", "invalid args `path` for command `toggle_thing`: invalid type: integer, expected a string" },
        { R"({"path":"a"})", "invalid args `viewMeta` for command `toggle_thing`: command toggle_thing missing required key viewMeta" },
        { R"({"path":"a","viewMeta":null,"limit":2.5})", "invalid args `limit` for command `toggle_thing`: invalid type: floating point number, expected an integer" },
        { R"({"path":"a","viewMeta":null,"tabs":[["p","yes"]]})", "invalid args `tabs` for command `toggle_thing`: invalid type: array, expected an array of [string, boolean] pairs" },
        { R"(null)", "invalid args `path` for command `toggle_thing`: command toggle_thing missing required key path" },
    };
    for (auto const& c : cases) {
        // check_arguments gives nullopt when the arguments are accepted, otherwise the full
        // problem text.
        auto problem = commands::check_arguments(command, json::parse(c.args));
        if (c.problem)
            EXPECT_EQ(problem.value_or("(accepted)"), c.problem) << c.args;
        else
            EXPECT_FALSE(problem.has_value()) << c.args << ": " << *problem;
    }
}

// Every outcome of invoke, whether unknown name, bad arguments or success, calls the answer
// callback exactly once. A failure carries its message string as the value, and a success carries
// the command's result.
TEST_F(TempDataHome, InvokeAnswersExactlyOnceForEveryOutcome)
{
    // An in-memory database, an empty broker, no pending open paths and events left null.
    AppState state { .db = memory_db(), .broker = {}, .pending = commands::PendingOpenPaths(), .setup_restore_active = false, .events = nullptr };
    InlineExecutor executor;
    struct Case {
        char const* name;
        char const* args;
        bool ok;
        char const* value;
    };
    Case const cases[] = {
        { "no_such_command", "{}", false, R"("command no_such_command not found")" },
        { "revoke_path", "{}", false, R"("invalid args `path` for command `revoke_path`: command revoke_path missing required key path")" },
        { "revoke_path", R"({"path":"/nowhere"})", true, "null" },
        { "initial_open_paths", "{}", true, "[]" },
        // The sidebar's collapsed state is recorded for the window's test hook; the hook itself
        // is the shell's, never a command the page can reach.
        { "set_window_collapsed", R"({"collapsed":true})", true, "null" },
        { "e2e_window_collapsed", "{}", false, R"("command e2e_window_collapsed not found")" },
        { "set_window_collapsed", R"({"collapsed":"yes"})", false, R"("invalid args `collapsed` for command `set_window_collapsed`: invalid type: string, expected a boolean")" },
    };
    for (auto const& c : cases) {
        // Reset per case so each invoke is counted on its own.
        int answers = 0;
        commands::invoke(state, executor, c.name, json::parse(c.args), [&](commands::Answer answer) {
            ++answers;
            EXPECT_EQ(answer.ok, c.ok) << c.name;
            EXPECT_EQ(answer.value.dump(), c.value) << c.name;
        });
        EXPECT_EQ(answers, 1) << c.name;
    }
    // The accepted call stored true, and the rejected "yes" call after it left the value
    // unchanged.
    EXPECT_TRUE(state.window_collapsed);
}

// corda_logs_write writes a batch in order and stops at the first bad element. Event 1 is logged,
// the bare number 5 fails the call, and event 2 after it is never written.
TEST_F(TempDataHome, ADiagnosticBatchWithABadElementKeepsTheEventsBeforeIt)
{
    auto state = test::memory_state();
    InlineExecutor executor;
    auto event = [](int n) {
        // A well-formed event; n differs per event so each can be found in the log text.
        return json { { "schema_version", 1 }, { "ts_ms", n }, { "level", "info" }, { "event", "ui_tick" }, { "n", n } };
    };
    std::optional<commands::Answer> answer;
    commands::invoke(*state, executor, "corda_logs_write", json { { "events", { event(1), 5, event(2) } } },
        [&](commands::Answer given) { answer = std::move(given); });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->value, "invalid diagnostic event: an event must be a JSON object");
    auto const log = log_text();
    // The event before the bad element reached the log.
    EXPECT_NE(log.find(R"("n":1)"), std::string::npos) << log;
    // The event after the bad element did not.
    EXPECT_EQ(log.find(R"("n":2)"), std::string::npos) << log;
}

// Runs pool work on threads of its own and keeps main-thread work for the test to run.
class ThreadExecutor final : public commands::Executor {
public:
    // Joins every pool thread, so work a test started ends before the executor goes away.
    ~ThreadExecutor()
    {
        for (auto& thread : threads_)
            thread.join();
    }
    // Each pool job runs on a new thread of its own.
    void run_in_pool(std::function<void()> work) override { threads_.emplace_back(std::move(work)); }
    void run_on_main(std::function<void()> work) override
    {
        // The lock guards main_, since pool threads and the test thread may post at the same time.
        std::lock_guard lock(mutex_);
        main_.push_back(std::move(work));
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> main_;
    std::vector<std::thread> threads_;
};

// A clipboard whose first question blocks until the test opens it.
class HeldClipboard final : public shell::Clipboard {
public:
    // Lets a blocked clipboard_file_paths call continue; calling it again is harmless.
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Returns once a pool thread has entered clipboard_file_paths, so the command is known to be
    // in flight.
    void wait_until_asked()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return asked_; });
    }
    // Atomic, so the test thread can read it without taking the mutex.
    bool finished() const { return finished_; }

    // Marks itself asked, wakes wait_until_asked, then blocks until open; only after that does it
    // mark finished and return no files.
    std::vector<std::string> clipboard_file_paths() override
    {
        std::unique_lock lock(mutex_);
        asked_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        finished_ = true;
        return {};
    }
    std::optional<std::string> clipboard_png() override { return std::nullopt; }
    std::optional<std::string> clipboard_text() override { return "held"; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false;
    bool open_ = false;
    std::atomic<bool> finished_ = false;
};

TEST(Shutdown, WaitsForRunningCommandsAndRefusesNewOnes)
{
    auto state = test::memory_state();
    HeldClipboard clipboard;
    state->clipboard = &clipboard;
    ThreadExecutor executor;
    // The command runs on a pool thread of its own and stalls in the clipboard, keeping one
    // command in flight.
    commands::invoke(*state, executor, "read_clipboard_content", json::object(), [](commands::Answer) {});
    // Ensures the command is already running before stopping begins.
    clipboard.wait_until_asked();

    // The clipboard answers only once stopping has begun: a shutdown that does not wait for the
    // running command would come back before it finished.
    std::thread opener([&] {
        // Invokes a cheap command over and over until one fails, which shows new commands are
        // being refused, and only then releases the clipboard.
        for (;;) {
            std::optional<commands::Answer> refused;
            commands::invoke(*state, executor, "is_setup_restore_active", json::object(),
                [&](commands::Answer answer) { refused = std::move(answer); });
            // A missing or successful answer means stopping has not begun yet, so the loop yields
            // and tries again.
            if (refused && !refused->ok)
                break;
            std::this_thread::yield();
        }
        clipboard.open();
    });
    // Blocks until in-flight commands end or a minute passes; true only if they all ended.
    bool const drained = state->in_flight.stop_and_wait(std::chrono::minutes(1));
    // Read right after stop_and_wait returns: true shows it waited for the held command, which
    // could not finish before refusals began.
    bool const finished = clipboard.finished();
    // Opens again in case the opener had not yet, so the held command and the opener can always be
    // joined.
    clipboard.open();
    opener.join();
    EXPECT_TRUE(drained);
    EXPECT_TRUE(finished);

    std::optional<commands::Answer> late;
    // After shutdown every new command is refused at once with the shutdown message.
    commands::invoke(*state, executor, "initial_open_paths", json::object(), [&](commands::Answer answer) { late = std::move(answer); });
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->ok);
    EXPECT_EQ(late->value, "Tessel is shutting down");
}

TEST(Shutdown, GivesUpOnACommandThatDoesNotEnd)
{
    auto state = test::memory_state();
    HeldClipboard clipboard;
    state->clipboard = &clipboard;
    ThreadExecutor executor;
    commands::invoke(*state, executor, "read_clipboard_content", json::object(), [](commands::Answer) {});
    clipboard.wait_until_asked();
    // A zero wait with the command still held inside the clipboard must report failure rather than
    // block.
    EXPECT_FALSE(state->in_flight.stop_and_wait(std::chrono::milliseconds(0)));
    // Releases the held command so ThreadExecutor's destructor can join its thread.
    clipboard.open();
}

// run_guarded catches the exception and answers an Other error whose message is the exception
// text. It also prints a panic line that names a place in dispatch.cpp and logs a panic event with
// that detail.
TEST_F(TempDataHome, AThrowingCommandIsReportedAsAPanicAndAnsweredAsOther)
{
    AppState state { .db = memory_db(), .broker = {}, .pending = commands::PendingOpenPaths(), .setup_restore_active = false, .events = nullptr };
    // A worker command with no arguments whose handler always throws.
    commands::Command const faulty { "faulty", commands::Thread::Worker, {},
        [](json const&, AppState&) -> commands::Answer { throw std::runtime_error("boom"); } };
    testing::internal::CaptureStderr();
    auto answer = commands::run_guarded(faulty, json::object(), state);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value.dump(), R"({"code":"other","message":"boom"})");
    EXPECT_TRUE(err.starts_with("Tessel: PANIC: boom at ")) << err;
    EXPECT_NE(err.find("dispatch.cpp:"), std::string::npos) << err;
    auto log = log_text();
    EXPECT_NE(log.find(R"("detail":"boom at )"), std::string::npos) << log;
    EXPECT_NE(log.find(R"("event":"panic","level":"error")"), std::string::npos) << log;
}

TEST_F(TempDataHome, AnUncaughtExceptionIsReportedByTheHookInsteadOfTheDefaultReport)
{
    // The child's stderr goes into this pipe, so the parent sees exactly what the terminate path
    // printed.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // Forked because the exception ends the whole process; only the child dies.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipe_fds[1], STDERR_FILENO);
        // The hook is installed only in the child, so the test runner's own terminate handling is
        // untouched.
        panic::install_hook();
        // An exception escaping a thread's function ends the process through std::terminate.
        std::thread([] { throw std::runtime_error("escaped everything"); }).join();
        // _exit rather than return, so the forked copy of the test runner never goes on to run
        // further tests or exit handlers.
        _exit(0);
    }
    // The parent closes its write end, so read returns end-of-file once the child's copy is closed
    // too.
    close(pipe_fds[1]);
    std::string err;
    char buffer[512];
    for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, size_t(got));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The hook may end the child by exiting or by a signal such as abort; either is accepted.
    EXPECT_TRUE(WIFEXITED(status) || WIFSIGNALED(status));
    EXPECT_EQ(err.rfind("Tessel: PANIC: escaped everything at ", 0), 0u) << err;
    // The runtime's default terminate message must not appear alongside the hook's report.
    EXPECT_EQ(err.find("terminate called"), std::string::npos) << "the default report was printed: " << err;
    // The child wrote its panic to the same data home log, which the parent reads after the child
    // has ended.
    EXPECT_NE(log_text().find("escaped everything"), std::string::npos);
}

}
}
