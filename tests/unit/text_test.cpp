/*
 * Checks the text helpers: trimming recognises Unicode white space encoded as UTF-8 at either end
 * but stops at the first byte sequence it cannot decode, and the case-insensitive comparisons fold
 * only ASCII letters, leaving every other byte as it is.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace tessel::text {
namespace {

TEST(WhiteSpace, TrimsUnicodeWhiteSpaceAtBothEndsOnly)
{
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    };
    Case const cases[] = {
        { " \t\n\r\f\v plain \t", "plain" },
        { "\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000\u0085word\u3000", "word" },
        { "\u3000inner \u00A0 space\u00A0", "inner \u00A0 space" },
        // Zero-width space and the byte-order mark are not white space.
        { "\u200Bword\uFEFF", "\u200Bword\uFEFF" },
        { "\u3000\u3000", "" },
        { "", "" },
        // An invalid or cut-off sequence ends the trimming where it stands.
        { "\xC2 word \xE3\x80", "\xC2 word \xE3\x80" },
        { " \xFFword ", "\xFFword" },
    };
    // The input text is streamed on failure so the failing case can be told apart.
    for (auto const& c : cases)
        EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}

TEST(Ascii, FoldsOnlyAsciiLetters)
{
    EXPECT_EQ(ascii_lower("HTTPS://Ünïcode-ÄÖ"), "https://Ünïcode-ÄÖ");
    EXPECT_TRUE(starts_with_ascii_nocase("MailTo:x", "mailto:"));
    EXPECT_FALSE(starts_with_ascii_nocase("mail", "mailto:"));
    EXPECT_TRUE(contains_ascii_nocase("Path Is NOT Authorized", "not authorized"));
    // A one-letter difference inside the needle fails, so only letter case is ignored, not
    // spelling.
    EXPECT_FALSE(contains_ascii_nocase("not authorised", "not authorized"));
    EXPECT_TRUE(equals_ascii_nocase("UTF-8", "utf-8"));
    EXPECT_FALSE(equals_ascii_nocase("UTF-8", "utf-16"));
}

}
}
