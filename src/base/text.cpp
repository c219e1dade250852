/*
 * Folds ASCII case for comparisons and leaves every non-ASCII byte untouched. Trims Unicode white
 * space from UTF-8 text through the shared step decoder.
 */
#include "base/text.h"

#include <algorithm>
#include <optional>

#include "base/utf8.h"

namespace tessel::text {

std::string ascii_lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = ascii_lower(c);
    return lower;
}

bool equals_ascii_nocase(std::string_view a, std::string_view b)
{
    // The sizes are checked first so ranges::equal compares same-length ranges. Multi-byte UTF-8
    // sequences must match byte for byte.
    return a.size() == b.size()
        && std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equals_ascii_nocase(text.substr(0, prefix.size()), prefix);
}

bool contains_ascii_nocase(std::string_view text, std::string_view part)
{
    // The empty-part check covers empty text. There search returns begin, which equals end, so ""
    // would otherwise not be found in "".
    return std::ranges::search(text, part, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); }).begin()
        != text.end()
        || part.empty();
}

bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text)
{
    while (!text.empty()) {
        auto const first = utf8::step(text, 0);
        if (!first.valid || !is_white_space(first.value))
            break;
        text.remove_prefix(first.length);
    }
    while (!text.empty()) {
        // The last sequence starts at the last byte that is not a continuation byte.
        std::size_t start = text.size() - 1;
        // Steps back at most three bytes, since a sequence is at most four. A longer run of
        // continuation bytes leaves start on a byte that step rejects, and trimming stops.
        while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        auto const last = utf8::step(text, start);
        if (!last.valid || start + last.length != text.size() || !is_white_space(last.value))
            break;
        text.remove_suffix(last.length);
    }
    return text;
}

}
