#include "shell/linux/inotify.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unordered_map>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "files/fd.h"

namespace tessel::shell {

namespace {

// Whatever another program does to a file's content or replaces it with: a write (seen while
// the writer still holds the file open, and when it closes it), a file created or renamed into
// place, and a touch or permission change. Deletions are not asked for: a deleted file cannot be
// resolved and is never reported. Events of unlinked files still open elsewhere are noise.
constexpr std::uint32_t event_mask =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR | IN_EXCL_UNLINK;

class InotifyEvents final : public FolderEvents {
public:
    InotifyEvents(Fd inotify, Fd wake, std::unordered_map<int, std::filesystem::path> folders)
        : inotify_(std::move(inotify))
        , wake_(std::move(wake))
        , folders_(std::move(folders))
    {
    }

    Wake wait(std::optional<Clock::time_point> deadline) override
    {
        for (;;) {
            int timeout = -1;
            if (deadline) {
                // Rounded up, so the wait never ends before the deadline. Past it, the queue is
                // still looked at once: events that came while the thread was not running belong
                // to the burst it was gathering.
                auto const left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
                timeout = int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
            }
            pollfd fds[2] = { { wake_.get(), POLLIN, 0 }, { inotify_.get(), POLLIN, 0 } };
            int const ready = ::poll(fds, 2, timeout);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return Wake::Stopped;
            }
            if (ready == 0) {
                if (deadline && Clock::now() >= *deadline)
                    return Wake::Quiet;
                continue;
            }
            if (fds[0].revents != 0)
                return Wake::Stopped;
            if (fds[1].revents & POLLIN)
                return Wake::Events;
            if (fds[1].revents != 0)
                return Wake::Stopped;
        }
    }

    bool drain(Batch& batch) override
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

    void stop() override
    {
        std::uint64_t const one = 1;
        // An eventfd write fails only when its counter would overflow, and then it is already set.
        (void)!::write(wake_.get(), &one, sizeof one);
    }

private:
    Fd inotify_;
    Fd wake_;
    std::unordered_map<int, std::filesystem::path> const folders_;
};

TesselError watch_error(int number)
{
    return make_error(ErrorKind::Watch, os_error_text(number));
}

}

Result<std::unique_ptr<FolderEvents>> InotifyWatching::watch(std::vector<std::filesystem::path> const& folders)
{
    Fd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (inotify.get() < 0)
        return std::unexpected(watch_error(errno));
    Fd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (wake.get() < 0)
        return std::unexpected(watch_error(errno));

    // A folder that cannot be watched (gone, unreadable, out of watches) is left out.
    std::unordered_map<int, std::filesystem::path> watched;
    for (auto const& folder : folders) {
        int const wd = ::inotify_add_watch(inotify.get(), folder.c_str(), event_mask);
        if (wd >= 0)
            watched.insert_or_assign(wd, folder);
    }
    return std::make_unique<InotifyEvents>(std::move(inotify), std::move(wake), std::move(watched));
}

FileWatching& file_watching()
{
    static InotifyWatching instance;
    return instance;
}

}
