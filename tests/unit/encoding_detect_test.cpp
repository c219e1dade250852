#include "base/utf8.h"
#include "documents/encoding.h"
#include "documents/encoding_detect.h"
#include "encoding_corpus.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace tessel::encoding;

namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

using Places = std::vector<corpus::Place>;
Places const EVERY_PLACE { corpus::Place::All, corpus::Place::Start, corpus::Place::Middle, corpus::Place::End };

// Every document of the corpus at each size and place (of the sources in `encodings` only,
// when given): the quick guess must be the whole-content guess. Answers the whole-content rule
// gave, with how often, for the coverage check.
std::map<std::string, int> expect_same_guesses(std::vector<std::size_t> const& sizes, Places const& places,
    std::set<std::string_view> const& encodings = {})
{
    std::map<std::string, int> answers;
    for (std::size_t const size : sizes) {
        for (auto const& source : corpus::sources()) {
            if (!encodings.empty() && !encodings.contains(source.encoding))
                continue;
            for (auto const place : places) {
                std::string const bytes = corpus::document(corpus::language(source.language), source.encoding, size, place, 1);
                EXPECT_FALSE(bytes.empty()) << source.language << " in " << source.encoding;
                if (tessel::utf8::is_valid(bytes))
                    continue;  // never detected
                std::string const whole(guess_whole(bytes));
                EXPECT_EQ(guess(bytes), whole) << source.language << " in " << source.encoding << ", " << size
                                               << " bytes, " << corpus::name_of(place);
                ++answers[whole];
            }
        }
    }
    return answers;
}

bool slow_tests_wanted()
{
    char const* wanted = std::getenv("TESSEL_SLOW_TESTS");
    return wanted != nullptr && std::string(wanted) == "1";
}

// `count` characters of `encoding` whose byte pairs the detector's prober for it does not know:
// pairs with a lead byte below 0xA1 that the standard's decoder reads as one character from
// `first` to `last`.
std::vector<std::string> extension_pairs(std::string_view encoding, char32_t first, char32_t last, std::size_t count)
{
    std::vector<std::string> pairs;
    for (int lead = 0x81; lead < 0xA1 && pairs.size() < count; ++lead) {
        for (int trail = 0x41; trail <= 0xFE && pairs.size() < count; trail += 7) {
            std::string const pair { static_cast<char>(lead), static_cast<char>(trail) };
            auto const decoded = decode_as(pair, encoding);
            if (!decoded || decoded->lossy || decoded->text.size() < 3)
                continue;
            auto const* text = reinterpret_cast<unsigned char const*>(decoded->text.data());
            char32_t cp = 0;
            if (decoded->text.size() == 3)
                cp = (char32_t(text[0] & 0x0F) << 12) | (char32_t(text[1] & 0x3F) << 6) | (text[2] & 0x3F);
            else if (decoded->text.size() == 4)
                cp = (char32_t(text[0] & 0x07) << 18) | (char32_t(text[1] & 0x3F) << 12) | (char32_t(text[2] & 0x3F) << 6) | (text[3] & 0x3F);
            if (cp >= first && cp <= last)
                pairs.push_back(pair);
        }
    }
    return pairs;
}

}

TEST(EncodingDetection, QuickGuessIsTheWholeContentGuess)
{
    // Up to 32 KiB the whole content is read anyway; 640 KiB is large enough for samples when
    // the text is dense in non-ASCII bytes (one encoding of each script here, to keep the test
    // short: the whole-content rule is what takes the time).
    auto answers = expect_same_guesses({ 1 * KiB, 32 * KiB }, EVERY_PLACE);
    auto const sampled = expect_same_guesses({ 640 * KiB }, { corpus::Place::All },
        { "windows-1252", "KOI8-R", "windows-1253", "windows-1255", "windows-874", "windows-1256", "ISO-8859-2",
            "windows-1254", "ISO-8859-13", "Shift_JIS", "GBK", "Big5", "EUC-KR", "UTF-8" });
    for (auto const& [answer, count] : sampled)
        answers[answer] += count;
    // The corpus reaches the detector's answers for the encodings it writes.
    std::set<std::string> const expected { "windows-1252", "ISO-8859-15", "windows-1251", "KOI8-R", "ISO-8859-5",
        "IBM866", "x-mac-cyrillic", "ISO-8859-7", "windows-1253", "windows-1255", "ISO-8859-8", "windows-874",
        "windows-1256", "ISO-8859-6", "windows-1254", "ISO-8859-2", "windows-1250", "ISO-8859-13",
        "ISO-8859-16", "windows-1257", "ISO-8859-4", "ISO-8859-10", "Shift_JIS", "EUC-JP", "gb18030", "Big5",
        "EUC-KR", "ISO-8859-3", "UTF-8" };
    std::string seen;
    for (auto const& [answer, count] : answers)
        seen += answer + " (" + std::to_string(count) + ") ";
    for (auto const& answer : expected)
        EXPECT_TRUE(answers.contains(answer)) << answer << " never answered; answers: " << seen;
}

