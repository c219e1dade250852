/*
 * Tests the document watcher in two layers. The first runs real file changes in a fresh temporary
 * folder through `shell::file_watching()`, and a `Recorder` captures every emitted event with its
 * arrival time. Because real reports arrive late, these tests usually end with `settle`, which
 * changes a watched sentinel twice so that every earlier report is in before anything is counted.
 * The second layer, the `Bursts` fixture, swaps the platform for `ScriptedEvents`, where the test
 * hands the watcher each event and each end of a quiet period, so burst handling is checked
 * without timing.
 */
#include "documents/watcher.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "access/path_broker.h"
#include "shell/shell.h"

using namespace tessel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Generous: a report is due about 100 ms after the last change.
constexpr auto patience = std::chrono::seconds(2);

// Event sink shared between the test thread and the watcher's thread: `emit` appends under
// `mutex_` and wakes every waiter, and the readers take the same lock.
class Recorder : public shell::EventSink {
public:
    struct Seen {
        std::string event;
        nlohmann::json payload;
        Clock::time_point at;
    };

    // The arrival time is stamped here, inside the lock, which is what the quiet-period timing
    // check compares against.
    void emit(std::string const& event, nlohmann::json payload) override
    {
        std::lock_guard lock(mutex_);
        seen_.push_back({ event, std::move(payload), Clock::now() });
        arrived_.notify_all();
    }

    // Returns a copy, so callers can search it after the lock is released while reports keep
    // arriving.
    std::vector<Seen> seen() const
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    std::size_t count(fs::path const& path) const
    {
        std::lock_guard lock(mutex_);
        return count_locked(path);
    }

    // Waits until `path` has been reported more than `after` times.
    bool wait_beyond(fs::path const& path, std::size_t after) const
    {
        std::unique_lock lock(mutex_);
        // The predicate is checked under the lock before any sleep, so a report that came in
        // before this call still counts. Returns false only if `patience` runs out with the count
        // still at or below `after`.
        return arrived_.wait_for(lock, patience, [&] { return count_locked(path) > after; });
    }

private:
    // Caller must hold `mutex_`. The event name is ignored and the payload must equal the path's
    // exact string, so `a//./b` and `a/b` are counted apart.
    std::size_t count_locked(fs::path const& path) const
    {
        std::size_t n = 0;
        for (auto const& seen : seen_)
            n += seen.payload == nlohmann::json(path.string());
        return n;
    }

    // Mutable so that the const readers can lock, and `wait_beyond` can wait on `arrived_`.
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Seen> seen_;
};

// The iterator's own descriptor on the folder is counted too, but it is the same in every call, so
// only differences between calls mean anything.
std::size_t open_descriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] auto const& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Each test gets its own temporary folder, broker, recorder and watch state.
class Watcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessel-watcher-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // `mkdtemp` fills in the X's in place. `canonical` resolves any link in the temporary
        // folder's path, so paths built from `root_` already match canonical paths such as the one
        // reported for a file watched through a link.
        root_ = fs::canonical(pattern);
    }

    void TearDown() override
    {
        // The watch set is dropped before its folder is deleted.
        state_.clear();
        fs::remove_all(root_);
    }

    fs::path write(fs::path const& path, std::string const& text = "changed")
    {
        // The temporary stream is flushed and closed at the end of this statement, so the change
        // is on disk before `write` returns.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    fs::path granted(std::string const& name)
    {
        auto const path = write(root_ / name, "first");
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(broker_.grant_existing_file_path(path));
        return path;
    }

    Result<void> watch(std::vector<fs::path> const& paths)
    {
        std::vector<std::string> texts;
        for (auto const& path : paths)
            texts.push_back(path.string());
        return watcher::watch_files(state_, shell::file_watching(), broker_, &recorder_, texts);
    }

    // Changes `path` and waits for its report.
    bool changed_and_reported(fs::path const& path)
    {
        // The count is read before the change, so the report for this change is the one that takes
        // it past `before`.
        auto const before = recorder_.count(path);
        write(path);
        return recorder_.wait_beyond(path, before);
    }

    // Returns once every report due for earlier changes has been delivered. A change to the
    // watched `sentinel` is reported in the burst of those changes or a later one; a second
    // change, made after that report, lands in a burst that starts after all of them ended.
    void settle(fs::path const& sentinel)
    {
        // A failed ASSERT here only returns from `settle`, and the calling test goes on to its own
        // checks.
        ASSERT_TRUE(changed_and_reported(sentinel));
        ASSERT_TRUE(changed_and_reported(sentinel));
    }

    fs::path root_;
    PathBroker broker_;
    Recorder recorder_;
    // Last, so that its thread stops before the broker and the recorder go.
    WatcherState state_;
};

}

