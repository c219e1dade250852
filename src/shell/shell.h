// The platform shell: everything the backend needs from the system it runs on, and nothing else.
// The rest of the backend calls these interfaces and never the toolkit: the window and its
// webview with the app's URI schemes and the command bridge, the file dialogs, the clipboard, the
// desktop's services (default applications, the file manager, installed fonts), file watching,
// the single-instance hand-over, events to the front end, and the main loop with its worker pool.
//
// The Linux implementation lives beside this header: src/shell/linux/ holds the services that
// need no window (GLib main loop and pool, inotify, fontconfig, the opener and the file manager,
// the hand-over socket) and src/shell/gtk/ the window, webview, bridge, dialogs, clipboard and
// drag and drop (GTK 3 and WebKitGTK). Another platform provides the same declarations.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/second_launch.h"
#include "base/error.h"
#include "documents/binary_stream.h"

namespace tessel::shell {

// ---- the main loop and the worker pool ---------------------------------------------------------

class Executor {
public:
    virtual ~Executor() = default;
    // Blocking work (files, dialogs, the clipboard) on a pool thread.
    virtual void run_in_pool(std::function<void()> work) = 0;
    // Work that must run on the main thread, where the window lives; from any thread.
    virtual void run_on_main(std::function<void()> work) = 0;
};

// The platform's main loop and pool. Usable before the application is built.
Executor& executor();

// ---- answers to the page -----------------------------------------------------------------------

// How one call from the page ends: resolved with `value`, or rejected with it.
struct Answer {
    bool ok = true;
    nlohmann::ordered_json value;

    static Answer resolve(nlohmann::ordered_json value = nullptr) { return { true, std::move(value) }; }
    static Answer reject(nlohmann::ordered_json value) { return { false, std::move(value) }; }
};

// Called exactly once per call, on the main thread.
using Reply = std::function<void(Answer)>;

// ---- events to the front end -------------------------------------------------------------------

class EventSink {
public:
    virtual ~EventSink() = default;
    // Broadcasts an event ("open-file", "file-changed", ...) to the page. Safe to call from any
    // thread; delivery happens on the main thread, failures are ignored.
    virtual void emit(std::string const& event, nlohmann::json payload) = 0;
};

// ---- file dialogs ------------------------------------------------------------------------------

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The native open and save dialogs. Called from a worker thread; block until the user answers.
    // The answer is a local path (a network location through its local mount) or nullopt when
    // the user cancelled. Failures (the dialog could not be shown, a location without a local
    // path) are kind `dialog`.
    virtual Result<std::optional<std::filesystem::path>> choose_file_to_open(FileFilter const& filter) = 0;
    virtual Result<std::optional<std::filesystem::path>> choose_file_to_save(FileFilter const& filter,
        std::optional<std::string> const& default_name) = 0;
};

// ---- the clipboard -----------------------------------------------------------------------------

// What the clipboard holds, asked for one kind at a time. Called on a worker thread; each call may
// wait for the clipboard's owner. "Nothing of that kind" is not an error.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Local paths of the file references on the clipboard, in order (other URIs left out).
    virtual std::vector<std::string> clipboard_file_paths() = 0;
    // The clipboard's image encoded as PNG.
    virtual std::optional<std::string> clipboard_png() = 0;
    // The clipboard's plain text, unchanged.
    virtual std::optional<std::string> clipboard_text() = 0;
};

// ---- the webview -------------------------------------------------------------------------------

class Webview {
public:
    virtual ~Webview() = default;
    virtual void open_inspector() = 0;
    // Shows the print dialog for the current page; a failure of printing is kind `other`.
    virtual Result<void> print_view() = 0;
};

// ---- desktop services --------------------------------------------------------------------------

// The desktop's own services: opening a link, file or folder with the user's default
// application, showing a file in the file manager, and the installed font families. Opening and
// showing only start something outside the application; they answer later, so the window never
// waits for another program.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Nothing, or why the opener could not hand the target on (kind `other`, with what the opener
    // said on its error output).
    using Opened = std::function<void(Result<void>)>;

    // Opens `target` (a web or mail link, a file or a folder) with the user's default application.
    // Returns at once; `done` is called exactly once, from any thread, when the opener has handed
    // the target on or failed.
    virtual void open(std::string target, Opened done) = 0;

    // Asks the file manager to show `file` selected. Returns at once; `done` is called exactly
    // once, from any thread: true when a file manager has the request (also when it is slow to
    // confirm it), false when none is running.
    virtual void reveal(std::filesystem::path file, std::function<void(bool shown)> done) = 0;

    // The family name of every installed font, as the system lists them (duplicates included).
    // Blocking; an empty list when the fonts cannot be listed.
    virtual std::vector<std::string> font_families() = 0;
};