// The large sizes take minutes (the whole-content rule is what is slow): run with
// TESSEL_SLOW_TESTS=1 (the CTest label "slow").
TEST(EncodingDetection, QuickGuessIsTheWholeContentGuessForLargeTexts)
{
    if (!slow_tests_wanted())
        GTEST_SKIP() << "set TESSEL_SLOW_TESTS=1";
    expect_same_guesses({ 1 * MiB, 4 * MiB, 20 * MiB }, EVERY_PLACE);
}

TEST(EncodingDetection, BunchedTellingBytesAreReadWhole)
{
    // 8 MiB of English with a 48 KiB passage in one place: enough non-ASCII bytes to consider
    // samples, but a sample's slices hold the passage in a share far from the whole's, or miss
    // it, so the whole content decides.
    for (auto const& [language, encoding] : { std::pair { "Russian", "KOI8-R" }, std::pair { "Greek", "ISO-8859-7" } }) {
        corpus::Random random { 7 };
        std::string text = corpus::prose(corpus::ENGLISH, 4 * MiB, random);
        text += corpus::prose(corpus::language(language), 48 * KiB, random);
        text += corpus::prose(corpus::ENGLISH, 4 * MiB, random);
        auto const bytes = encode_text(text, encoding);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(guess(bytes->bytes), guess_whole(bytes->bytes)) << encoding;
        EXPECT_EQ(guess(bytes->bytes), encoding);
    }
}

TEST(EncodingDetection, ReadsKoreanAndChineseWithCharactersBeyondTheDetectorsTables)
{
    // Korean with syllables of the Unified Hangul Code and Chinese with Hong Kong characters,
    // at the start, in the middle and at the end: a few such pairs used to make the whole file
    // windows-1252.
    struct Case {
        std::string language;
        std::string encoding;
        char32_t first;  // the range the extension characters are taken from
        char32_t last;
    };
    std::vector<Case> const cases {
        { "Korean", "EUC-KR", 0xAC00, 0xD7A3 },   // Hangul syllables
        { "Taiwanese", "Big5", 0x3400, 0x9FFF },  // CJK ideographs
    };
    for (auto const& c : cases) {
        auto const pairs = extension_pairs(c.encoding, c.first, c.last, 8);
        ASSERT_EQ(pairs.size(), 8u) << c.encoding;
        for (std::size_t const size : { 1 * KiB, 64 * KiB, 1 * MiB }) {
            for (std::size_t const place : { 0, 1, 2 }) {
                std::string bytes = corpus::document(corpus::language(c.language), c.encoding, size, corpus::Place::All, 3);
                ASSERT_FALSE(bytes.empty());
                // Put the pairs in after a line feed at the start, the middle or the end.
                std::size_t at = place == 0 ? 0 : bytes.find('\n', place == 1 ? bytes.size() / 2 : bytes.size() - 200) + 1;
                std::string inserted;
                for (auto const& pair : pairs)
                    inserted += pair;
                bytes.insert(at, inserted + " ");
                auto const decoded = decode_text(bytes);
                EXPECT_EQ(decoded.encoding, c.encoding) << c.language << ", " << size << " bytes, place " << place;
                EXPECT_FALSE(decoded.lossy) << c.language << ", " << size << " bytes, place " << place;
                EXPECT_EQ(decoded.text, decode_as(bytes, c.encoding)->text);
            }
        }
    }
}

TEST(EncodingDetection, OtherAnswersStayAsTheDetectorGivesThem)
{
    // Pairs of the extensions inside text of other encodings, or text that does not decode
    // cleanly, keep the detector's answer.
    std::string const french = "Le c\x9C" "ur de l'\x9Cuvre est d\xE9j\xE0 l\xE0, o\xF9 la for\xEAt s'\xE9tend.\n";
    std::string korean_damaged = corpus::document(corpus::language("Korean"), "EUC-KR", 4 * KiB, corpus::Place::All, 5);
    korean_damaged.insert(0, "\x88\x62\xFF ");  // a pair only Big5 knows, and a byte no pair has
    for (auto const& bytes : { french, korean_damaged }) {
        EXPECT_EQ(decode_text(bytes).encoding, guess_whole(bytes));
    }
    for (std::size_t const size : { 1 * KiB, 32 * KiB }) {
        for (auto const& source : corpus::sources()) {
            std::string const bytes = corpus::document(corpus::language(source.language), source.encoding, size, corpus::Place::All, 9);
            if (!tessel::utf8::is_valid(bytes)) {
                EXPECT_EQ(decode_text(bytes).encoding, guess_whole(bytes)) << source.language << " in " << source.encoding;
            }
        }
    }
}
