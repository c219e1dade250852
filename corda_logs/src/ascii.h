// Case folding for the kit's own comparisons (keys, level and event names): ASCII only, so
// the result never depends on the locale.
#pragma once

#include <string>
#include <string_view>

namespace corda_logs {

inline std::string ascii_lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}
