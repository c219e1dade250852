// The script injected into the app's own top-level document before any of its scripts run. It
// defines window.tesselShell (invoke, listen, call) and the function the backend calls to deliver
// events. Every message it sends carries the per-process secret, which only this script knows.
#pragma once

#include <string>
#include <string_view>

namespace tessel::shell {

inline constexpr std::string_view message_handler_name = "tessel";
inline constexpr std::string_view dispatch_function = "__tesselDispatch";

std::string bridge_script(std::string_view secret, bool bare);

}
