#include "commands/system_fonts.h"

#include <gtest/gtest.h>

using namespace tessel::commands;

namespace {

struct FamilyCase {
    char const* name;
    std::vector<std::string> input;
    std::vector<std::string> expected;
};

class FamilyList : public ::testing::TestWithParam<FamilyCase> { };

}

TEST_P(FamilyList, DeduplicatesCaseInsensitivelyAndOrdersByLowerCase)
{
    EXPECT_EQ(family_list(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FamilyList,
    ::testing::Values(
        FamilyCase { "Empty", {}, {} },
        FamilyCase { "FirstSpellingWins", { "DejaVu Sans", "dejavu sans", "DEJAVU SANS" }, { "DejaVu Sans" } },
        FamilyCase { "LaterSpellingFirstMet", { "noto serif", "Noto Serif" }, { "noto serif" } },
        // Upper case sorts before lower case by bytes; the order must follow the lower-case form.
        FamilyCase { "OrderIgnoresCase", { "zapf", "Arial", "bitstream", "Courier" }, { "Arial", "bitstream", "Courier", "zapf" } },
        FamilyCase { "TrimsAndSkipsBlank", { "  Inter  ", "", "   ", "\tinter\n", "Fira Code" }, { "Fira Code", "Inter" } },
        // Unicode case folding, not ASCII only: Ä and ä are one family.
        FamilyCase { "NonAsciiCase", { "Ärial Ünicode", "ärial ünicode", "Zeta" }, { "Zeta", "Ärial Ünicode" } },
        FamilyCase { "ByteOrderOfLowerCase", { "Ωmega", "éclair", "Bravo" }, { "Bravo", "éclair", "Ωmega" } },
        FamilyCase { "PrefixBeforeLonger", { "Noto Sans Mono", "Noto Sans", "NOTO" }, { "NOTO", "Noto Sans", "Noto Sans Mono" } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(SystemFonts, ListIsStableAndAlreadyNormalised)
{
    warm_font_cache(tessel::shell::desktop());
    auto const first = list_system_fonts(tessel::shell::desktop());
    EXPECT_EQ(list_system_fonts(tessel::shell::desktop()), first);
    EXPECT_EQ(family_list(first), first);
}