// The platform's desktop services; they live as long as the process, since a hand-off may report
// back at any time.
Desktop& desktop();

// ---- file watching -----------------------------------------------------------------------------

// The changes the file system reports in a set of folders, collected by one thread that waits for
// them.
class FolderEvents {
public:
    using Clock = std::chrono::steady_clock;

    // The events of one burst: the paths (folder/name) they concern, and whether the system
    // dropped some, so that any file of the folders may have changed.
    struct Batch {
        std::unordered_set<std::string> paths;
        bool overflowed = false;

        bool empty() const { return paths.empty() && !overflowed; }
    };

    enum class Wake { Events, Quiet, Stopped };

    virtual ~FolderEvents() = default;
    // Blocks until events are queued (Events), `deadline` passes (Quiet; never without one) or
    // stop() was called (Stopped).
    virtual Wake wait(std::optional<Clock::time_point> deadline) = 0;
    // Moves the queued events into `batch`; true when there were any.
    virtual bool drain(Batch& batch) = 0;
    // Makes every wait() answer Stopped from now on. From any thread.
    virtual void stop() = 0;
};

class FileWatching {
public:
    virtual ~FileWatching() = default;
    // Watches `folders` (not their sub-folders) for files written, created, moved in or touched;
    // deletions are not reported. A folder that cannot be watched is left out. Fails (kind
    // `watch`) only when watching cannot start at all.
    virtual Result<std::unique_ptr<FolderEvents>> watch(std::vector<std::filesystem::path> const& folders) = 0;
};

// The platform's file watching, for the life of the process.
FileWatching& file_watching();

// ---- one instance per data directory -----------------------------------------------------------

using SecondLaunchHandler = std::function<void(second_launch::Launch launch)>;

// The one instance's end of the hand-over. Launches that arrive before listen() wait for it.
class InstanceListener {
public:
    virtual ~InstanceListener() = default;
    // Hands every later launch to `handler` on the main thread. Only launches of the same user
    // are heard, and a message that is not a launch is refused.
    virtual void listen(SecondLaunchHandler handler) = 0;
};

struct InstanceClaim {
    enum class Outcome {
        First,      // this process is the one instance: `listener` is set
        HandedOver, // the running instance took this launch: end
        Refused,    // an instance runs but did not take this launch (`problem` says why): end
        Alone,      // single-instance is not available here (`problem`): run without it
    } outcome;
    std::unique_ptr<InstanceListener> listener;
    std::string problem;
};

// Becomes the one instance for `data_directory`, or hands `launch` to the instance that is. The
// claim is atomic: of two launches however close together, exactly one is first. A hand-over
// waits until the running instance has taken it, which may be while it is still starting.
InstanceClaim claim_instance(std::filesystem::path const& data_directory, second_launch::Launch const& launch);

// ---- the window and its webview ----------------------------------------------------------------

// One drag-and-drop event of the window or its webview, with the local paths it carries.
struct DragDrop {
    enum class Kind { Enter, Over, Drop, Leave } kind;
    std::vector<std::string> paths;
};

struct Options {
    std::vector<std::string> arguments; // the whole command line, program first
    std::filesystem::path data_directory;
    // WebDriver may drive the window. Only ever set by the "--automation" argument.
    bool automation = false;
    // Backend contract tests (a test hook): load the start page without booting the front end,
    // show the window at once.
    bool bare = false;

    // File drags over the window and its webview.
    std::function<void(DragDrop const&)> drag_drop;
    // Requests of the "tessel-stream" scheme; the responder may be called from any thread.
    std::function<void(binary_stream::Request, binary_stream::Responder)> serve_stream;
    // The sidebar state the page last asked for, read by the end-to-end tests' window hook.
    std::function<bool()> window_collapsed;
};

// The front end compiled into the program, unpacked once at start-up.
struct Context;

// Unpacks the front end (the shell's generated context). Runs on the start-up context thread.
std::expected<std::shared_ptr<Context const>, std::string> build_context();

// Called for every command the page invokes; answers through the reply, exactly once.
using InvokeHandler = std::function<void(std::string_view command, nlohmann::json args, Reply reply)>;

class Application : public EventSink, public Dialogs, public Clipboard, public Webview {
public:
    // Runs the event loop until the window closes or the front end exits; answers the exit status.
    virtual int run() = 0;
    // Shows, un-minimises and focuses the main window (main thread).
    virtual void raise_window() = 0;
};

// Initialises the toolkit; a reason when there is no display to open.
std::expected<void, std::string> initialize_toolkit(int& argc, char**& argv);

std::expected<std::unique_ptr<Application>, std::string> build_application(Options options,
    std::shared_ptr<Context const> context, InvokeHandler invoke);

}