// The watched set is `doc` and the sentinel. Three quick saves to `doc` must yield one report, and
// it must come no earlier than one quiet period after the last save.
TEST_F(Watcher, BurstOfSavesIsReportedOnceAfterQuietPeriod)
{
    auto const doc = granted("doc.md");
    auto const sentinel = granted("sentinel.md");
    ASSERT_TRUE(watch({ doc, sentinel }));

    auto const first_save = Clock::now();
    write(doc, "draft");
    write(doc, "draft, longer");
    auto const before_last_save = Clock::now();
    write(doc, "final");
    auto const burst = Clock::now() - first_save;
    // The first report for `doc` is awaited, and `settle` then gives any stray second report time
    // to arrive before the count is checked.
    ASSERT_TRUE(recorder_.wait_beyond(doc, 0));
    settle(sentinel);

    auto const seen = recorder_.seen();
    auto const report = std::ranges::find(seen, nlohmann::json(doc.string()), &Recorder::Seen::payload);
    EXPECT_EQ(report->event, "file-changed");
    // A machine too busy to save three times within half the quiet period has not made a burst:
    // the first report may then come between two of the saves. The bursts themselves are checked
    // without the clock by the scripted tests below.
    if (burst >= watcher::quiet_period / 2)
        GTEST_SKIP() << "the saves took " << std::chrono::duration_cast<std::chrono::milliseconds>(burst).count()
                     << " ms: no burst to check";
    // `before_last_save` is read before the last write starts, and the quiet period can only begin
    // after that write ends. The bound therefore holds with the write's duration to spare.
    EXPECT_GE(report->at - before_last_save, watcher::quiet_period);
    EXPECT_EQ(recorder_.count(doc), 1u);
}

// Four files in two folders. `first` is written twice within the burst, and every other file once.
TEST_F(Watcher, FilesChangedInOneBurstAreReportedOnceEach)
{
    fs::create_directory(root_ / "other");
    auto const first = granted("first.md");
    auto const second = granted("second.txt");
    auto const elsewhere = granted("other/third.md");
    auto const sentinel = granted("sentinel.md");
    ASSERT_TRUE(watch({ first, second, elsewhere, sentinel }));

    auto const started = Clock::now();
    write(first);
    write(second);
    write(elsewhere);
    write(first);
    auto const burst = Clock::now() - started;
    settle(sentinel);

    // Files written once must be reported exactly once, whatever the timing. Only the
    // twice-written file depends on the burst being short.
    EXPECT_EQ(recorder_.count(second), 1u);
    EXPECT_EQ(recorder_.count(elsewhere), 1u);
    if (burst >= watcher::quiet_period / 2)
        GTEST_SKIP() << "the writes took " << std::chrono::duration_cast<std::chrono::milliseconds>(burst).count()
                     << " ms: the twice-written file may have made two bursts";
    EXPECT_EQ(recorder_.count(first), 1u);
}

