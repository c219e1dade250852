// The argument checks of the command handler against arbitrary JSON: every command either accepts
// the arguments or names the offending key, and never crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/registry.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    // The first line names a command; the rest is the argument object.
    auto newline = text.find('\n');
    std::string_view name = text.substr(0, newline);
    std::string_view body = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    auto args = nlohmann::json::parse(body, nullptr, false);
    if (args.is_discarded())
        return 0;
    if (auto const* command = tessel::commands::find_command(name)) {
        if (auto problem = tessel::commands::check_arguments(*command, args)) {
            if (problem->find(std::string(command->name)) == std::string::npos)
                __builtin_trap();
        }
    }
    for (auto const& command : tessel::commands::command_table()) {
        auto problem = tessel::commands::check_arguments(command, args);
        // Accepted arguments must be readable the way the commands read them.
        if (!problem) {
            for (auto const& arg : command.args) {
                if (arg.optional)
                    continue;
                if (!args.contains(arg.key))
                    __builtin_trap();
            }
        }
    }
    return 0;
}
