#include "app/startup.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <pthread.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/data_dir.h"
#include "app/state.h"
#include "commands/dialogs.h"
#include "commands/dispatch.h"
#include "commands/system_fonts.h"
#include "diagnostics/logs.h"
#include "diagnostics/panic.h"
#include "setup/setup_restore_flag.h"
#include "shell/shell.h"
#include "storage/db_open.h"

namespace tessel {

namespace {

void print_error(std::string const& text)
{
    std::fputs(("Tessel: " + text + "\n").c_str(), stderr);
}

bool has_argument(int argc, char** argv, std::string_view wanted)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::string_view(argv[i]) == wanted)
            return true;
    return false;
}

#ifdef TESSEL_TEST_HOOKS
bool environment_is(char const* name, std::string_view value)
{
    char const* text = std::getenv(name);
    return text && std::string_view(text) == value;
}
#endif

// How long shutdown waits for running commands.
constexpr std::chrono::seconds shutdown_wait { 10 };

std::string current_directory()
{
    std::unique_ptr<char, decltype(&std::free)> const directory(::getcwd(nullptr, 0), &std::free);
    return directory ? std::string(directory.get()) : std::string();
}

corda_logs::Level level_named(std::string_view name)
{
    return corda_logs::parse_level(name).value_or(corda_logs::Level::Error);
}

struct ContextJob {
    bool automation = false;
    std::shared_ptr<shell::Context const> context;
    std::string failure;
};

// The embedded front end is unpacked on a thread of its own with a generous stack, as the
// shell's generated context always has been; run() waits for it.
void* build_context(void* data)
{
    auto* job = static_cast<ContextJob*>(data);
#ifdef TESSEL_TEST_HOOKS
    if (job->automation && environment_is("TESSEL_E2E_FAULT", "context")) {
        job->failure = "injected context failure";
        return nullptr;
    }
#endif
    // An exception here is a fault in the construction itself (out of memory), not an outcome.
    try {
        auto context = shell::build_context();
        if (!context)
            job->failure = context.error();
        else
            job->context = std::move(*context);
    } catch (...) {
        job->failure = panic::current_exception_text();
    }
    return nullptr;
}

std::shared_ptr<shell::Context const> build_context_on_large_stack(bool automation)
{
    ContextJob job;
    job.automation = automation;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    pthread_t thread;
    int created = pthread_create(&thread, &attributes, build_context, &job);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        panic::report("unable to create thread with 8MiB stack");
        std::abort();
    }
    pthread_join(thread, nullptr);
    if (!job.context) {
        std::fprintf(stderr, "Tessel: the generated application context panicked during creation: %s\n", job.failure.c_str());
        std::exit(101);
    }
    return job.context;
}

}

int run(int argc, char** argv)
{
    panic::install_hook();

    auto paths = commands::command_line_paths(argc, argv);
    logs::record_event("app_started", corda_logs::Level::Info);

    bool automation = has_argument(argc, argv, "--automation");
    std::vector<std::string> arguments(argv, argv + argc);

    // One Tessel per data directory: a later launch hands its arguments to the running Tessel
    // and ends without a window. The check claims the instance at once, before anything is
    // opened, so that two launches in quick succession never both go on.
    auto directory = data_directory();
    auto instance = shell::claim_instance(directory, second_launch::Launch { arguments, current_directory() });
    switch (instance.outcome) {
    case shell::InstanceClaim::Outcome::First:
        break;
    case shell::InstanceClaim::Outcome::HandedOver:
        return 0;
    case shell::InstanceClaim::Outcome::Refused:
        print_error("another Tessel is running and did not take this launch (" + instance.problem + ")");
        return 0;
    case shell::InstanceClaim::Outcome::Alone:
        print_error("could not make sure that only one Tessel runs (" + instance.problem + "); starting anyway");
        break;
    }

    (void)create_data_directory(directory);

    auto record = [](std::string_view event, std::string_view level, std::string_view detail) {
        logs::record_detail(event, level_named(level), detail);
    };
    auto db = open_database(directory, record);
    if (!db)
        return 0;

    // AppState holds locks and never moves: it is built in place.
    auto state = std::unique_ptr<AppState>(new AppState {
        .db = std::move(*db),
        .broker = {},
        .pending = commands::PendingOpenPaths(std::move(paths)),
        .setup_restore_active = setup_restore_requested(argc, argv),
    });
    state->desktop = &shell::desktop();
    state->watching = &shell::file_watching();

    auto invoke = [&state](std::string_view command, nlohmann::json args, shell::Reply reply) {
        commands::invoke(*state, shell::executor(), command, std::move(args), std::move(reply));
    };

    auto context = build_context_on_large_stack(automation);

    shell::Options options;
    options.arguments = arguments;
    options.data_directory = directory;
    options.automation = automation;
#ifdef TESSEL_TEST_HOOKS
    options.bare = automation && environment_is("TESSEL_E2E_BARE", "1");
#endif
    options.drag_drop = [&state](shell::DragDrop const& event) { commands::handle_drag_drop(*state, event); };
    options.window_collapsed = [&state] { return state->window_collapsed.load(); };
    options.serve_stream = [&state](binary_stream::Request request, binary_stream::Responder respond) {
        if (text_handoff::names_text(request.path))
            text_handoff::serve(state->texts, std::move(request), std::move(respond));
        else
            binary_stream::serve_token_request(state->broker, std::move(request), std::move(respond));
    };

    auto application = [&]() -> std::expected<std::unique_ptr<shell::Application>, std::string> {
        if (auto toolkit = shell::initialize_toolkit(argc, argv); !toolkit)
            return std::unexpected(toolkit.error());
        return shell::build_application(std::move(options), std::move(context), invoke);
    }();
    if (!application) {
        std::string text = "failed to initialize application (" + application.error() + "); exiting safely";
        print_error(text);
        logs::record_detail("startup_build_fatal", corda_logs::Level::Error, text);
        return 0;
    }
    shell::Application& app = **application;
    // The first font list the settings ask for is then ready.
    commands::warm_font_cache(shell::desktop());
    state->events = &app;
    state->dialogs = &app;
    state->clipboard = &app;
    state->webview = &app;
    if (instance.listener) {
        instance.listener->listen([&state, &app](second_launch::Launch launch) {
            commands::handle_second_launch(*state, launch, [&app] { app.raise_window(); });
        });
    }
    int status = app.run();
    // The watcher reports to the window; stop it before the window goes away.
    state->watcher.clear();
    // A save may still be running on a worker: stop taking commands and let the running ones end
    // before the state and the window they use are torn down. One that does not end in time
    // keeps both: the process is ending, and a crash now could cost the file being written.
    if (!state->in_flight.stop_and_wait(shutdown_wait)) {
        print_error("commands were still running at exit; leaving them to the end of the process");
        (void)state.release();
        (void)application->release();
    }
    return status;
}

}
