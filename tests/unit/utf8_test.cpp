#include "base/utf8.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tessel;

namespace {

// Every step of decoding `bytes`: the values (U+FFFD for an ill-formed sequence) and lengths.
std::vector<std::pair<char32_t, std::size_t>> steps(std::string_view bytes)
{
    std::vector<std::pair<char32_t, std::size_t>> out;
    for (std::size_t at = 0; at < bytes.size();) {
        auto const next = utf8::step(bytes, at);
        EXPECT_EQ(next.valid, next.value != utf8::replacement) << at;
        out.emplace_back(next.value, next.length);
        at += next.length;
    }
    return out;
}

}

TEST(Utf8, ValidatesWellFormedText)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    std::vector<Case> const cases {
        { "", true },
        { "plain ASCII", true },
        { std::string("nul\0inside", 10), true },
        { "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", true },
        { "\xC3", false },
        { "\xC0\xAF", false },              // overlong
        { "\xE0\x80\xAF", false },          // overlong
        { "\xED\xA0\x80", false },          // surrogate
        { "\xF4\x90\x80\x80", false },      // above U+10FFFF
        { "\xF8\x88\x80\x80\x80", false },
        { "abc\x80", false },
        { "\xE2\x82", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(utf8::is_valid(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, AnIllFormedSequenceCostsItsMaximalSubpart)
{
    using Steps = std::vector<std::pair<char32_t, std::size_t>>;
    char32_t const bad = utf8::replacement;
    struct Case {
        std::string bytes;
        Steps expected;
    };
    std::vector<Case> const cases {
        { "a\xC3\xA9", { { U'a', 1 }, { U'é', 2 } } },
        { "\xF0\x9F\x98\x80", { { U'😀', 4 } } },
        // A lead byte that starts nothing: one byte.
        { "\x80x", { { bad, 1 }, { U'x', 1 } } },
        { "\xC1\xBF", { { bad, 1 }, { bad, 1 } } },
        { "\xF5\x80", { { bad, 1 }, { bad, 1 } } },
        // A sequence cut short: the bytes so far, then the byte that broke it starts afresh.
        { "\xE2\x82x", { { bad, 2 }, { U'x', 1 } } },
        { "\xF0\x9F\x98", { { bad, 3 } } },
        // The narrowed second byte: the first byte alone is the subpart.
        { "\xE0\x80\xAF", { { bad, 1 }, { bad, 1 }, { bad, 1 } } },
        { "\xED\xA0\x80", { { bad, 1 }, { bad, 1 }, { bad, 1 } } },
        { "\xF4\x90\x80\x80", { { bad, 1 }, { bad, 1 }, { bad, 1 }, { bad, 1 } } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(steps(c.bytes), c.expected) << c.bytes;
}
