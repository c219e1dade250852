// The shell's update calls: "update_check" answers the newer release (or null), "update_install"
// downloads, verifies and installs it, sending "update-progress" events while the package
// arrives. Both do their network work on the worker pool and answer on the main thread.
#pragma once

#include <filesystem>

#include "shell/shell.h"

namespace tessel::shell {

// `test_hooks`: the end-to-end tests' key may replace the built-in one (in builds with test hooks,
// under automation, only).
void update_check(bool test_hooks, Reply reply);
void update_install(bool test_hooks, std::filesystem::path executable, EventSink& events, Reply reply);

}