TEST_F(Watcher, ReportsEachFileUnderTheNameItWasWatchedAs)
{
    auto const doc = granted("doc.md");
    // The same file spelt with a doubled slash and a `.` component.
    auto const spelt = root_.string() + "//./doc.md";
    ASSERT_TRUE(watcher::watch_many(state_, shell::file_watching(), broker_, &recorder_, { spelt }));

    ASSERT_TRUE(changed_and_reported(spelt));
    // Nothing is reported under the normalized spelling, since `Recorder::count` compares exact
    // strings.
    EXPECT_EQ(recorder_.count(doc), 0u);
}

TEST_F(Watcher, RenameOverWatchedFileIsReportedAtWatchedPath)
{
    auto const doc = granted("doc.md");
    auto const sentinel = granted("sentinel.md");
    ASSERT_TRUE(watch({ doc, sentinel }));

    // The way many editors save: a temporary file in the same folder, renamed over the original.
    auto const save = [&](std::string const& text) {
        auto const temporary = write(root_ / "doc.md.tmp-save", text);
        // On POSIX, `rename` replaces the existing `doc`, so the watched name then refers to a new
        // file.
        fs::rename(temporary, doc);
    };
    save("saved once");
    ASSERT_TRUE(recorder_.wait_beyond(doc, 0));
    // The folder, not the replaced file, is watched: the next save is seen as well.
    save("saved twice");
    // A count above 1 means the second save produced its own report.
    ASSERT_TRUE(recorder_.wait_beyond(doc, 1));
    settle(sentinel);

    EXPECT_EQ(recorder_.count(doc), 2u);
    // The temporary file is never reported, though it was created and renamed in the watched
    // folder.
    for (auto const& seen : recorder_.seen())
        EXPECT_TRUE(seen.payload == doc.string() || seen.payload == sentinel.string()) << seen.payload;
}

// Only `doc` is watched. A granted sibling and a newly created file in the same folder must
// produce no reports.
TEST_F(Watcher, FilesOutsideTheSetAreSilent)
{
    auto const doc = granted("doc.md");
    // Granted, in the same folder, but not watched.
    auto const sibling = granted("sibling.md");
    ASSERT_TRUE(watch({ doc }));

    write(sibling);
    write(root_ / "new-file.md");
    settle(doc);

    EXPECT_EQ(recorder_.count(sibling), 0u);
    // Every event seen belongs to `doc`, so nothing else in the folder was reported.
    EXPECT_EQ(recorder_.seen().size(), recorder_.count(doc));
}

TEST_F(Watcher, RevokedFileIsSilentThoughStillWatched)
{
    auto const doc = granted("doc.md");
    auto const sentinel = granted("sentinel.md");
    ASSERT_TRUE(watch({ doc, sentinel }));

    // The grant is withdrawn after the watch set was built, and the set itself is left unchanged.
    broker_.revoke_path(doc.string());
    write(doc);
    settle(sentinel);

    EXPECT_EQ(recorder_.count(doc), 0u);
}

// Deleting a watched file produces no report. Writing it again under the same name is reported.
TEST_F(Watcher, DeletedFileIsSilentAndReportedAgainOnceRecreated)
{
    auto const doc = granted("doc.md");
    auto const sentinel = granted("sentinel.md");
    ASSERT_TRUE(watch({ doc, sentinel }));

    fs::remove(doc);
    settle(sentinel);
    EXPECT_EQ(recorder_.count(doc), 0u);

    write(doc, "back again");
    EXPECT_TRUE(recorder_.wait_beyond(doc, 0));
}

TEST_F(Watcher, ReportsTheCanonicalPathOfAFileWatchedThroughALink)
{
    auto const doc = granted("doc.md");
    fs::create_directory(root_ / "links");
    auto const link = root_ / "links" / "doc-link.md";
    // The link sits in a different folder from its target.
    fs::create_symlink(doc, link);

    ASSERT_TRUE(watcher::watch_file(state_, shell::file_watching(), broker_, &recorder_, link.string()));
    // The change happens in the target's folder, not the link's.
    EXPECT_TRUE(changed_and_reported(doc));
}

