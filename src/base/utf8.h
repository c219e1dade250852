// UTF-8 as the Unicode standard defines it and the WHATWG decoder reads it: the one decoder of
// the backend. A sequence is ill-formed when its first byte cannot start one (80–C1, F5–FF), when
// a byte that should continue it does not (the second byte's range narrows after E0, ED, F0 and
// F4, which rules out overlong forms, surrogates and values past U+10FFFF), or when the text
// ends inside it.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessel::utf8 {

inline constexpr char32_t replacement = U'\uFFFD';

// One step of decoding at `at` (before the end of `text`): a scalar value and the length of its
// sequence; or, for an ill-formed sequence, U+FFFD and the length of its maximal subpart (at
// least 1), which a decoder replaces by one U+FFFD before it goes on after it.
struct Step {
    char32_t value;
    std::size_t length;
    bool valid;
};

constexpr Step step(std::string_view text, std::size_t at)
{
    auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char const lead = byte(at);
    if (lead < 0x80)
        return { lead, 1, true };
    int trail = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return { replacement, 1, false };
    }
    std::size_t length = 1;
    for (int k = 0; k < trail; ++k) {
        if (at + length >= text.size())
            return { replacement, length, false };
        unsigned char const next = byte(at + length);
        if (next < low || next > high)
            return { replacement, length, false };
        value = value << 6 | (next & 0x3F);
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    return { value, length, true };
}

// Whether every sequence of `text` is well-formed. NUL characters are valid.
bool is_valid(std::string_view text);

}
