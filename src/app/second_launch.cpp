/*
 * Turns a Launch into the one-line JSON message and back. Decode accepts only the shape encode
 * writes and returns none instead of throwing.
 */
#include "app/second_launch.h"

#include <nlohmann/json.hpp>

namespace tessel::second_launch {

using nlohmann::json;

std::string encode(Launch const& launch)
{
    json const message { { "arguments", launch.arguments }, { "cwd", launch.working_directory } };
    // With no indentation and the replace handler, invalid UTF-8 in an argument or folder becomes
    // U+FFFD instead of making dump throw.
    return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<Launch> decode(std::string_view message)
{
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // ends in nullopt.
    json const parsed = json::parse(message, nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    auto const arguments = parsed.find("arguments");
    auto const directory = parsed.find("cwd");
    if (arguments == parsed.end() || !arguments->is_array() || directory == parsed.end() || !directory->is_string())
        return std::nullopt;
    Launch launch;
    for (auto const& argument : *arguments) {
        if (!argument.is_string())
            return std::nullopt;
        launch.arguments.push_back(argument.get<std::string>());
    }
    launch.working_directory = directory->get<std::string>();
    return launch;
}

}
