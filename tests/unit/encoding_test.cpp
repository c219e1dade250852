/*
 * Checks the text-encoding API against fixed expectations: decode_text's choice by byte order
 * mark, UTF-8 validity and legacy detection, decode_as with a given label, canonical_name's label
 * resolution, and encode_text's bytes and fallbacks. Fixture files hold the same paragraphs as
 * UTF-8 and in legacy encodings. A decode can then be compared with the UTF-8 file, and an encode
 * can be decoded back to its input. Byte strings are compared through hex() so that a failure
 * prints readable bytes. FFFD is the expected text for damaged input, which must also set lossy.
 */
#include "documents/encoding.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tessel::encoding;

namespace {

// The fixtures are paragraphs saved as UTF-8 (<stem>.utf-8.txt) and the same paragraphs
// encoded by an encoder independent of this code (<stem>.<encoding>.txt).
std::string fixture(std::string const& name)
{
    // TESSEL_SOURCE_DIR has to be defined at compile time. The file is opened in binary mode so
    // that line feeds and high bytes reach the test unchanged.
    std::ifstream in(std::string(TESSEL_SOURCE_DIR) + "/tests/fixtures/encoding/" + name, std::ios::binary);
    // EXPECT rather than ASSERT: a missing fixture records a failure, and the test goes on with
    // whatever was read.
    EXPECT_TRUE(in) << name;
    std::ostringstream bytes;
    // Streams the whole file buffer at once, keeping every byte.
    bytes << in.rdbuf();
    return bytes.str();
}

// Renders each byte as two upper-case hex digits separated by spaces, e.g. the bytes 0x80 and 'A'
// give "80 41". Failing comparisons then show bytes rather than raw text.
std::string hex(std::string_view bytes)
{
    std::string out;
    for (unsigned char const c : bytes) {
        static constexpr char digits[] = "0123456789ABCDEF";
        // A space goes before each byte but the first, so there is none at either end.
        if (!out.empty())
            out += ' ';
        // c >> 4 picks the high four bits and c & 0xF the low four; c is unsigned char, so bytes
        // from 0x80 up never index with a negative value.
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

// U+FFFD, the replacement character, as its three UTF-8 bytes; the decoders put it in place of
// input they cannot read.
std::string const FFFD = "\xEF\xBF\xBD";

}

// decode_text with no label. The cases show that a UTF-8 mark stays in the text while a UTF-16
// mark is dropped, that valid UTF-8 without a mark is read as UTF-8, and that empty input counts
// as UTF-8 and not lossy.
TEST(Encoding, DecodesByByteOrderMarkAndUtf8Validity)
{
    struct Case {
        std::string what;
        std::string bytes;
        std::string text;
        std::string encoding;
        // Expected true in each case whose text holds an FFFD.
        bool lossy;
    };
    std::vector<Case> const cases {
        { "empty", "", "", "UTF-8", false },
        { "UTF-8 keeps its mark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e", "UTF-8", false },
        { "UTF-8 without mark", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", "UTF-8", false },
        { "UTF-16LE", std::string("\xFF\xFEG\0\xFC\0\xE5\x65\x3D\xD8\x00\xDE", 12), "G\xC3\xBC\xE6\x97\xA5\xF0\x9F\x98\x80", "UTF-16LE", false },
        { "UTF-16BE", std::string("\xFE\xFF\0G\0\xFC\x65\xE5\xD8\x3D\xDE\x00", 12), "G\xC3\xBC\xE6\x97\xA5\xF0\x9F\x98\x80", "UTF-16BE", false },
        // Malformed input under a mark: the mark decides the decoder, the damage is replaced.
        { "UTF-8 truncated sequence", "\xEF\xBB\xBF" "caf\xC3", "caf" + FFFD, "UTF-8", true },
        { "UTF-8 bad continuation keeps the ASCII byte", "\xEF\xBB\xBF\xE6\x97(x", FFFD + "(x", "UTF-8", true },
        { "UTF-8 surrogate", "\xEF\xBB\xBF\xED\xA0\x80!", FFFD + FFFD + FFFD + "!", "UTF-8", true },
        { "UTF-16LE odd byte", std::string("\xFF\xFE" "A\0B", 5), "A" + FFFD, "UTF-16LE", true },
        { "UTF-16LE lone lead surrogate", std::string("\xFF\xFE\x3D\xD8" "A\0", 6), FFFD + "A", "UTF-16LE", true },
        { "UTF-16BE lone trail surrogate", std::string("\xFE\xFF\xDE\x00\0A", 6), FFFD + "A", "UTF-16BE", true },
    };
    for (auto const& c : cases) {
        auto const decoded = decode_text(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.what;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.what;
        EXPECT_EQ(decoded.lossy, c.lossy) << c.what;
    }
}

// Runs the detector on whole real paragraphs and checks both the encoding it names and the decoded
// text. A case may list more than one acceptable name, as the GBK file lists both GBK and gb18030.
TEST(Encoding, DetectsLegacyEncodingsOfRealText)
{
    struct Case {
        std::string file;
        std::string stem;
        std::vector<std::string> encodings;  // what the detector may answer
    };
    std::vector<Case> const cases {
        { "french.latin-1.txt", "french", { "windows-1252" } },
        { "japanese.shift-jis.txt", "japanese", { "Shift_JIS" } },
        { "japanese.euc-jp.txt", "japanese", { "EUC-JP" } },
        { "korean.euc-kr.txt", "korean", { "EUC-KR" } },
        { "chinese.gbk.txt", "chinese", { "GBK", "gb18030" } },
        { "taiwanese.big5.txt", "taiwanese", { "Big5" } },
        { "russian.cp1251.txt", "russian", { "windows-1251" } },
        { "russian.koi8-r.txt", "russian", { "KOI8-R" } },
    };
    for (auto const& c : cases) {
        auto const decoded = decode_text(fixture(c.file));
        // Searches the accepted names for the detector's answer; the message says what it chose
        // instead.
        EXPECT_NE(std::ranges::find(c.encodings, decoded.encoding), c.encodings.end())
            << c.file << " read as " << decoded.encoding;
        // The stem names the UTF-8 fixture holding the same paragraph, so the decode must match it
        // byte for byte.
        EXPECT_EQ(decoded.text, fixture(c.stem + ".utf-8.txt")) << c.file;
        EXPECT_FALSE(decoded.lossy) << c.file;
    }
}

// Uses lower-case aliases rather than canonical names, so each call also goes through label
// resolution; "latin1", for instance, resolves to windows-1252, as CanonicalNamesOfLabels shows.
TEST(Encoding, DecodersAgreeWithAnIndependentEncoder)
{
    // Independent of what the detector guesses: each decoder must read its fixture exactly.
    std::vector<std::pair<std::string, std::string>> const cases {
        { "french.latin-1.txt", "latin1" },
        { "japanese.shift-jis.txt", "shift_jis" },
        { "japanese.euc-jp.txt", "euc-jp" },
        { "korean.euc-kr.txt", "euc-kr" },
        { "chinese.gbk.txt", "gbk" },
        { "taiwanese.big5.txt", "big5" },
        { "russian.cp1251.txt", "windows-1251" },
        { "russian.koi8-r.txt", "koi8-r" },
    };
    for (auto const& [file, label] : cases) {
        auto const decoded = decode_as(fixture(file), label);
        ASSERT_TRUE(decoded) << label;
        // The stem is the file name up to its first dot: "japanese.shift-jis.txt" gives
        // "japanese", whose UTF-8 fixture is the expected text.
        std::string const stem = file.substr(0, file.find('.'));
        EXPECT_EQ(decoded->text, fixture(stem + ".utf-8.txt")) << file;
        EXPECT_FALSE(decoded->lossy) << file;
    }
}

// Cuts a Shift_JIS file inside its last two-byte character. Detection must still name Shift_JIS,
// and the stray lead byte must become a single FFFD.
TEST(Encoding, TruncatedMultiByteTextIsReplacedAndFlagged)
{
    std::string bytes = fixture("japanese.shift-jis.txt");
    std::string text = fixture("japanese.utf-8.txt");
    // Guards the arithmetic below: the file must end in that two-byte character followed by a line
    // feed.
    ASSERT_EQ(bytes.substr(bytes.size() - 3), "\x81\x42\n");  // "。" and the line feed
    // Removing 2 of those 3 bytes leaves the lead byte 0x81 alone at the end.
    bytes.resize(bytes.size() - 2);                           // cut inside the last character
    text.resize(text.size() - 4);                             // drop "。" (3 bytes) and the line feed
    auto const decoded = decode_text(bytes);
    EXPECT_EQ(decoded.encoding, "Shift_JIS");
    // The text before the cut decodes as usual, and the lone lead byte gives exactly one
    // replacement.
    EXPECT_EQ(decoded.text, text + FFFD);
    EXPECT_TRUE(decoded.lossy);
}

// decode_as on short byte strings with each expected mapping spelled out, lossy cases included.
// Some labels are aliases, such as "ascii", which decodes 0x80 just as windows-1252 does.
TEST(Encoding, DecodesTheStandardsMappingsWhereLibrariesDiffer)
{
    struct Case {
        std::string label;
        std::string bytes;
        std::string text;
        bool lossy;
    };
    // The replacement encoding turns any non-empty input into one FFFD and leaves empty input
    // empty and not lossy.
    std::vector<Case> const cases {
        { "windows-1252", "\x80", "\xE2\x82\xAC", false },  // €
        { "windows-1252", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", false },
        { "ascii", "\x80", "\xE2\x82\xAC", false },
        { "windows-874", "\xA1\xDB", "\xE0\xB8\x81" + FFFD, true },
        { "windows-1253", "\xAA\xC1", FFFD + "\xCE\x91", true },
        { "windows-1255", "\xCA", "\xD6\xBA", false },                 // U+05BA
        { "koi8-u", "\xAE\xBE", "\xD1\x9E\xD0\x8E", false },          // ў Ў
        { "iso-8859-16", "\xA4\xAA\xDE", "\xE2\x82\xAC\xC8\x98\xC8\x9A", false },  // € Ș Ț
        { "iso-8859-8-i", "\xE0\xFA", "\xD7\x90\xD7\xAA", false },
        { "iso-8859-8", "\xA1", FFFD, true },
        { "macintosh", "\xDB\xF0", "\xE2\x82\xAC\xEF\xA3\xBF", false },
        { "ibm866", "\x80\xFF", "\xD0\x90\xC2\xA0", false },
        { "x-user-defined", "a\x80\xFF", "a\xEF\x9E\x80\xEF\x9F\xBF", false },
        { "replacement", "anything", FFFD, true },
        { "replacement", "", "", false },
        { "gb18030", "\x80", "\xE2\x82\xAC", false },
        { "gb18030", "\x94\x39\xFC\x36", "\xF0\x9F\x98\x80", false },  // four bytes, above the BMP
        { "gb18030", "\x81\x30\x81\x30", "\xC2\x80", false },          // four bytes, in the BMP
        // A broken four-byte sequence: its second and third bytes are read again, and so is the
        // ASCII byte after the stray lead.
        { "gb18030", "\x81\x30\x81 ", FFFD + "0" + FFFD + " ", true },
        { "shift_jis", "\x80\xA0", "\xC2\x80" + FFFD, true },
        { "shift_jis", "\xF0\x40", "\xEE\x80\x80", false },  // user-defined area → private use
        { "shift_jis", "\x82\x41", FFFD + "A", true },        // the ASCII trail byte survives
        { "shift_jis", "\x82\xA0\x82", "\xE3\x81\x82" + FFFD, true },
        { "euc-jp", "\x8E\xB6\x8F\xB0\xA1", "\xEF\xBD\xB6\xE4\xB8\x82", false },  // ｶ 丂 (JIS X 0212)
        { "euc-kr", "\xB0\xA1\xC9\xA1", "\xEA\xB0\x80" + FFFD, true },  // user-defined area has no mapping
        { "big5", "\x88\x62\xA4\x40", "\xC3\x8A\xCC\x84\xE4\xB8\x80", false },  // Ê̄ 一
    };
    for (auto const& c : cases) {
        auto const decoded = decode_as(c.bytes, c.label);
        ASSERT_TRUE(decoded) << c.label;
        // Comparing hex strings instead of the texts makes a failure print both sides as bytes.
        EXPECT_EQ(hex(decoded->text), hex(c.text)) << c.label << " " << hex(c.bytes);
        EXPECT_EQ(decoded->lossy, c.lossy) << c.label << " " << hex(c.bytes);
    }
}

// canonical_name trims ASCII white space (space, tab, line feed, form feed, carriage return),
// ignores case and maps each alias to one name. Labels it does not know give nullopt, including
// near misses such as "latin-1" and "utf 8".
TEST(Encoding, CanonicalNamesOfLabels)
{
    // hz-gb-2312 and iso-2022-kr resolve to "replacement", which counts as a known name, unlike
    // utf-7.
    std::vector<std::pair<std::string, std::optional<std::string>>> const cases {
        { "latin1", "windows-1252" },
        { "ascii", "windows-1252" },
        { "us-ascii", "windows-1252" },
        { "ISO-8859-1", "windows-1252" },
        { "  Latin1\t", "windows-1252" },
        { "\n\fwindows-1252\r", "windows-1252" },
        { "sjis", "Shift_JIS" },
        { "x-sjis", "Shift_JIS" },
        { "MS_Kanji", "Shift_JIS" },
        { "windows-31j", "Shift_JIS" },
        { "utf8", "UTF-8" },
        { "unicode-1-1-utf-8", "UTF-8" },
        { "UNICODE20UTF8", "UTF-8" },
        { "csisolatin9", "ISO-8859-15" },
        { "ksc5601", "EUC-KR" },
        { "windows-949", "EUC-KR" },
        { "ucs-2", "UTF-16LE" },
        { "utf-16", "UTF-16LE" },
        { "unicodefffe", "UTF-16BE" },
        { "gb2312", "GBK" },
        { "big5-hkscs", "Big5" },
        { "tis-620", "windows-874" },
        { "iso-8859-9", "windows-1254" },
        { "logical", "ISO-8859-8-I" },
        { "koi8-ru", "KOI8-U" },
        { "x-mac-ukrainian", "x-mac-cyrillic" },
        { "hz-gb-2312", "replacement" },
        { "iso-2022-kr", "replacement" },
        { "foo", std::nullopt },
        { "", std::nullopt },
        { "utf-7", std::nullopt },
        { "latin-1", std::nullopt },
        { "utf 8", std::nullopt },
        { "\xC2\xA0utf-8", std::nullopt },  // only ASCII white space is trimmed
    };
    for (auto const& [label, name] : cases)
        EXPECT_EQ(canonical_name(label), name) << "'" << label << "'";
}

// Every canonical name must map to itself and must decode "Hi" under that same name.
TEST(Encoding, EveryEncodingIsNamedByItsNameAndHasADecoder)
{
    std::vector<std::string> const names { "UTF-8", "IBM866", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4",
        "ISO-8859-5", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-8-I", "ISO-8859-10",
        "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16", "KOI8-R", "KOI8-U", "macintosh",
        "windows-874", "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
        "windows-1255", "windows-1256", "windows-1257", "windows-1258", "x-mac-cyrillic", "GBK",
        "gb18030", "Big5", "EUC-JP", "ISO-2022-JP", "Shift_JIS", "EUC-KR", "replacement", "UTF-16BE",
        "UTF-16LE", "x-user-defined" };
    for (auto const& name : names) {
        EXPECT_EQ(canonical_name(name), name);
        auto const decoded = decode_as("Hi", name);
        ASSERT_TRUE(decoded) << name;
        EXPECT_EQ(decoded->encoding, name);
        // The UTF-16 decoders read 'H' (0x48) and 'i' (0x69) as one code unit: little-endian gives
        // U+6948 and big-endian U+4869. replacement gives FFFD for any non-empty input.
        if (name == "replacement")
            EXPECT_EQ(decoded->text, FFFD);
        else if (name == "UTF-16LE")
            EXPECT_EQ(decoded->text, "\xE6\xA5\x88");  // U+6948
        else if (name == "UTF-16BE")
            EXPECT_EQ(decoded->text, "\xE4\xA1\xA9");  // U+4869
        else
            EXPECT_EQ(decoded->text, "Hi") << name;
    }
}

TEST(Encoding, SingleByteTablesAreLoaded)
{
    // A converter missing from the ICU data would leave a table empty and every high byte U+FFFD.
    std::vector<std::string> const names { "IBM866", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4",
        "ISO-8859-5", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-8-I", "ISO-8859-10",
        "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16", "KOI8-R", "KOI8-U", "macintosh",
        "windows-874", "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
        "windows-1255", "windows-1256", "windows-1257", "windows-1258", "x-mac-cyrillic" };
    // All 128 high bytes, 0x80 to 0xFF, in one string, so a single decode covers each table's
    // upper half.
    std::string high;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        high += static_cast<char>(byte);
    for (auto const& name : names) {
        auto const decoded = decode_as(high, name);
        ASSERT_TRUE(decoded) << name;
        std::size_t replaced = 0;
        // Counts FFFD by repeated find. Resuming one byte past each match is enough, because the
        // three bytes of FFFD cannot overlap another FFFD.
        for (std::size_t at = decoded->text.find(FFFD); at != std::string::npos; at = decoded->text.find(FFFD, at + 1))
            ++replaced;
        // An empty table would give all 128 replacements; the limit of 48 leaves room for bytes an
        // encoding leaves unmapped.
        EXPECT_LT(replaced, 48u) << name;
    }
}

// encode_text with a label: an absent or blank label writes UTF-8, and the result names the
// encoding actually written. Text holding a character the encoding cannot write comes back
// unchanged, as UTF-8.
TEST(Encoding, EncodesByLabel)
{
    struct Case {
        std::string text;
        std::optional<std::string> label;
        std::string bytes;
        std::string encoding;
    };
    // A character above the Basic Multilingual Plane, four UTF-8 bytes: gb18030 writes it, while
    // GBK falls back to UTF-8.
    std::string const emoji = "\xF0\x9F\x98\x80";
    std::vector<Case> const cases {
        { "caf\xC3\xA9", "latin1", "caf\xE9", "windows-1252" },
        { "\xE2\x82\xAC", "windows-1252", "\x80", "windows-1252" },
        { "\xC2\x81", "windows-1252", "\x81", "windows-1252" },
        { "text", std::nullopt, "text", "UTF-8" },
        { "text", "", "text", "UTF-8" },
        { "text", " \t\n", "text", "UTF-8" },
        { "caf\xC3\xA9", "  UTF-8 ", "caf\xC3\xA9", "UTF-8" },
        { "caf\xC3\xA9", "utf8", "caf\xC3\xA9", "UTF-8" },
        { "\xEF\xBB\xBFtext", "utf-8", "\xEF\xBB\xBFtext", "UTF-8" },
        // Encodings without an encoder of their own write UTF-8 under their own name.
        { "caf\xC3\xA9", "utf-16le", "caf\xC3\xA9", "UTF-16LE" },
        { "caf\xC3\xA9", "UnicodeFFFE", "caf\xC3\xA9", "UTF-16BE" },
        { "caf\xC3\xA9", "iso-2022-kr", "caf\xC3\xA9", "replacement" },
        // One character the encoding lacks sends the whole text to UTF-8.
        { "\xE6\x97\xA5\xE6\x9C\xAC" + emoji, "shift_jis", "\xE6\x97\xA5\xE6\x9C\xAC" + emoji, "UTF-8" },
        { "caf\xC3\xA9 \xE2\x82\xAC \xD0\x96", "latin1", "caf\xC3\xA9 \xE2\x82\xAC \xD0\x96", "UTF-8" },
        { "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "shift_jis", "\x93\xFA\x96\x7B\x8C\xEA", "Shift_JIS" },
        { "\xC2\xA5\xEF\xBD\xB6\xE2\x88\x92", "sjis", "\x5C\xB6\x81\x7C", "Shift_JIS" },  // ¥ ｶ −
        { "\xEF\xBD\xB6", "euc-jp", "\x8E\xB6", "EUC-JP" },
        { "\xEA\xB0\x80", "korean", "\xB0\xA1", "EUC-KR" },
        { "\xE4\xB8\xAD\xE6\x96\x87", "big5", "\xA4\xA4\xA4\xE5", "Big5" },
        { "\xE2\x82\xAC", "gbk", "\x80", "GBK" },
        { "\xE2\x82\xAC", "gb18030", "\xA2\xE3", "gb18030" },
        { emoji, "gb18030", "\x94\x39\xFC\x36", "gb18030" },
        { emoji, "gbk", emoji, "UTF-8" },
        { "\xEE\x97\xA5", "gb18030", "\xEE\x97\xA5", "UTF-8" },  // U+E5E5 is never written
        { "\xEF\xBD\xB6\xE2\x88\x92", "iso-2022-jp", "\x1B$B%+!]\x1B(B", "ISO-2022-JP" },  // ｶ − as カ －
        { "a\x1B" "b", "iso-2022-jp", "a\x1B" "b", "UTF-8" },
        { "a\xEF\x9E\x80", "x-user-defined", "a\x80", "x-user-defined" },
    };
    for (auto const& c : cases) {
        // c.label is optional, so the nullopt case checks encoding with no label at all; value_or
        // gives the failure messages something to print.
        auto const encoded = encode_text(c.text, c.label);
        ASSERT_TRUE(encoded) << c.label.value_or("(none)");
        EXPECT_EQ(hex(encoded->bytes), hex(c.bytes)) << c.label.value_or("(none)");
        EXPECT_EQ(encoded->encoding, c.encoding) << c.label.value_or("(none)");
    }
}

// The error message repeats the label with its surrounding white space trimmed; utf-7 is refused
// like any other unknown label.
TEST(Encoding, UnknownLabelIsRefusedWithTheTrimmedLabel)
{
    EXPECT_EQ(encode_text("x", "foo").error().message, "unknown text encoding: foo");
    EXPECT_EQ(encode_text("x", "  foo\t").error().message, "unknown text encoding: foo");
    EXPECT_EQ(encode_text("x", "utf-7").error().message, "unknown text encoding: utf-7");
}

// Encodes each text and decodes it back under the same name. The encoder must keep the name and
// produce bytes that differ from the UTF-8 input, and the decoder must return the input exactly,
// without replacements.
TEST(Encoding, RoundTripsThroughEachEncoder)
{
    std::vector<std::pair<std::string, std::string>> const cases {
        { fixture("french.utf-8.txt"), "windows-1252" },
        { fixture("russian.utf-8.txt"), "windows-1251" },
        { fixture("russian.utf-8.txt"), "KOI8-R" },
        { fixture("russian.utf-8.txt"), "x-mac-cyrillic" },
        { fixture("russian.utf-8.txt"), "IBM866" },
        { "\xD0\x9C\xD1\x96\xD1\x81\xD1\x82\xD0\xBE \xD0\x92\xD1\x96\xD0\xBD\xD0\xBD\xD0\xB8\xD1\x86\xD1\x8F, \xD0\xB2\xD1\x83\xD0\xBB\xD0\xB8\xD1\x86\xD1\x8F \xD0\xA8\xD0\xB5\xD0\xB2\xD1\x87\xD0\xB5\xD0\xBD\xD0\xBA\xD0\xB0, \xD0\x84\xD0\xB2\xD0\xB3\xD0\xB5\xD0\xBD, \xD2\x90\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xBA, \xD1\x9E", "KOI8-U" },
        { "\xCE\x97 \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xCE\xB5\xCE\xAF\xCE\xBD\xCE\xB1\xCE\xB9 \xCF\x80\xCF\x81\xCF\x89\xCF\x84\xCE\xB5\xCF\x8D\xCE\xBF\xCF\x85\xCF\x83\xCE\xB1.", "ISO-8859-7" },
        { "\xC8\x98tiin\xC8\x9B\xC4\x83 \xC8\x99i \xC8\x9B" "ar\xC4\x83, \xE2\x82\xAC", "ISO-8859-16" },
        { "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2", "windows-874" },
        { "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84", "ISO-8859-2" },
        { fixture("japanese.utf-8.txt"), "Shift_JIS" },
        { fixture("japanese.utf-8.txt"), "EUC-JP" },
        { fixture("japanese.utf-8.txt"), "ISO-2022-JP" },
        { fixture("korean.utf-8.txt"), "EUC-KR" },
        { fixture("chinese.utf-8.txt"), "GBK" },
        { fixture("chinese.utf-8.txt") + "\xF0\x9F\x98\x80\xE2\x82\xAC", "gb18030" },
        { fixture("taiwanese.utf-8.txt"), "Big5" },
    };
    for (auto const& [text, name] : cases) {
        auto const encoded = encode_text(text, name);
        ASSERT_TRUE(encoded) << name;
        EXPECT_EQ(encoded->encoding, name);
        // Bytes equal to the UTF-8 input would mean the text passed through without conversion.
        EXPECT_NE(encoded->bytes, text) << name;
        auto const decoded = decode_as(encoded->bytes, name);
        ASSERT_TRUE(decoded) << name;
        EXPECT_EQ(decoded->text, text) << name;
        EXPECT_FALSE(decoded->lossy) << name;
    }
}

