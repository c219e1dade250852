/*
 * Bumps a shared counter on each window change; a hidden or minimised window also gets a detached
 * thread that runs its action after the delay, but only if no later bump came.
 */
#include "webview_idle.h"

#include <thread>

namespace tessel {

namespace webview_idle {

void resume(WebviewIdleState& state)
{
    state.counter.fetch_add(1);
}

std::optional<std::uint64_t> schedule_if_idle(WebviewIdleState& state, bool minimised, bool visible, IdleCheck check)
{
    if (!minimised && visible) {
        resume(state);
        return std::nullopt;
    }
    // fetch_add returns the old value, so from 4 this generation is 5, and any later bump makes
    // the check's comparison fail.
    std::uint64_t const generation = state.counter.fetch_add(1) + 1;
    std::thread([&state, generation, check = std::move(check)] {
        if (check.sleep)
            check.sleep(check.delay);
        else
            std::this_thread::sleep_for(check.delay);
        auto task = [&state, generation, action = check.action] {
            if (state.counter.load() == generation && action)
                action();
        };
        if (check.post)
            check.post(std::move(task));
        else
            task();
    }).detach();
    return generation;
}

}

}
