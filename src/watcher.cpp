#include "watcher.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "events.h"
#include "fd.h"
#include "path_broker.h"

namespace tessel::watcher {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Whatever another program does to a file's content or replaces it with: a write (seen while
// the writer still holds the file open, and when it closes it), a file created or renamed into
// place, and a touch or permission change. Deletions are not asked for: a deleted file cannot be
// resolved and is never reported. Events of unlinked files still open elsewhere are noise.
constexpr std::uint32_t event_mask =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR | IN_EXCL_UNLINK;

TesselError watch_error(int number)
{
    return make_error(ErrorKind::Watch, os_error_text(number));
}

std::optional<fs::path> canonical(fs::path const& path)
{
    std::error_code ec;
    auto resolved = fs::canonical(path, ec);
    if (ec)
        return std::nullopt;
    return resolved;
}

// The events of one burst: the distinct paths they concern, and whether the kernel dropped some.
struct Batch {
    std::unordered_set<std::string> paths;
    bool overflowed = false;

    bool empty() const { return paths.empty() && !overflowed; }
};

}

// One watch set: an inotify instance over the folders of the watched files, and the thread that
// reads it, gathers bursts and reports them. The kernel's event queue stands in for a channel
// between a reading and a forwarding thread, so one thread does both; an eventfd wakes it to stop.
class Watch {
public:
    // Report names keyed by the canonical path (native bytes) of each watched file.
    using Names = std::map<std::string, std::string>;

    Watch(Fd inotify, Fd wake, std::unordered_map<int, fs::path> folders, Names names,
        PathBroker const& broker, EventSink* events)
        : inotify_(std::move(inotify))
        , wake_(std::move(wake))
        , folders_(std::move(folders))
        , names_(std::move(names))
        , broker_(broker)
        , events_(events)
        , thread_([this] { run(); })
    {
    }

    ~Watch()
    {
        std::uint64_t const one = 1;
        // An eventfd write fails only when its counter would overflow, and then it is already set.
        (void)!::write(wake_.get(), &one, sizeof one);
        thread_.join();
    }

    Watch(Watch const&) = delete;
    Watch& operator=(Watch const&) = delete;

private:
    enum class Wake { events, quiet, stop };

    // Waits for events until `deadline` (for ever without one).
    Wake wait(std::optional<Clock::time_point> deadline) const
    {
        for (;;) {
            int timeout = -1;
            if (deadline) {
                // Rounded up, so the wait never ends before the deadline. Past it, the queue is
                // still looked at once: events that came while this thread was not running
                // belong to the burst it was gathering.
                auto const left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
                timeout = int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
            }
            pollfd fds[2] = { { wake_.get(), POLLIN, 0 }, { inotify_.get(), POLLIN, 0 } };
            int const ready = ::poll(fds, 2, timeout);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return Wake::stop;
            }
            if (ready == 0) {
                if (deadline && Clock::now() >= *deadline)
                    return Wake::quiet;
                continue;
            }
            if (fds[0].revents != 0)
                return Wake::stop;
            if (fds[1].revents & POLLIN)
                return Wake::events;
            if (fds[1].revents != 0)
                return Wake::stop;
        }
    }

    // Moves every queued event into `batch`; answers whether there was any.
    bool drain(Batch& batch) const
    {
        alignas(inotify_event) char buffer[16 * 1024];
        bool any = false;
        for (;;) {
            ssize_t const got = ::read(inotify_.get(), buffer, sizeof buffer);
            if (got <= 0) {
                if (got < 0 && errno == EINTR)
                    continue;
                return any;
            }
            for (ssize_t at = 0; at < got;) {
                auto const* event = reinterpret_cast<inotify_event const*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    batch.overflowed = true;
                    any = true;
                    continue;
                }
                // Events of a folder itself (and the removal of its watch) name no file.
                if (event->len == 0 || event->name[0] == '\0')
                    continue;
                auto const folder = folders_.find(event->wd);
                if (folder == folders_.end())
                    continue;
                batch.paths.insert((folder->second / event->name).native());
                any = true;
            }
        }
    }

    // The watched files a burst changed. A file replaced by rename resolves to the watched path
    // again; a deleted one resolves to nothing and is left out. When the kernel dropped events,
    // every watched file that still exists may have changed.
    std::set<std::string> changed(Batch const& batch) const
    {
        std::set<std::string> files;
        for (auto const& path : batch.paths) {
            auto const resolved = canonical(path);
            if (resolved && names_.contains(resolved->native()))
                files.insert(resolved->native());
        }
        if (batch.overflowed) {
            for (auto const& entry : names_) {
                auto const& file = entry.first;
                auto const resolved = canonical(file);
                if (resolved && resolved->native() == file)
                    files.insert(file);
            }
        }
        return files;
    }

    void report(Batch const& batch) const
    {
        for (auto const& file : changed(batch)) {
            // A document that was closed and revoked stays in the set until the next watch call.
            if (!broker_.is_granted_normalized(file) || events_ == nullptr)
                continue;
            auto const name = names_.find(file);
            events_->emit(std::string(changed_event), nlohmann::json(name->second));
        }
    }

    void run()
    {
        try {
            for (;;) {
                if (wait(std::nullopt) == Wake::stop)
                    return;
                Batch batch;
                if (!drain(batch))
                    continue;
                auto deadline = Clock::now() + quiet_period;
                for (;;) {
                    auto const woken = wait(deadline);
                    if (woken == Wake::stop)
                        return;
                    if (woken == Wake::quiet)
                        break;
                    if (drain(batch))
                        deadline = Clock::now() + quiet_period;
                }
                report(batch);
            }
        } catch (...) {
            // Out of memory or a failing event sink: the set goes quiet rather than taking the
            // process down; the next watch call starts a fresh one.
        }
    }

    Fd inotify_;
    Fd wake_;
    std::unordered_map<int, fs::path> const folders_;
    Names const names_;
    PathBroker const& broker_;
    EventSink* const events_;
    // Last: it starts once every member it reads is in place.
    std::thread thread_;
};

