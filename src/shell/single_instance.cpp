/*
 * Makes the first launch for a data directory the one that receives every later launch for it.
 * Each process derives the same abstract Unix socket name from its user id and a hash of the data
 * directory. listen_for_second_launches binds that name and adds a main-loop watch; on each
 * connection the watch checks the peer's user, reads the whole message, replies "ok\n" or "no\n"
 * and then passes a decoded launch to the handler. forward_to_running_instance sends the arguments
 * and working directory and succeeds only on an "ok\n" reply.
 */
#include "shell/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <glib-unix.h>
#include <glib.h>

namespace tessel::shell {

namespace {

// The loop in read_until_end checks the size before each recv, so a message stops growing once it
// passes 1048576 bytes and can hold at most 1048576 + 4096 bytes.
constexpr size_t message_limit = 1 << 20;

// Abstract socket names are per network namespace and carry no permissions, so the name only
// separates data directories; the peer's user is checked on every connection.
sockaddr_un socket_address(std::filesystem::path const& data_directory, socklen_t& length)
{
    // The hex SHA-256 digest of the path keeps the name a fixed length. Only its first 32
    // characters are used.
    char* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, data_directory.c_str(), -1);
    std::string name = "app.tessel/" + std::to_string(getuid()) + "/" + std::string(digest).substr(0, 32);
    g_free(digest);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // A leading NUL in sun_path puts the name in the abstract namespace, so no file is created.
    address.sun_path[0] = '\0';
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // The length counts the family field, the leading NUL and the name, with no terminator. For
    // uid 1000 the name has 11 + 4 + 1 + 32 = 48 bytes, so the length is 2 + 1 + 48 = 51 on Linux.
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

// When a timeout passes, a blocked send or recv fails, which ends write_all or read_until_end.
void set_timeouts(int fd, int seconds)
{
    timeval timeout { seconds, 0 };
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool write_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        // With MSG_NOSIGNAL, a peer that has gone away gives EPIPE instead of a SIGPIPE that would
        // end the process.
        ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data.remove_prefix(size_t(sent));
    }
    return true;
}

// Reads until the peer shuts down its write side, an error occurs or the timeout passes. In each
// case it returns whatever has arrived.
std::string read_until_end(int fd)
{
    std::string data;
    char buffer[4096];
    while (data.size() <= message_limit) {
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        data.append(buffer, size_t(got));
    }
    return data;
}

struct Listener {
    int fd;
    SecondLaunchHandler handler;
};

gboolean on_connection(gint fd, GIOCondition, gpointer data)
{
    auto* listener = static_cast<Listener*>(data);
    // The accepted socket blocks, unlike the listening one. A failed accept only leaves the watch
    // in place.
    int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0)
        return G_SOURCE_CONTINUE;
    ucred credentials {};
    socklen_t size = sizeof credentials;
    // Abstract names carry no permissions, so SO_PEERCRED supplies the only user check.
    if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != getuid()) {
        close(peer);
        return G_SOURCE_CONTINUE;
    }
    // The read below runs on the main loop, so a peer that never half-closes can hold it for at
    // most 2 s.
    set_timeouts(peer, 2);
    // Any program of this user can connect: whatever it sends is only acted on if it is a launch.
    auto launch = second_launch::decode(read_until_end(peer));
    // The reply goes out before the handler runs, so the sending process can end without waiting
    // for the handler's work.
    write_all(peer, launch ? "ok\n" : "no\n");
    close(peer);
    if (launch)
        listener->handler(std::move(*launch));
    return G_SOURCE_CONTINUE;
}

}

bool forward_to_running_instance(std::filesystem::path const& data_directory, std::vector<std::string> const& arguments)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    socklen_t length = 0;
    auto address = socket_address(data_directory, length);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        close(fd);
        return false;
    }
    // The sender waits up to 5 s, longer than the listener's 2 s.
    set_timeouts(fd, 5);
    second_launch::Launch launch { arguments, {} };
    // getcwd with a null buffer allocates, hence free. If it fails, the working directory stays
    // empty.
    if (char* cwd = ::getcwd(nullptr, 0)) {
        launch.working_directory = cwd;
        std::free(cwd);
    }
    bool sent = write_all(fd, second_launch::encode(launch));
    // Half-closing marks the end of the message for the listener's read_until_end. Without it the
    // listener would wait out its timeout.
    shutdown(fd, SHUT_WR);
    // Wait for the running instance to take the arguments before this process ends.
    std::string reply = sent ? read_until_end(fd) : std::string();
    close(fd);
    return reply == "ok\n";
}

bool listen_for_second_launches(std::filesystem::path const& data_directory, SecondLaunchHandler handler)
{
    // Non-blocking, so an accept whose connection has already gone fails instead of stalling the
    // main loop.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    socklen_t length = 0;
    auto address = socket_address(data_directory, length);
    // bind fails if another process already holds the name; that instance stays the one.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return false;
    }
    // Lives as long as the process.
    auto* listener = new Listener { fd, std::move(handler) };
    // The source id is not kept, so the watch stays until the process ends.
    g_unix_fd_add(fd, G_IO_IN, on_connection, listener);
    return true;
}

}
