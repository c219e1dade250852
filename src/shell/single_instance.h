// One Tessel per user and data directory. The first launch binds an abstract Unix socket named
// after the data directory (which needs no session bus) before it does anything else; binding is
// atomic, so of two launches however close together exactly one wins. Every other launch hands its
// arguments and working folder to the winner over that socket and ends.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "second_launch.h"

namespace tessel::shell {

using SecondLaunchHandler = std::function<void(second_launch::Launch launch)>;

// The bound socket of the one instance. Launches that arrive before listen() wait in its backlog.
class InstanceListener {
public:
    explicit InstanceListener(int fd);
    ~InstanceListener();
    InstanceListener(InstanceListener const&) = delete;
    InstanceListener& operator=(InstanceListener const&) = delete;

    // Hands every later launch to `handler` on the main loop. Only peers of the same user are
    // heard, and a message that is not a launch is refused.
    void listen(SecondLaunchHandler handler);

private:
    int m_fd;
    unsigned m_source = 0;
    SecondLaunchHandler m_handler;
};

struct InstanceClaim {
    enum class Outcome {
        First,      // this process is the one instance: `listener` is set
        HandedOver, // the running instance took this launch: end
        Refused,    // an instance runs but did not take this launch (`problem` says why): end
        Alone,      // no socket could be set up (`problem`): run without single-instance
    } outcome;
    std::unique_ptr<InstanceListener> listener;
    std::string problem;
};

// Becomes the one instance for `data_directory`, or hands `launch` to the instance that is.
// A hand-over waits until the running instance has taken it, which may be while it is still
// starting up.
InstanceClaim claim_instance(std::filesystem::path const& data_directory, second_launch::Launch const& launch);

}
