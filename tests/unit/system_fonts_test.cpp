/*
 * Checks how font families are listed. A table of cases runs family_list over raw names. It
 * expects blank names dropped, white space trimmed, and names that differ only in letter case kept
 * once under the first spelling met. It also expects the result ordered by the bytes of each
 * name's lower-case form. A second test compares list_system_fonts on the real desktop with
 * family_list of its installed families and with what fc-list prints.
 */
#include "commands/system_fonts.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/text.h"
#include "shell/shell.h"

using namespace tessel::commands;

namespace {

// The name becomes the generated test's suffix through the lambda that closes the instantiation,
// so it keeps to letters and digits.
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

// In ByteOrderOfLowerCase the lower-case forms start with bytes 0x62, 0xC3 (é in UTF-8) and 0xCF
// (ω), which gives Bravo, éclair, Ωmega; in PrefixBeforeLonger noto sorts before noto sans, its
// extension.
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

TEST(SystemFonts, ListsTheInstalledFamiliesOnceNormalised)
{
    auto& desktop = tessel::shell::desktop();
    auto const installed = desktop.font_families();
    // Skipped rather than failed, since with nothing installed the non-empty check below could not
    // hold.
    if (installed.empty())
        GTEST_SKIP() << "no fonts are installed on this machine";
    warm_font_cache(desktop);
    auto const first = list_system_fonts(desktop);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, family_list(installed));
    // The list is taken after warm_font_cache and must come back identical on a second call.
    EXPECT_EQ(list_system_fonts(desktop), first);

    // Another reader of the font configuration, where there is one: each family it names is
    // listed, whatever its letter case.
    std::unique_ptr<FILE, decltype(&::pclose)> const listing(::popen("fc-list --format '%{family[0]}\\n' 2>/dev/null", "r"), &::pclose);
    std::set<std::string> listed;
    for (auto const& name : first)
        listed.insert(tessel::text::ascii_lower(name));
    char line[4096];
    while (listing && std::fgets(line, sizeof line, listing.get())) {
        std::string family(line);
        family = family.substr(0, family.find('\n'));
        if (!family.empty()) {
            EXPECT_TRUE(listed.contains(tessel::text::ascii_lower(family))) << family;
        }
    }
}
