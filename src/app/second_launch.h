// What a later launch of Tessel hands to the instance that is already running: its arguments,
// program first, and the working folder it was started in, so that relative paths mean what they
// meant where they were typed. On the wire it is one JSON object,
// {"arguments": ["tessel", "notes.md", ...], "cwd": "/home/someone/docs"}.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel::second_launch {

struct Launch {
    std::vector<std::string> arguments;
    // Absolute, or empty when the launch could not tell.
    std::string working_directory;
};

// Bytes that are not valid UTF-8 are sent as U+FFFD.
std::string encode(Launch const& launch);

// The launch a message describes; none for anything else: text that is not JSON, another shape,
// an argument that is not a string, a missing or non-string "cwd". Other members are ignored.
std::optional<Launch> decode(std::string_view message);

}
