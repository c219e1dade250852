/*
 * Tests `webview_idle`: `schedule_if_idle` either schedules a check and returns its generation, or
 * returns nothing. `resume`, a visibility change, or a newer check stops an earlier check's action
 * from running. `Probe` supplies the check's sleep, post and action, so each test decides when the
 * sleep ends and learns whether the action ran.
 */
#include "webview_idle.h"

#include <future>
#include <memory>

#include <gtest/gtest.h>

using namespace tessel;

namespace {

// One scheduled check under the test's control: its sleep lasts until release(), and done()
// tells whether its action ran once the check has been through the main-thread hand-off.
class Probe {
public:
    // `sleep` records the delay it was given and blocks until `release`. `post` runs the task
    // inline, then publishes whether the action had run. Each lambda holds `shared_ptr` copies, so
    // the state outlives any copy of the check.
    IdleCheck check()
    {
        IdleCheck c;
        c.delay = std::chrono::milliseconds(1);
        c.sleep = [gate = gate_, slept = slept_](std::chrono::nanoseconds delay) {
            *slept = delay;
            gate->wait();
        };
        c.post = [finished = finished_, fired = fired_](std::function<void()> task) {
            task();
            finished->set_value(*fired);
        };
        c.action = [fired = fired_] { *fired = true; };
        return c;
    }
    void release() { open_.set_value(); }
    // Blocks until `post` has run. The cancelled cases return false, so in them `post` still ran
    // and only the action was skipped.
    bool fired() { return result_.get(); }
    std::chrono::nanoseconds slept() const { return *slept_; }

private:
    std::promise<void> open_;
    // Member order matters: `open_` is built before `gate_`, which reads its future, and
    // `finished_` before `result_`.
    std::shared_ptr<std::shared_future<void>> gate_ = std::make_shared<std::shared_future<void>>(open_.get_future().share());
    std::shared_ptr<std::chrono::nanoseconds> slept_ = std::make_shared<std::chrono::nanoseconds>(0);
    std::shared_ptr<bool> fired_ = std::make_shared<bool>(false);
    std::shared_ptr<std::promise<bool>> finished_ = std::make_shared<std::promise<bool>>();
    std::future<bool> result_ = finished_->get_future();
};

}

TEST(WebviewIdle, CheckRunsWhenNothingHappenedMeanwhile)
{
    WebviewIdleState state;
    Probe probe;
    auto const generation = webview_idle::schedule_if_idle(state, true, true, probe.check());
    // The first check in a fresh state gets generation 1.
    EXPECT_EQ(generation, 1u);
    probe.release();
    EXPECT_TRUE(probe.fired());
    EXPECT_EQ(probe.slept(), std::chrono::milliseconds(1));
}

TEST(WebviewIdle, ResumeCancelsThePendingCheck)
{
    WebviewIdleState state;
    Probe probe;
    ASSERT_TRUE(webview_idle::schedule_if_idle(state, true, true, probe.check()));
    webview_idle::resume(state);
    probe.release();
    EXPECT_FALSE(probe.fired());
}

TEST(WebviewIdle, VisibleWindowResumesInsteadOfScheduling)
{
    WebviewIdleState state;
    Probe hidden;
    ASSERT_TRUE(webview_idle::schedule_if_idle(state, false, false, hidden.check()));
    // The second call schedules nothing and returns nullopt, yet it still moves the counter to 2,
    // which cancels the hidden window's pending check.
    EXPECT_EQ(webview_idle::schedule_if_idle(state, false, true, {}), std::nullopt);
    EXPECT_EQ(state.counter.load(), 2u);
    hidden.release();
    EXPECT_FALSE(hidden.fired());
}

TEST(WebviewIdle, OnlyTheNewestOfTwoChecksRuns)
{
    WebviewIdleState state;
    Probe older;
    Probe newer;
    auto const first = webview_idle::schedule_if_idle(state, true, true, older.check());
    auto const second = webview_idle::schedule_if_idle(state, false, false, newer.check());
    ASSERT_TRUE(first && second);
    EXPECT_LT(*first, *second);
    // The newer check is released first. The older check, released after, no longer runs its
    // action.
    newer.release();
    older.release();
    EXPECT_FALSE(older.fired());
    EXPECT_TRUE(newer.fired());
}
