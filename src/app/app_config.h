// The built-in application configuration: names, window geometry, the origin the front end is
// served from and its content security policy. Nothing here is read from a file at run time.
#pragma once

#include <string_view>

namespace tessel::config {

inline constexpr std::string_view product_name = "Tessel";
inline constexpr std::string_view identifier = "app.tessel";
inline constexpr std::string_view program_name = "tessel";
inline constexpr std::string_view main_window_label = "main";
inline constexpr std::string_view window_title = "Tessel";
inline constexpr int initial_width = 1100;
inline constexpr int initial_height = 750;
inline constexpr int minimum_width = 360;
inline constexpr int minimum_height = 420;

// The front end is served from "tessel://app/"; "index.html" is its entry.
inline constexpr std::string_view app_scheme = "tessel";
inline constexpr std::string_view app_origin = "tessel://app";
inline constexpr std::string_view entry_document = "index.html";
inline constexpr std::string_view stream_scheme = "tessel-stream";

// Content-Security-Policy header of every page the app scheme serves.
std::string_view content_security_policy();

// The version of this build (the project version of the build files).
std::string_view app_version();

// Updater deployment settings, fixed at build time: the feed's base address ("" when none is
// configured) and the minisign public key (base64 of the key file).
std::string_view update_feed();
std::string_view update_public_key();

// Updater endpoint path and query; the host is a deployment setting.
inline constexpr std::string_view update_manifest_path = "/v1/apps/tessel/releases/latest.json";
inline constexpr std::string_view update_manifest_query = "platform={{target}}";

}
