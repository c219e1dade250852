#include "shell/linux/desktop.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>

#include "access/path_broker.h"
#include "base/error.h"
#include "base/text.h"
#include "files/fd.h"
#include "shell/linux/fontconfig.h"

extern char** environ;

namespace tessel::shell {

namespace {

// Enough of the opener's standard error for a message; the rest is read and dropped.
constexpr std::size_t stderr_limit = 16 * 1024;

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(FileActions const&) = delete;
    FileActions& operator=(FileActions const&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

void append_capped(std::string& out, char const* data, std::size_t size)
{
    if (out.size() < stderr_limit)
        out.append(data, std::min(size, stderr_limit - out.size()));
}

// Reads what the pipe holds now; false at end of file.
bool read_available(int fd, std::string& out)
{
    char buffer[4096];
    for (;;) {
        ssize_t const n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            append_capped(out, buffer, std::size_t(n));
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

struct Running {
    pid_t pid = 0;
    Fd error_output;
};

// Starts `program` with `argument`, standard input and output on /dev/null, standard error into
// a pipe.
Result<Running> start(std::string const& program, std::string const& argument)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(ErrorKind::Other, "failed to start " + program + ": " + os_error_text(errno));
    Fd read_end(fds[0]);
    Fd write_end(fds[1]);

    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), STDERR_FILENO);
    // Descriptors of the application (database, watches, sockets) are not the opener's business.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);

    std::string program_arg = program;
    std::string target_arg = argument;
    char* argv[] = { program_arg.data(), target_arg.data(), nullptr };
    pid_t pid = 0;
    int const spawn_error = posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv, environ);
    if (spawn_error != 0)
        return fail(ErrorKind::Other, "failed to start " + program + ": " + os_error_text(spawn_error));
    return Running { pid, std::move(read_end) };
}

// Waits for the opener to exit, collecting its error output. The opener may leave a long-lived
// program behind (a browser) that inherits the pipe, so the wait ends when the opener itself
// exits, not when the pipe closes.
Result<void> finish(std::string const& program, Running running)
{
    std::string error_output;
    bool pipe_open = true;
    int status = 0;
    for (;;) {
        if (pipe_open) {
            pollfd entry { running.error_output.get(), POLLIN, 0 };
            // The short timeout bounds how late the exit of an opener whose pipe stays open is seen.
            if (poll(&entry, 1, 50) > 0)
                pipe_open = read_available(running.error_output.get(), error_output);
        }
        pid_t const done = waitpid(running.pid, &status, pipe_open ? WNOHANG : 0);
        if (done == running.pid) {
            if (pipe_open)
                read_available(running.error_output.get(), error_output);
            break;
        }
        if (done < 0 && errno != EINTR)
            return fail(ErrorKind::Other, "failed to wait for " + program + ": " + os_error_text(errno));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    std::string text = program;
    if (WIFEXITED(status))
        text += " exited with status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        text += " was terminated by signal " + std::to_string(WTERMSIG(status));
    else
        text += " failed";
    auto const detail = path_text(std::filesystem::path(error_output));
    auto const shown = text::trim_white_space(detail);
    if (!shown.empty()) {
        text += ": ";
        text += shown;
    }
    return fail(ErrorKind::Other, std::move(text));
}

// Whether a failed ShowItems call means that no file manager is there to show the file. A call
// that merely took too long reached one.
bool no_file_manager(GError const* error)
{
    return !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
}

// Asks the file manager to show `file` selected. A connection of its own, closed afterwards:
// the shared session-bus connection would end the whole process if the bus went away.
bool show_in_file_manager(std::filesystem::path const& file, std::chrono::milliseconds timeout)
{
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    gchar* address = uri ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr) : nullptr;
    GDBusConnection* bus = address
        ? g_dbus_connection_new_for_address_sync(address,
              GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
              nullptr, nullptr, nullptr)
        : nullptr;
    g_free(address);
    bool shown = false;
    if (bus) {
        gchar const* uris[] = { uri, nullptr };
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
            G_DBUS_CALL_FLAGS_NONE, int(timeout.count()), nullptr, &error);
        shown = reply || !no_file_manager(error);
        if (reply)
            g_variant_unref(reply);
        g_clear_error(&error);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    g_free(uri);
    return shown;
}

// Runs `job` on a detached thread of its own; where no thread can be started, right here.
void run_apart(std::function<void()> job)
{
    auto shared = std::make_shared<std::function<void()>>(std::move(job));
    try {
        std::thread([shared] { (*shared)(); }).detach();
    } catch (std::system_error const&) {
        (*shared)();
    }
}

}

void LinuxDesktop::open(std::string target, Opened done)
{
    auto running = start(m_options.opener, target);
    if (!running)
        return done(std::unexpected(running.error()));
    auto process = std::make_shared<Running>(std::move(*running));
    run_apart([program = m_options.opener, process, done = std::move(done)] {
        done(finish(program, std::move(*process)));
    });
}

std::vector<std::string> LinuxDesktop::font_families()
{
    return fontconfig_families();
}

void LinuxDesktop::reveal(std::filesystem::path file, std::function<void(bool shown)> done)
{
    run_apart([file = std::move(file), timeout = m_options.file_manager_timeout, done = std::move(done)] {
        done(show_in_file_manager(file, timeout));
    });
}

Desktop& desktop()
{
    static auto* const instance = new LinuxDesktop();
    return *instance;
}

}
