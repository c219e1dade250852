/*
 * ASCII-only case folding and comparison, plus trimming of white space, which decodes UTF-8 with
 * its own strict decoder.
 */
#include "text.h"

#include <algorithm>
#include <optional>

namespace tessel::text {

namespace {

struct Scalar {
    char32_t value;
    std::size_t length;
};

// The code point whose UTF-8 encoding starts at `at`; none for an invalid or cut-off sequence.
std::optional<Scalar> scalar_at(std::string_view text, std::size_t at)
{
    // `at` must be below text.size(); the bytes after the lead are bounds-checked before they are
    // read.
    auto const byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char const lead = byte(at);
    if (lead < 0x80)
        return Scalar { lead, 1 };
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // The lead byte fixes the sequence length and the smallest value that length may encode; a
    // lone continuation byte or a lead of 0xF8 and above is refused.
    if ((lead & 0xE0) == 0xC0)
        length = 2, value = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, value = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, value = lead & 0x07, minimum = 0x10000;
    else
        return std::nullopt;
    if (at + length > text.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return std::nullopt;
        value = value << 6 | (byte(at + i) & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates. E.g. C3 A9 gives 0xE9 with
    // length 2, but C0 80 decodes to 0, below 0x80, and is refused.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return Scalar { value, length };
}

}

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string ascii_lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = ascii_lower(c);
    return lower;
}

bool equals_ascii_nocase(std::string_view a, std::string_view b)
{
    // Bytes outside A–Z must match exactly, so non-ASCII letters in different cases never compare
    // equal.
    return a.size() == b.size()
        && std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equals_ascii_nocase(text.substr(0, prefix.size()), prefix);
}

bool contains_ascii_nocase(std::string_view text, std::string_view part)
{
    // An empty `part` counts as contained in any text, the empty text included.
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
    // Trimming stops at the first sequence that is invalid or not white space, so broken UTF-8 is
    // never cut into.
    while (!text.empty()) {
        auto const first = scalar_at(text, 0);
        if (!first || !is_white_space(first->value))
            break;
        text.remove_prefix(first->length);
    }
    while (!text.empty()) {
        // The last sequence starts at the last byte that is not a continuation byte.
        std::size_t start = text.size() - 1;
        // At most three continuation bytes are skipped back. If the sequence found there does not
        // end exactly at the end of the text, trimming stops.
        while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        auto const last = scalar_at(text, start);
        if (!last || start + last->length != text.size() || !is_white_space(last->value))
            break;
        text.remove_suffix(last->length);
    }
    return text;
}

}
