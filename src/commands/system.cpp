/*
 * Checks what the front end asks to hand off and passes it to the desktop service: links must pass
 * the scheme check in external_link, and files must be granted by the path broker. Each function
 * ends its HandedOff callback exactly once, either at once with an error when a check fails, or
 * through desktop.open or desktop.reveal, which call it when the outside program has started or
 * failed.
 */
#include "commands/system.h"

#include "access/authorize.h"
#include "base/text.h"

namespace tessel::commands {

std::optional<std::string> external_link(std::string_view url)
{
    auto const link = text::trim_white_space(url);
    for (std::string_view scheme : { "http://", "https://", "mailto:" })
        if (text::starts_with_ascii_nocase(link, scheme))
            return std::string(link);
    return std::nullopt;
}

void open_external(shell::Desktop& desktop, std::string const& url, HandedOff done)
{
    auto const link = external_link(url);
    if (!link)
        return done(std::unexpected(make_error(ErrorKind::Other, std::string(blocked_link_message))));
    desktop.open(*link, std::move(done));
}

void reveal_in_file_explorer(PathBroker const& broker, shell::Desktop& desktop, std::string const& path, HandedOff done)
{
    auto const file = authorized_read_path(broker, path);
    if (!file)
        return done(std::unexpected(file.error()));
    auto const folder = file->parent_path();
    // The callback holds desktop by reference, so the desktop must outlive the reveal; file and
    // folder are captured by value because the locals are gone by the time it runs.
    desktop.reveal(*file, [&desktop, file = *file, folder, done = std::move(done)](bool shown) mutable {
        if (shown)
            return done({});
        // No file manager to select the file: its folder, opened, is the next best thing.
        if (folder.empty() || folder == file)
            return done(std::unexpected(make_error(ErrorKind::FileNotFound, std::string(no_parent_folder_message))));
        desktop.open(folder.native(), std::move(done));
    });
}

void edit_image_external(PathBroker const& broker, shell::Desktop& desktop, std::string const& path, HandedOff done)
{
    auto const file = authorized_read_path(broker, path);
    if (!file)
        return done(std::unexpected(file.error()));
    desktop.open(file->native(), std::move(done));
}

Result<void> open_devtools(shell::Webview* webview)
{
    if (!webview)
        return std::unexpected(make_error(ErrorKind::Other, "no webview to inspect"));
    webview->open_inspector();
    return {};
}

Result<void> print_current_webview(shell::Webview* webview)
{
    if (!webview)
        return std::unexpected(make_error(ErrorKind::Other, "no webview to print"));
    return webview->print_view();
}

}