WatcherState::WatcherState() = default;

WatcherState::~WatcherState() = default;

void WatcherState::install(std::unique_ptr<Watch> next)
{
    {
        std::lock_guard lock(mutex_);
        active_.swap(next);
    }
    // `next` now holds the previous set; it is stopped and joined here, without the lock.
}

void WatcherState::clear()
{
    install(nullptr);
}

bool WatcherState::active() const
{
    std::lock_guard lock(mutex_);
    return active_ != nullptr;
}

Result<void> watch_many(WatcherState& state, PathBroker const& broker, EventSink* events,
    std::vector<std::string> const& paths)
{
    Watch::Names names;
    for (auto const& path : paths) {
        if (auto const resolved = canonical(path))
            names.insert_or_assign(resolved->native(), path);
    }
    if (names.empty()) {
        // Nothing that could ever be reported: the same as watching nothing.
        state.clear();
        return {};
    }

    Fd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (inotify.get() < 0)
        return std::unexpected(watch_error(errno));
    Fd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (wake.get() < 0)
        return std::unexpected(watch_error(errno));

    // The folders of the resolved files, so that a symbolic link's target folder is the one
    // watched. A folder that cannot be watched (gone, unreadable, out of watches) is left out.
    std::unordered_map<int, fs::path> folders;
    std::set<fs::path> seen;
    for (auto const& entry : names) {
        auto const folder = fs::path(entry.first).parent_path();
        if (folder.empty() || !seen.insert(folder).second)
            continue;
        int const wd = ::inotify_add_watch(inotify.get(), folder.c_str(), event_mask);
        if (wd >= 0)
            folders.insert_or_assign(wd, folder);
    }

    std::unique_ptr<Watch> watch;
    try {
        watch = std::make_unique<Watch>(std::move(inotify), std::move(wake), std::move(folders),
            std::move(names), broker, events);
    } catch (std::system_error const& error) {
        return std::unexpected(watch_error(error.code().value()));
    }
    state.install(std::move(watch));
    return {};
}

Result<void> watch_file(WatcherState& state, PathBroker const& broker, EventSink* events,
    std::string const& path)
{
    auto const granted = broker.require_existing_file(path);
    if (!granted)
        return std::unexpected(granted.error());
    return watch_many(state, broker, events, { *granted });
}

Result<void> watch_files(WatcherState& state, PathBroker const& broker, EventSink* events,
    std::vector<std::string> const& paths)
{
    std::vector<std::string> granted;
    for (auto const& path : paths) {
        if (auto canonical = broker.require_existing_file(path))
            granted.push_back(std::move(*canonical));
    }
    if (granted.empty()) {
        state.clear();
        return {};
    }
    return watch_many(state, broker, events, granted);
}

}
