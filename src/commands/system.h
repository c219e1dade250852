// Hand-offs to the rest of the desktop: web and mail links to the user's browser or mail
// program, a document to the file manager, an image to its default editor. Links are limited to
// http, https and mailto; files go through the path broker first. The desktop's services only
// start something outside the application, so these commands answer later, when it has started
// or failed, and the window never waits for another program meanwhile.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "access/path_broker.h"
#include "base/error.h"
#include "shell/shell.h"

namespace tessel::commands {

inline constexpr std::string_view blocked_link_message = "blocked: only http(s)/mailto links open externally";
inline constexpr std::string_view no_parent_folder_message = "file has no parent folder";

// How a hand-off ends; called exactly once, possibly from another thread. An opener failure is
// kind `other` with the opener's text.
using HandedOff = shell::Desktop::Opened;

// `url` trimmed of Unicode white space at both ends, if it is an http, https or mailto link
// (scheme in any letter case); nullopt for anything else, relative links included.
std::optional<std::string> external_link(std::string_view url);

// Command open_external (argument `url`): kind `other` with blocked_link_message for links that
// are not http, https or mailto (nothing is started), and with the opener's text when it fails.
void open_external(shell::Desktop& desktop, std::string const& url, HandedOff done);

// Command reveal_in_file_explorer (argument `path`): shows the granted file selected in the file
// manager; when no file manager is running, opens its folder instead.
void reveal_in_file_explorer(PathBroker const& broker, shell::Desktop& desktop, std::string const& path, HandedOff done);

// Command edit_image_external (argument `path`): opens the granted file with the default
// application for its type. Whether it is an image is not checked.
void edit_image_external(PathBroker const& broker, shell::Desktop& desktop, std::string const& path, HandedOff done);

// Command open_devtools ("main"): opens the web inspector of the app's webview.
Result<void> open_devtools(shell::Webview* webview);

// Command print_current_webview ("main"): kind `other` with the shell's text when printing fails.
Result<void> print_current_webview(shell::Webview* webview);

}
