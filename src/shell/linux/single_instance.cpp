// The single-instance hand-over on Linux: an abstract Unix socket named after the data directory,
// which needs no session bus (GApplication silently stops being unique without one). The first
// launch binds it before it does anything else; binding is atomic, so of two launches however
// close together exactly one wins.
#include "shell/shell.h"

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

constexpr size_t message_limit = 1 << 20;

// Abstract socket names are per network namespace and carry no permissions, so the name only
// separates data directories; the peer's user is checked on every connection.
sockaddr_un socket_address(std::filesystem::path const& data_directory, socklen_t& length)
{
    char* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, data_directory.c_str(), -1);
    std::string name = "app.tessel/" + std::to_string(getuid()) + "/" + std::string(digest).substr(0, 32);
    g_free(digest);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    address.sun_path[0] = '\0';
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

// How long a hand-over waits for the running instance, which may still be starting.
constexpr int hand_over_seconds = 30;
// How often a launch tries again when the instance it found went away in between.
constexpr int claim_attempts = 5;

std::string system_text(int number)
{
    return std::strerror(number);
}

void set_timeouts(int fd, int seconds)
{
    timeval timeout { seconds, 0 };
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool write_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data.remove_prefix(size_t(sent));
    }
    return true;
}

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

gboolean on_connection(gint fd, GIOCondition, gpointer data)
{
    auto const& handler = *static_cast<SecondLaunchHandler const*>(data);
    int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0)
        return G_SOURCE_CONTINUE;
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != getuid()) {
        close(peer);
        return G_SOURCE_CONTINUE;
    }
    set_timeouts(peer, 2);
    // Any program of this user can connect: whatever it sends is only acted on if it is a launch.
    auto launch = second_launch::decode(read_until_end(peer));
    write_all(peer, launch ? "ok\n" : "no\n");
    close(peer);
    if (launch)
        handler(std::move(*launch));
    return G_SOURCE_CONTINUE;
}

enum class HandOver { Taken, Gone, Refused };

// Sends `launch` to the instance listening at `address` and waits for its answer.
HandOver hand_over(sockaddr_un const& address, socklen_t length, second_launch::Launch const& launch, std::string& problem)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        problem = system_text(errno);
        return HandOver::Refused;
    }
    set_timeouts(fd, hand_over_seconds);
    if (connect(fd, reinterpret_cast<sockaddr const*>(&address), length) != 0) {
        // The instance ended between the failed bind and here: the name may be free now.
        int const number = errno;
        close(fd);
        problem = system_text(number);
        return number == ECONNREFUSED || number == ENOENT ? HandOver::Gone : HandOver::Refused;
    }
    bool const sent = write_all(fd, second_launch::encode(launch));
    shutdown(fd, SHUT_WR);
    std::string const reply = sent ? read_until_end(fd) : std::string();
    close(fd);
    if (reply == "ok\n")
        return HandOver::Taken;
    problem = reply.empty() ? "it did not answer" : "it refused the launch";
    return HandOver::Refused;
}

// The bound socket of the one instance; connections wait in its backlog until listen().
class SocketListener final : public InstanceListener {
public:
    explicit SocketListener(int fd)
        : m_fd(fd)
    {
    }
    ~SocketListener() override
    {
        if (m_source)
            g_source_remove(m_source);
        close(m_fd);
    }
    SocketListener(SocketListener const&) = delete;
    SocketListener& operator=(SocketListener const&) = delete;

    void listen(SecondLaunchHandler handler) override
    {
        m_handler = std::move(handler);
        if (!m_source)
            m_source = g_unix_fd_add(m_fd, G_IO_IN, on_connection, &m_handler);
    }

private:
    int m_fd;
    guint m_source = 0;
    SecondLaunchHandler m_handler;
};

}

InstanceClaim claim_instance(std::filesystem::path const& data_directory, second_launch::Launch const& launch)
{
    socklen_t length = 0;
    auto const address = socket_address(data_directory, length);
    std::string problem;
    for (int attempt = 0; attempt < claim_attempts; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return { InstanceClaim::Outcome::Alone, nullptr, system_text(errno) };
        // Whoever binds the name first is the instance; it listens at once, so a launch that
        // comes while it is still starting waits in the backlog instead of starting as well.
        if (bind(fd, reinterpret_cast<sockaddr const*>(&address), length) == 0) {
            if (::listen(fd, 16) == 0)
                return { InstanceClaim::Outcome::First, std::make_unique<SocketListener>(fd), {} };
            int const number = errno;
            close(fd);
            return { InstanceClaim::Outcome::Alone, nullptr, system_text(number) };
        }
        int const number = errno;
        close(fd);
        if (number != EADDRINUSE)
            return { InstanceClaim::Outcome::Alone, nullptr, system_text(number) };
        switch (hand_over(address, length, launch, problem)) {
        case HandOver::Taken:
            return { InstanceClaim::Outcome::HandedOver, nullptr, {} };
        case HandOver::Refused:
            return { InstanceClaim::Outcome::Refused, nullptr, problem };
        case HandOver::Gone:
            continue;
        }
    }
    return { InstanceClaim::Outcome::Refused, nullptr, problem };
}

}
