// Hand-offs to the rest of the desktop: web and mail links to the user's browser or mail
// program, a document to the file manager, an image to its default editor. Links are limited to
// http, https and mailto; files go through the path broker first. Everything here runs the
// desktop's opener program ("xdg-open") or asks the file manager over the session bus.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error.h"
#include "path_broker.h"

namespace tessel::commands {

// The webview the commands act on: its web inspector and its printing.
class WebviewHost {
public:
    virtual ~WebviewHost() = default;
    virtual void open_inspector() = 0;
    // Shows the print dialog for the current page; an error text when printing fails.
    virtual std::expected<void, std::string> print_view() = 0;
};

inline constexpr std::string_view blocked_link_message = "blocked: only http(s)/mailto links open externally";
inline constexpr std::string_view no_parent_folder_message = "file has no parent folder";

// The program that opens a file or URL with the user's default application. A bare name is
// looked up on the program search path.
inline constexpr std::string_view default_opener = "xdg-open";

// Replaces the opener program for the rest of the process (tests substitute a script);
// an empty name restores the default.
void set_opener_program(std::string program);
std::string opener_program();

// `url` trimmed of Unicode white space at both ends, if it is an http, https or mailto link (scheme in
// any letter case); nullopt for anything else, relative links included.
std::optional<std::string> external_link(std::string_view url);

// Runs the opener with `target` as its only argument, standard input and output discarded,
// and waits for it. Fails with a text that includes the program's standard error when it cannot
// be started or exits with a non-zero status.
std::expected<void, std::string> open_with_opener(std::string const& target);

// Command open_external ("main"; argument `url`): kind `other` with blocked_link_message for
// links that are not http, https or mailto, and with the opener's text when it fails.
Result<void> open_external(std::string const& url);

// Command reveal_in_file_explorer ("main"; argument `path`): shows the granted file selected
// in the file manager; when no file manager answers on the session bus, opens its folder instead.
Result<void> reveal_in_file_explorer(PathBroker const& broker, std::string const& path);

// Command edit_image_external ("main"; argument `path`): opens the granted file with the
// default application for its type. Whether it is an image is not checked.
Result<void> edit_image_external(PathBroker const& broker, std::string const& path);

// Command open_devtools ("main"): opens the web inspector of the app's webview.
Result<void> open_devtools(WebviewHost* webview);

// Command print_current_webview ("main"): kind `other` with the shell's text when printing fails.
Result<void> print_current_webview(WebviewHost* webview);

}
