#include "commands/system.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>

#include "commands/common.h"
#include "fd.h"
#include "text.h"

extern char** environ;

namespace tessel::commands {

namespace {

std::mutex opener_mutex;
std::string opener_override;

// How long the file manager may take to answer before its folder is opened instead.
constexpr int file_manager_timeout_ms = 3000;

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

struct Outcome {
    int status = 0;
    std::string error_output;
};

// Runs `program` with `argument`, standard input and output on /dev/null, standard error
// captured. The opener may leave a long-lived program behind (a browser) that inherits the
// pipe, so the wait ends when the opener itself exits, not when the pipe closes.
std::expected<Outcome, std::string> run_opener(std::string const& program, std::string const& argument)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return std::unexpected("failed to start " + program + ": " + os_error_text(errno));
    Fd read_end(fds[0]);
    Fd write_end(fds[1]);

    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), STDERR_FILENO);
    // Descriptors of the application (database, watches) are not the opener's business.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);

    std::string program_arg = program;
    std::string target_arg = argument;
    char* argv[] = { program_arg.data(), target_arg.data(), nullptr };
    pid_t pid = 0;
    int const spawn_error = posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv, environ);
    if (spawn_error != 0)
        return std::unexpected("failed to start " + program + ": " + os_error_text(spawn_error));
    (void)write_end.close();

    Outcome outcome;
    bool pipe_open = true;
    for (;;) {
        if (pipe_open) {
            pollfd entry { read_end.get(), POLLIN, 0 };
            // The short timeout bounds how late the exit of an opener whose pipe stays open is seen.
            if (poll(&entry, 1, 50) > 0)
                pipe_open = read_available(read_end.get(), outcome.error_output);
        }
        int status = 0;
        pid_t const done = waitpid(pid, &status, pipe_open ? WNOHANG : 0);
        if (done == pid) {
            if (pipe_open)
                read_available(read_end.get(), outcome.error_output);
            outcome.status = status;
            return outcome;
        }
        if (done < 0 && errno != EINTR)
            return std::unexpected("failed to wait for " + program + ": " + os_error_text(errno));
    }
}

Result<void> reveal_parent(std::filesystem::path const& file)
{
    auto const parent = file.parent_path();
    if (parent.empty() || parent == file)
        return std::unexpected(make_error(ErrorKind::FileNotFound, std::string(no_parent_folder_message)));
    auto const opened = open_with_opener(parent.native());
    if (!opened)
        return std::unexpected(make_error(ErrorKind::Other, opened.error()));
    return {};
}

// Asks the file manager to show `file` selected (org.freedesktop.FileManager1.ShowItems). A
// connection of its own, closed afterwards: the shared session-bus connection would end the whole
// process if the bus went away.
bool show_in_file_manager(std::filesystem::path const& file)
{
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    gchar* address = uri ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr) : nullptr;
    GDBusConnection* bus = address
        ? g_dbus_connection_new_for_address_sync(address,
              GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
              nullptr, nullptr, nullptr)
        : nullptr;
    g_free(address);
    GVariant* reply = nullptr;
    if (bus) {
        gchar const* uris[] = { uri, nullptr };
        reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
            G_DBUS_CALL_FLAGS_NONE, file_manager_timeout_ms, nullptr, nullptr);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    g_free(uri);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

}

void set_opener_program(std::string program)
{
    std::lock_guard lock(opener_mutex);
    opener_override = std::move(program);
}

std::string opener_program()
{
    std::lock_guard lock(opener_mutex);
    return opener_override.empty() ? std::string(default_opener) : opener_override;
}

std::optional<std::string> external_link(std::string_view url)
{
    auto const link = text::trim_white_space(url);
    for (std::string_view scheme : { "http://", "https://", "mailto:" })
        if (text::starts_with_ascii_nocase(link, scheme))
            return std::string(link);
    return std::nullopt;
}

std::expected<void, std::string> open_with_opener(std::string const& target)
{
    auto const program = opener_program();
    auto const outcome = run_opener(program, target);
    if (!outcome)
        return std::unexpected(outcome.error());
    int const status = outcome->status;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    std::string text = program;
    if (WIFEXITED(status))
        text += " exited with status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        text += " was terminated by signal " + std::to_string(WTERMSIG(status));
    else
        text += " failed";
    auto const detail = path_text(std::filesystem::path(outcome->error_output));
    auto const shown = text::trim_white_space(detail);
    if (!shown.empty()) {
        text += ": ";
        text += shown;
    }
    return std::unexpected(text);
}

Result<void> open_external(std::string const& url)
{
    auto const link = external_link(url);
    if (!link)
        return std::unexpected(make_error(ErrorKind::Other, std::string(blocked_link_message)));
    auto const opened = open_with_opener(*link);
    if (!opened)
        return std::unexpected(make_error(ErrorKind::Other, opened.error()));
    return {};
}

Result<void> reveal_in_file_explorer(PathBroker const& broker, std::string const& path)
{
    auto const file = authorized_read_path(broker, path);
    if (!file)
        return std::unexpected(broker_error(file.error()));
    if (show_in_file_manager(*file))
        return {};
    return reveal_parent(*file);
}

Result<void> edit_image_external(PathBroker const& broker, std::string const& path)
{
    auto const file = authorized_read_path(broker, path);
    if (!file)
        return std::unexpected(broker_error(file.error()));
    auto const opened = open_with_opener(file->native());
    if (!opened)
        return std::unexpected(make_error(ErrorKind::Other, opened.error()));
    return {};
}

Result<void> open_devtools(WebviewHost* webview)
{
    if (!webview)
        return std::unexpected(make_error(ErrorKind::Other, "no webview to inspect"));
    webview->open_inspector();
    return {};
}

Result<void> print_current_webview(WebviewHost* webview)
{
    if (!webview)
        return std::unexpected(make_error(ErrorKind::Other, "no webview to print"));
    if (auto printed = webview->print_view(); !printed)
        return std::unexpected(make_error(ErrorKind::Other, printed.error()));
    return {};
}

}