TEST_F(Watcher, WatchFilesKeepsOnlyGrantedEntries)
{
    auto const doc = granted("doc.md");
    auto const ungranted = write(root_ / "ungranted.md");
    // An ungranted file, a missing file, a granted file and a folder. The call still succeeds, and
    // only `doc` ends up watched.
    ASSERT_TRUE(watch({ ungranted, root_ / "missing.md", doc, root_ }));

    write(ungranted);
    settle(doc);

    EXPECT_EQ(recorder_.count(ungranted), 0u);
    EXPECT_EQ(recorder_.seen().size(), recorder_.count(doc));
}

// A new `watch_file` call replaces the set. Changes to the file that was dropped stop being
// reported.
TEST_F(Watcher, EachWatchReplacesThePreviousSet)
{
    auto const first = granted("first.md");
    auto const second = granted("second.md");

    ASSERT_TRUE(watcher::watch_file(state_, shell::file_watching(), broker_, &recorder_, first.string()));
    ASSERT_TRUE(changed_and_reported(first));
    ASSERT_TRUE(watcher::watch_file(state_, shell::file_watching(), broker_, &recorder_, second.string()));

    write(first);
    settle(second);
    // Still 1, from the change made while `first` was watched.
    EXPECT_EQ(recorder_.count(first), 1u);

    // Nothing valid left: nothing is watched any more.
    for (auto const& paths : { std::vector<fs::path> {}, std::vector<fs::path> { root_ / "missing.md" } }) {
        ASSERT_TRUE(watch({ second }));
        ASSERT_TRUE(state_.active());
        ASSERT_TRUE(watch(paths));
        EXPECT_FALSE(state_.active());
    }
}

TEST_F(Watcher, WatchFileRefusalsKeepTheCurrentSet)
{
    auto const sentinel = granted("sentinel.md");
    auto const ungranted = write(root_ / "ungranted.md");
    ASSERT_TRUE(watch({ sentinel }));

    struct Case {
        fs::path path;
        ErrorKind kind;
        std::string message;
    };
    for (auto const& [path, kind, message] : {
             // The three refusals: an ungranted file is a broker denial, a missing file carries
             // the operating system's error text, and a folder is reported as not found with its
             // own message.
             Case { ungranted, ErrorKind::BrokerDenied, std::string(refusal::not_authorized_for_read) },
             Case { root_ / "missing.md", ErrorKind::FileNotFound, "No such file or directory (os error 2)" },
             Case { root_, ErrorKind::FileNotFound, std::string(refusal::not_a_file) },
         }) {
        auto const result = watcher::watch_file(state_, shell::file_watching(), broker_, &recorder_, path.string());
        ASSERT_FALSE(result) << path;
        EXPECT_EQ(result.error().kind, kind) << path;
        EXPECT_EQ(result.error().message, message) << path;
    }
    // The sentinel is still reported after all three refusals, so none of them disturbed the
    // current set.
    EXPECT_TRUE(changed_and_reported(sentinel));
}

TEST_F(Watcher, WatcherThatCannotStartIsAWatchErrorAndKeepsTheCurrentSet)
{
    auto const doc = granted("doc.md");
    auto const sentinel = granted("sentinel.md");
    ASSERT_TRUE(watch({ sentinel }));

    // Declared outside the block, so the result survives after the limit is restored.
    Result<void> result;
    {
        // No descriptor left for the new watcher's inotify instance.
        rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        // `dup` returns the lowest unused descriptor number. For example, with 0 to 5 open it
        // returns 6, and a soft limit of 6 then leaves no number free, so the next descriptor
        // opened fails with EMFILE. This relies on descriptor 0 being open.
        int const lowest_free = ::dup(0);
        ASSERT_GE(lowest_free, 0);
        ::close(lowest_free);
        rlimit tight = saved;
        tight.rlim_cur = rlim_t(lowest_free);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        result = watcher::watch_file(state_, shell::file_watching(), broker_, &recorder_, doc.string());
        // The limit is restored before the result is checked, so a failed assertion cannot leave
        // the process unable to open files.
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    }

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::Watch);
    EXPECT_EQ(display(result.error()), "watch error: Too many open files (os error 24)");
    EXPECT_TRUE(changed_and_reported(sentinel));
}

