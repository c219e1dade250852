#include "documents/watcher.h"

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

#include <nlohmann/json.hpp>

#include "access/path_broker.h"

namespace tessel::watcher {

namespace fs = std::filesystem;
using Clock = shell::FolderEvents::Clock;
using Batch = shell::FolderEvents::Batch;
using Wake = shell::FolderEvents::Wake;

namespace {

std::optional<fs::path> canonical(fs::path const& path)
{
    std::error_code ec;
    auto resolved = fs::canonical(path, ec);
    if (ec)
        return std::nullopt;
    return resolved;
}

}

// One watch set: the platform's events of the folders of the watched files, and the thread that
// waits for them, gathers bursts and reports them.
class Watch {
public:
    // Report names keyed by the canonical path (native bytes) of each watched file.
    using Names = std::map<std::string, std::string>;

    Watch(std::unique_ptr<shell::FolderEvents> source, Names names, PathBroker const& broker, shell::EventSink* events)
        : source_(std::move(source))
        , names_(std::move(names))
        , broker_(broker)
        , events_(events)
        , thread_([this] { run(); })
    {
    }

    ~Watch()
    {
        source_->stop();
        thread_.join();
    }

    Watch(Watch const&) = delete;
    Watch& operator=(Watch const&) = delete;

private:
    // The watched files a burst changed. A file replaced by rename resolves to the watched path
    // again; a deleted one resolves to nothing and is left out. When the system dropped events,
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
                if (source_->wait(std::nullopt) == Wake::Stopped)
                    return;
                Batch batch;
                if (!source_->drain(batch))
                    continue;
                auto deadline = Clock::now() + quiet_period;
                for (;;) {
                    auto const woken = source_->wait(deadline);
                    if (woken == Wake::Stopped)
                        return;
                    if (woken == Wake::Quiet)
                        break;
                    if (source_->drain(batch))
                        deadline = Clock::now() + quiet_period;
                }
                report(batch);
            }
        } catch (...) {
            // Out of memory or a failing event sink: the set goes quiet rather than taking the
            // process down; the next watch call starts a fresh one.
        }
    }

    std::unique_ptr<shell::FolderEvents> const source_;
    Names const names_;
    PathBroker const& broker_;
    shell::EventSink* const events_;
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

Result<void> watch_many(WatcherState& state, shell::FileWatching& watching, PathBroker const& broker,
    shell::EventSink* events, std::vector<std::string> const& paths)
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

    // The folders of the resolved files, so that a symbolic link's target folder is the one
    // watched.
    std::vector<fs::path> folders;
    std::set<fs::path> seen;
    for (auto const& entry : names) {
        auto const folder = fs::path(entry.first).parent_path();
        if (!folder.empty() && seen.insert(folder).second)
            folders.push_back(folder);
    }
    auto source = watching.watch(folders);
    if (!source)
        return std::unexpected(source.error());

    std::unique_ptr<Watch> watch;
    try {
        watch = std::make_unique<Watch>(std::move(*source), std::move(names), broker, events);
    } catch (std::system_error const& error) {
        return std::unexpected(make_error(ErrorKind::Watch, os_error_text(error.code().value())));
    }
    state.install(std::move(watch));
    return {};
}

Result<void> watch_file(WatcherState& state, shell::FileWatching& watching, PathBroker const& broker,
    shell::EventSink* events, std::string const& path)
{
    auto const granted = broker.require_existing_file(path);
    if (!granted)
        return std::unexpected(granted.error());
    return watch_many(state, watching, broker, events, { *granted });
}

Result<void> watch_files(WatcherState& state, shell::FileWatching& watching, PathBroker const& broker,
    shell::EventSink* events, std::vector<std::string> const& paths)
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
    return watch_many(state, watching, broker, events, granted);
}

}
