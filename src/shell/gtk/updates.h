// The shell's update calls: "update_check" answers the newer release (or null), "update_install"
// downloads, verifies and installs it, sending "update-progress" events while the package
// arrives. Both do their network work on the worker pool and answer on the main thread.
#pragma once

#include <filesystem>

#include "shell/shell.h"

namespace tessel::shell {

// `allow_key_override`: only automation builds with test hooks may take the public key from the
// environment.
void update_check(bool allow_key_override, Reply reply);
void update_install(bool allow_key_override, std::filesystem::path executable, EventSink& events, Reply reply);

}