// Replaced and cleared watch sets, and a state destroyed during a burst, must all give back their
// descriptors.
TEST_F(Watcher, StoppedSetsLeaveNoDescriptorsBehind)
{
    auto const doc = granted("doc.md");
    auto const baseline = open_descriptors();
    {
        WatcherState state;
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(watcher::watch_file(state, shell::file_watching(), broker_, &recorder_, doc.string()));
        // Ten successive watches leave only two extra descriptors open, so each replacement
        // released the previous set's.
        EXPECT_EQ(open_descriptors(), baseline + 2);
        state.clear();
        EXPECT_EQ(open_descriptors(), baseline);

        // Destroyed while a burst is being gathered: the thread still stops.
        ASSERT_TRUE(watcher::watch_file(state, shell::file_watching(), broker_, &recorder_, doc.string()));
        write(doc);
    }
    // The state was destroyed while the write's burst could still be pending, and the count is
    // back to the baseline.
    EXPECT_EQ(open_descriptors(), baseline);
}

// ---- bursts, with the platform's events scripted ------------------------------------------------

namespace {

using Wake = shell::FolderEvents::Wake;

// File events that the test hands over one by one, and a quiet period that ends when the test
// says so: the watcher's bursts, whatever the speed of the machine.
class ScriptedEvents final : public shell::FolderEvents {
public:
    // One record per call to `wait`: the deadline the watcher passed, and when it called.
    struct Waited {
        std::optional<Clock::time_point> deadline;
        Clock::time_point at;
    };

    // Each of these queues one step, and the watcher's thread consumes one step per call to
    // `wait`.
    void change(std::vector<fs::path> const& paths) { push({ Wake::Events, paths, false }); }
    void overflow() { push({ Wake::Events, {}, true }); }
    void end_quiet_period() { push({ Wake::Quiet, {}, false }); }

    // Returns once the watcher waits again with every step taken: what it waited for so far.
    std::vector<Waited> idle()
    {
        std::unique_lock lock(mutex_);
        // `waiting_` is true only while `wait` is blocked, and an empty queue means every pushed
        // step has been taken.
        changed_.wait(lock, [&] { return waiting_ && steps_.empty(); });
        return waits_;
    }

    // True if a `Quiet` step was ever delivered to a wait that had no deadline, which would mean
    // the script ended a quiet period while no burst was open.
    bool quiet_without_deadline() const { return quiet_without_deadline_; }

    // Records the call and wakes `idle`, then blocks until a step is queued or `stop` is called.
    // Stopping wins over any queued steps. A step's paths and overflow flag are added to
    // `pending_` for `drain` to hand over.
    Wake wait(std::optional<Clock::time_point> deadline) override
    {
        std::unique_lock lock(mutex_);
        waits_.push_back({ deadline, Clock::now() });
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return stopped_ || !steps_.empty(); });
        waiting_ = false;
        if (stopped_)
            return Wake::Stopped;
        auto const step = steps_.front();
        steps_.erase(steps_.begin());
        if (step.wake == Wake::Quiet && !deadline)
            quiet_without_deadline_ = true;
        for (auto const& path : step.paths)
            pending_.paths.insert(path.native());
        pending_.overflowed = pending_.overflowed || step.overflowed;
        return step.wake;
    }

    // Moves everything pending into `batch`, keeping any overflow already set there, then empties
    // `pending_`. Returns whether `pending_` held anything.
    bool drain(Batch& batch) override
    {
        std::lock_guard lock(mutex_);
        bool const any = !pending_.empty();
        batch.paths.merge(pending_.paths);
        batch.overflowed = batch.overflowed || pending_.overflowed;
        pending_ = {};
        return any;
    }

    // Wakes a blocked `wait`, which then returns `Stopped`.
    void stop() override
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    struct Step {
        Wake wake;
        std::vector<fs::path> paths;
        bool overflowed;
    };

    void push(Step step)
    {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Step> steps_;
    // Never cleared, so `idle` returns every wait since the set was created.
    std::vector<Waited> waits_;
    Batch pending_;
    bool waiting_ = false;
    bool stopped_ = false;
    bool quiet_without_deadline_ = false;
};

