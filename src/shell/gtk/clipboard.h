// The GTK clipboard, read from a worker thread: each call asks on the main thread (where GTK
// lives) and waits for the owner's answer, giving up after a few seconds.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessel::shell {

std::vector<std::string> gtk_clipboard_file_paths();
std::optional<std::string> gtk_clipboard_png();
std::optional<std::string> gtk_clipboard_text();

}
