// Reading the desktop clipboard for the "paste to open" flow: file references first (each
// granted for reading), then an image (written as a PNG file into a private folder under the
// temporary folder and granted), then plain text exactly as copied, else nothing usable.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "access/path_broker.h"
#include "base/error.h"
#include "shell/shell.h"

namespace tessel::commands {

inline constexpr std::string_view clipboard_folder_name = "tessel-clipboard";
// Images older than this are removed whenever a new one is written.
inline constexpr std::chrono::seconds clipboard_image_lifetime { 3600 };

// "<temporary folder>/tessel-clipboard".
std::filesystem::path clipboard_image_folder();

// Command read_clipboard_content ("worker"): {kind: "files", paths} | {kind: "image", path} |
// {kind: "text", text} | {kind: "empty"}. Fails (kind `clipboard`) only when the clipboard holds
// an image and the image folder cannot be made; files older than the lifetime are pruned from the
// folder whenever an image is written.
Result<nlohmann::json> read_clipboard_content(PathBroker& broker, shell::Clipboard& clipboard, std::filesystem::path const& folder);

}
