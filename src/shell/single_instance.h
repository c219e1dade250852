// One Tessel per user and data directory: a later launch hands its arguments to the running process
// over an abstract Unix socket (which needs no session bus) and ends.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "second_launch.h"

namespace tessel::shell {

// True when a running instance accepted the arguments; this process should then end.
bool forward_to_running_instance(std::filesystem::path const& data_directory, std::vector<std::string> const& arguments);

using SecondLaunchHandler = std::function<void(second_launch::Launch launch)>;

// Listens for later launches on the main loop; the handler runs on the main thread. Only peers of
// the same user are heard, and a message that is not a launch is refused. False when the socket
// could not be set up (the app then runs without it).
bool listen_for_second_launches(std::filesystem::path const& data_directory, SecondLaunchHandler handler);

}
