/*
 * Runs the update check and the update install on the worker pool and answers each request on the
 * main thread. A check stores its result in a slot guarded by a mutex: either the release it found
 * or nothing. An install takes that release, or checks again when the slot is empty, then
 * downloads and installs it while sending throttled "update-progress" events, and clears the slot
 * once it succeeds. The test_hooks flag matters only in builds with test hooks, where it lets a
 * key from the environment replace the built-in one.
 */
#include "shell/gtk/updates.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "app/app_config.h"
#include "shell/shell.h"
#include "updates/updater.h"

namespace tessel::shell {

namespace {

using nlohmann::json;

// The release the last check found; an install takes it, or checks again when there is none.
std::mutex release_mutex;
// Pool threads share this slot, and it is read and written only under release_mutex. A check that
// finds no newer release leaves it empty too.
std::optional<updater::Release> found_release;

// The end-to-end tests sign their packages with a key of their own, named by TESSEL_UPDATE_PUBKEY;
// builds without test hooks know only the built-in key.
updater::Settings current_settings(bool test_hooks)
{
#ifdef TESSEL_TEST_HOOKS
    // The environment key is used only when the build has test hooks, test_hooks is true and the
    // variable is set.
    if (char const* key = test_hooks ? std::getenv("TESSEL_UPDATE_PUBKEY") : nullptr)
        return updater::settings_from_environment(std::string(key));
#endif
    return updater::settings_from_environment();
}

nlohmann::ordered_json describe(updater::Release const& release)
{
    return { { "version", release.version }, { "tier", release.tier }, { "notes", release.notes }, { "date", release.date } };
}

// Answers on the main thread, where the bridge's reply lives.
void answer_on_main(Reply reply, Answer answer)
{
    // The reply and the answer are moved into the main-thread job, so the calling thread keeps
    // neither.
    executor().run_on_main([reply = std::move(reply), answer = std::move(answer)] { reply(answer); });
}

std::string failure_text(TesselError const& error)
{
    return error.message;
}

}

void update_check(bool test_hooks, Reply reply)
{
    executor().run_in_pool([test_hooks, reply = std::move(reply)]() mutable {
        auto release = updater::check(current_settings(test_hooks));
        if (!release)
            return answer_on_main(std::move(reply), Answer::reject(failure_text(release.error())));
        {
            std::lock_guard lock(release_mutex);
            // *release is itself an optional: a check with no newer release stores an empty slot,
            // so a later install checks again.
            found_release = *release;
        }
        // Resolves with version, tier, notes and date in that order, or with JSON null when there
        // is no newer release.
        answer_on_main(std::move(reply), Answer::resolve(*release ? describe(**release) : nlohmann::ordered_json(nullptr)));
    });
}

void update_install(bool test_hooks, std::filesystem::path executable, EventSink& events, Reply reply)
{
    executor().run_in_pool([test_hooks, executable = std::move(executable), &events, reply = std::move(reply)]() mutable {
        auto const settings = current_settings(test_hooks);
        std::optional<updater::Release> release;
        {
            std::lock_guard lock(release_mutex);
            // Copied under the lock, so a check running at the same time cannot change the release
            // this install works on.
            release = found_release;
        }
        if (!release) {
            auto checked = updater::check(settings);
            if (!checked)
                return answer_on_main(std::move(reply), Answer::reject(failure_text(checked.error())));
            if (!*checked)
                return answer_on_main(std::move(reply), Answer::reject("no update is available"));
            release = **checked;
        }

        // One event per tenth of a second at most, and always the last one.
        using Clock = std::chrono::steady_clock;
        // Starts at the clock's zero point, so the first progress report normally passes the 100
        // ms test.
        auto last = Clock::time_point {};
        auto send = [&events](std::uint64_t downloaded, std::optional<std::uint64_t> total) {
            events.emit("update-progress", json { { "downloaded", downloaded }, { "total", total ? json(*total) : json(nullptr) } });
        };
        std::uint64_t received = 0;
        std::optional<std::uint64_t> announced;
        auto progress = [&](std::uint64_t downloaded, std::optional<std::uint64_t> total) {
            received = downloaded;
            announced = total;
            auto const now = Clock::now();
            // Example: reports at 0, 40, 90 and 130 ms send events at 0 and 130 ms only. The
            // figures from 40 and 90 ms are kept only in received and announced.
            if (now - last >= std::chrono::milliseconds(100)) {
                last = now;
                send(downloaded, total);
            }
        };
        auto installed = updater::download_and_install(settings, *release, executable, progress);
        if (!installed)
            return answer_on_main(std::move(reply), Answer::reject(failure_text(installed.error())));
        // Sends the last remembered progress after success, even when the throttle dropped it.
        send(received, announced);
        {
            std::lock_guard lock(release_mutex);
            // Cleared so that a later install starts with a fresh check and does not reinstall the
            // same release.
            found_release.reset();
        }
        answer_on_main(std::move(reply), Answer::resolve());
    });
}

}
