// The platform shell: the one window, its webview, the app's URI scheme, the command bridge and
// the shell's own calls (show, drag, minimise, ...). Everything the rest of the backend needs from
// the toolkit goes through this interface; the GTK/WebKitGTK implementation lives beside it and a
// macOS one can take its place.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "binary_stream.h"
#include "commands/clipboard.h"
#include "commands/dialogs.h"
#include "commands/system.h"
#include "commands/dispatch.h"
#include "events.h"
#include "shell/assets.h"

namespace tessel::shell {

struct Options {
    std::vector<std::string> arguments; // the whole command line, program first
    std::filesystem::path data_directory;
    // WebDriver may drive the window. Only ever set by the "--automation" argument.
    bool automation = false;
    // Backend contract tests: load the start page without booting the front end, show the window at once.
    bool bare = false;
    // End-to-end tests (with `automation` only, in builds with test hooks): dialogs answered from
    // TESSEL_E2E_OPEN_PATH / TESSEL_E2E_SAVE_PATH, and drops simulated from the page.
    bool test_hooks = false;

    // File drags over the window and its webview.
    std::function<void(commands::DragDrop const&)> drag_drop;
    // Window events: resized or focus changed, with whether the window is now minimised or visible.
    struct WindowEvent {
        enum class Kind { Resized, FocusGained, FocusLost } kind;
        bool minimised = false;
        bool visible = true;
    };
    std::function<void(WindowEvent const&)> window_event;
    // Requests of the "tessel-stream" scheme; the responder may be called from any thread.
    std::function<void(binary_stream::Request, binary_stream::Responder)> serve_stream;
};

// What the startup context thread builds: the embedded front end and everything derived from it.
struct Context {
    std::shared_ptr<Assets const> assets;
};

using InvokeHandler = std::function<void(std::string_view command, nlohmann::json args, commands::Reply reply)>;

class Application : public EventSink, public commands::DialogHost, public commands::ClipboardHost, public commands::WebviewHost {
public:
    // Runs the event loop until the window closes or the front end exits; answers the exit status.
    virtual int run() = 0;
    // Shows, un-minimises and focuses the main window (main thread).
    virtual void raise_window() = 0;
};

// The toolkit's main loop and worker pool as an Executor. Usable before the application is built.
commands::Executor& executor();

// Initialises the toolkit; false (with a reason) when there is no display to open.
std::expected<void, std::string> initialize_toolkit(int& argc, char**& argv);

std::expected<std::unique_ptr<Application>, std::string> build_application(Options options, Context context, InvokeHandler invoke);

}