// Ignores the folders it is given and creates a fresh `ScriptedEvents` on each call. Ownership
// goes to the caller, and only a raw pointer is kept here.
class ScriptedWatching final : public shell::FileWatching {
public:
    Result<std::unique_ptr<shell::FolderEvents>> watch(std::vector<fs::path> const&) override
    {
        auto events = std::make_unique<ScriptedEvents>();
        last = events.get();
        return events;
    }

    // The events of the current watch set; valid while it is.
    ScriptedEvents* last = nullptr;
};

// Same fixture, but watch sets are built through `watching_`, so the test drives every event.
class Bursts : public Watcher {
protected:
    ScriptedEvents& watch_scripted(std::vector<fs::path> const& paths)
    {
        std::vector<std::string> texts;
        for (auto const& path : paths)
            texts.push_back(path.string());
        EXPECT_TRUE(watcher::watch_files(state_, watching_, broker_, &recorder_, texts));
        return *watching_.last;
    }

    ScriptedWatching watching_;
};

}

TEST_F(Bursts, ABurstIsReportedOnceWhenItsQuietPeriodEnds)
{
    auto const doc = granted("doc.md");
    auto const other = granted("other.md");
    // Both files are watched, and `events` belongs to the set just created.
    auto& events = watch_scripted({ doc, other });

    events.change({ doc });
    events.change({ doc });
    events.change({ doc, other });
    // Three changes mean four waits: one before the first change and one after each change.
    auto const waits = events.idle();
    EXPECT_TRUE(recorder_.seen().empty()) << "reported before the quiet period ended";
    // The first wait has no end; every event of the burst moves its end later.
    ASSERT_EQ(waits.size(), 4u);
    EXPECT_FALSE(waits[0].deadline);
    for (std::size_t i = 1; i < waits.size(); ++i) {
        ASSERT_TRUE(waits[i].deadline) << i;
        // Each deadline is at most one quiet period after the wait began.
        EXPECT_LE(*waits[i].deadline, waits[i].at + watcher::quiet_period) << i;
        if (i > 1) {
            // Deadlines are compared only from the third wait on, because the first wait had none.
            EXPECT_GE(*waits[i].deadline, *waits[i - 1].deadline) << i;
        }
    }

    events.end_quiet_period();
    events.idle();
    // Three changes to `doc` within one burst still give a single report for it.
    EXPECT_EQ(recorder_.count(doc), 1u);
    EXPECT_EQ(recorder_.count(other), 1u);

    // The next change starts a burst of its own.
    events.change({ doc });
    events.end_quiet_period();
    events.idle();
    EXPECT_EQ(recorder_.count(doc), 2u);
    EXPECT_EQ(recorder_.count(other), 1u);
    EXPECT_FALSE(events.quiet_without_deadline());
}

// `gone` is deleted after the set is built. After the overflow, every watched file that still
// exists is reported once, including `other`, which no event named, and `doc`, which was named as
// well.
TEST_F(Bursts, DroppedEventsReportEveryWatchedFileThatExists)
{
    auto const doc = granted("doc.md");
    auto const other = granted("other.md");
    auto const gone = granted("gone.md");
    auto& events = watch_scripted({ doc, other, gone });
    fs::remove(gone);

    events.overflow();
    events.change({ doc });
    events.end_quiet_period();
    events.idle();
    EXPECT_EQ(recorder_.count(doc), 1u);
    EXPECT_EQ(recorder_.count(other), 1u);
    EXPECT_EQ(recorder_.count(gone), 0u);
}
