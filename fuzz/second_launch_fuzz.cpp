// Messages on the hand-over socket come from any program of the same user: whatever arrives is
// either refused or read as a launch that encodes back to the same launch, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/second_launch.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view const message(reinterpret_cast<char const*>(data), size);
    auto const launch = tessel::second_launch::decode(message);
    if (!launch)
        return 0;
    auto const again = tessel::second_launch::decode(tessel::second_launch::encode(*launch));
    if (!again || again->arguments != launch->arguments || again->working_directory != launch->working_directory)
        __builtin_trap();
    return 0;
}
