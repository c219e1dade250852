// Small text helpers shared across the backend: ASCII case folding and comparison, and trimming of
// Unicode white space.
#pragma once

#include <string>
#include <string_view>

namespace tessel::text {

// A to Z become a to z; every other byte stays as it is.
constexpr char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
std::string ascii_lower(std::string_view text);

bool equals_ascii_nocase(std::string_view a, std::string_view b);
bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix);
bool contains_ascii_nocase(std::string_view text, std::string_view part);

// Whether the code point has Unicode's White_Space property (tab to carriage return, space, next
// line, no-break space, the typographic spaces, the line and paragraph separators, ...).
bool is_white_space(char32_t c);

// `text` (UTF-8) without the Unicode white space at either end. Trimming stops at a byte sequence
// that is not valid UTF-8.
std::string_view trim_white_space(std::string_view text);

}
