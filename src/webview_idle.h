// Follows whether the main window is minimised or hidden. Each change starts a new generation
// of a counter; a check scheduled when the window went away runs 45 seconds later only if no
// newer generation has begun (the window came back or went away again in between).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace tessel {

inline constexpr std::chrono::seconds idle_delay { 45 };

// Managed state. The counter only grows; the delayed checks and the window events touch it
// from different threads.
struct WebviewIdleState {
    std::atomic<std::uint64_t> counter { 0 };
};

struct IdleCheck {
    std::chrono::nanoseconds delay = idle_delay;
    // Blocks the check's own thread for `delay`.
    std::function<void(std::chrono::nanoseconds)> sleep;
    // Hands a task to the main thread; when empty the task runs on the sleeping thread.
    std::function<void(std::function<void()>)> post;
    // Runs (via `post`) when the generation is still current after the delay; when empty the
    // check only compares generations.
    std::function<void()> action;
};

namespace webview_idle {

// Starts a new generation, invalidating every pending check.
void resume(WebviewIdleState& state);

// Called when the window is resized or loses focus. A window that is neither minimised nor
// hidden resumes; otherwise a check is scheduled on a detached thread for the generation this
// call starts, which it answers. `state` must outlive the check.
std::optional<std::uint64_t> schedule_if_idle(WebviewIdleState& state, bool minimised, bool visible, IdleCheck check = {});

}

}
