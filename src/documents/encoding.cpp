// Decoders and encoders of the WHATWG encodings, and the read and write rules built on them.
//
// The decoders and encoders follow the standard's algorithms step by step (lead bytes, pointer
// arithmetic, which malformed bytes are re-read as ASCII), so errors and replacements land
// exactly where a browser would put them. The mapping data behind them (the standard's
// "indexes") comes from ICU: each table is read out of an ICU converter once, at first use, by
// converting every byte or byte pair it covers. Where ICU's tables and the standard's differ,
// the standard wins:
// - single-byte encodings: the high half is taken from ICU and a few bytes are corrected
//   (see SINGLE_BYTE); ICU ships no ISO-8859-16, so that table is written out here;
// - Shift_JIS and EUC-JP share one JIS X 0208 table, read from ICU's Windows-31J converter
//   (ibm-943), which has the same NEC and IBM extensions the standard's table has; its private-use
//   entries are dropped (Shift_JIS maps the user-defined area by rule);
// - EUC-KR is ICU's windows-949 without its private-use (user-defined) entries;
// - GBK and gb18030 decode alike, from ICU's gb18030 converter; four-byte sequences in the
//   Basic Multilingual Plane are converted by ICU one at a time;
// - Big5 comes from ICU's Big5-HKSCS converter (ibm-1375) without its private-use entries (the
//   user-defined area, and a few dozen Hong Kong characters ICU has no standard code point for,
//   are errors), with the standard's four pointers that decode to two code points handled by rule.
// ISO-2022-JP, a stateful encoding, is left to ICU entirely (after mapping the characters the
// standard's encoder maps first). UTF-8, UTF-16, x-user-defined and the replacement encoding
// need no tables.
#include "documents/encoding.h"

#include "documents/encoding_detect.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"

namespace tessel::encoding {

namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

void append_utf8(std::string& out, char32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = REPLACEMENT_CHARACTER;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decoded text as it is produced: a code point, or an error that stands for U+FFFD.
struct Output {
    std::string text;
    bool lossy = false;

    void put(char32_t cp) { append_utf8(text, cp); }
    void error()
    {
        put(REPLACEMENT_CHARACTER);
        lossy = true;
    }
    static constexpr bool stopped() { return false; }
};

constexpr bool is_ascii(std::uint8_t byte) { return byte < 0x80; }
constexpr bool in(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    return value >= low && value <= high;
}
constexpr bool is_private_use(char32_t cp) { return in(cp, 0xE000, 0xF8FF); }

std::uint8_t byte_at(std::string_view bytes, std::size_t i)
{
    return static_cast<std::uint8_t>(bytes[i]);
}

// ---------------------------------------------------------------------------------------------
// UTF-8 and UTF-16

// The standard's UTF-8 decoder; `Sink` has put(char32_t), error() and stopped() (true to end
// the decoding early).
template <typename Sink>
void decode_utf8(std::string_view bytes, Sink& out)
{
    for (std::size_t i = 0; i < bytes.size() && !out.stopped();) {
        auto const next = utf8::step(bytes, i);
        if (next.valid)
            out.put(next.value);
        else
            out.error();
        i += next.length;
    }
}

void decode_utf16(std::string_view bytes, bool little_endian, Output& out)
{
    std::optional<char16_t> lead_surrogate;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint8_t const first = byte_at(bytes, i);
        std::uint8_t const second = byte_at(bytes, i + 1);
        auto const unit = static_cast<char16_t>(little_endian ? (second << 8) | first : (first << 8) | second);
        if (lead_surrogate) {
            char16_t const lead = *lead_surrogate;
            lead_surrogate.reset();
            if (in(unit, 0xDC00, 0xDFFF)) {
                out.put(0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            out.error();  // the unpaired lead; this unit is read on its own below
        }
        if (in(unit, 0xD800, 0xDBFF)) {
            lead_surrogate = unit;
        } else if (in(unit, 0xDC00, 0xDFFF)) {
            out.error();
        } else {
            out.put(unit);
        }
    }
    if (lead_surrogate || bytes.size() % 2 != 0)
        out.error();
}

// ---------------------------------------------------------------------------------------------
// ICU access

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// A converter that stops at the first unmappable or malformed input, for reading tables and
// for encoding (where any such character sends the whole text to UTF-8).
Converter open_strict(char const* name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return nullptr;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFallback(converter.get(), false);
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

// The single code point `bytes` convert to as a whole, if they do.
std::optional<char32_t> decode_one(UConverter* converter, std::string_view bytes)
{
    ucnv_reset(converter);
    std::array<UChar, 8> out {};
    UChar* target = out.data();
    char const* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, out.data() + out.size(), &source, bytes.data() + bytes.size(),
        nullptr, true, &status);
    if (U_FAILURE(status) || source != bytes.data() + bytes.size())
        return std::nullopt;
    auto const length = target - out.data();
    if (length == 1 && !U16_IS_SURROGATE(out[0]))
        return out[0];
    if (length == 2 && U16_IS_LEAD(out[0]) && U16_IS_TRAIL(out[1]))
        return U16_GET_SUPPLEMENTARY(out[0], out[1]);
    return std::nullopt;
}

void append_utf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        out += static_cast<char16_t>(U16_LEAD(cp));
        out += static_cast<char16_t>(U16_TRAIL(cp));
    }
}

void append_utf16_as_utf8(std::string& out, std::u16string_view units)
{
    std::size_t i = 0;
    while (i < units.size()) {
        char32_t cp = units[i++];
        if (U16_IS_LEAD(cp) && i < units.size() && U16_IS_TRAIL(units[i]))
            cp = U16_GET_SUPPLEMENTARY(cp, units[i++]);
        append_utf8(out, cp);
    }
}

// Counts the replacements ICU makes and writes U+FFFD for each.
void count_replacement(void const* context, UConverterToUnicodeArgs* args, char const*, int32_t,
    UConverterCallbackReason reason, UErrorCode* status)
{
    if (reason > UCNV_IRREGULAR)
        return;  // reset, close and clone notifications
    ++*static_cast<std::size_t*>(const_cast<void*>(context));
    *status = U_ZERO_ERROR;
    static constexpr UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// Decodes everything with an ICU converter, replacing what it cannot read.
void decode_with_icu(char const* name, std::string_view bytes, Output& out)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) {
        if (!bytes.empty())
            out.error();
        return;
    }
    std::size_t replacements = 0;
    ucnv_setToUCallBack(converter.get(), count_replacement, &replacements, nullptr, nullptr, &status);
    // Collected whole, so that no surrogate pair is split between two conversion chunks.
    std::u16string units;
    std::array<UChar, 16384> buffer {};
    char const* source = bytes.data();
    char const* const end = bytes.data() + bytes.size();
    do {
        UChar* target = buffer.data();
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, buffer.data() + buffer.size(), &source, end, nullptr,
            true, &status);
        units.append(reinterpret_cast<char16_t const*>(buffer.data()),
            static_cast<std::size_t>(target - buffer.data()));
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    append_utf16_as_utf8(out.text, units);
    if (U_FAILURE(status))
        out.error();
    else if (replacements > 0)
        out.lossy = true;
}

// Converts UTF-16 with a strict converter; none when any character cannot be represented.
std::optional<std::string> encode_with_icu(UConverter* converter, std::u16string_view units)
{
    ucnv_reset(converter);
    std::string out;
    std::array<char, 16384> buffer {};
    auto const* source = reinterpret_cast<UChar const*>(units.data());
    auto const* const end = source + units.size();
    UErrorCode status = U_ZERO_ERROR;
    do {
        char* target = buffer.data();
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &target, buffer.data() + buffer.size(), &source, end, nullptr, true,
            &status);
        out.append(buffer.data(), static_cast<std::size_t>(target - buffer.data()));
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Single-byte encodings

// A byte correction: the code point the standard maps the byte to, or 0 for "no mapping".
using Patch = std::pair<std::uint8_t, char16_t>;

constexpr std::array<Patch, 8> WINDOWS_874_PATCHES { {
    // ICU maps these unassigned bytes to private-use characters.
    { 0xDB, 0 }, { 0xDC, 0 }, { 0xDD, 0 }, { 0xDE, 0 }, { 0xFC, 0 }, { 0xFD, 0 }, { 0xFE, 0 }, { 0xFF, 0 },
} };
constexpr std::array<Patch, 1> WINDOWS_1253_PATCHES { { { 0xAA, 0 } } };
constexpr std::array<Patch, 1> WINDOWS_1255_PATCHES { { { 0xCA, 0x05BA } } };
// The standard's KOI8-U is the Ukrainian-Belarusian variant (KOI8-RU's short U).
constexpr std::array<Patch, 2> KOI8_U_PATCHES { { { 0xAE, 0x045E }, { 0xBE, 0x040E } } };

// ISO-8859-16 from 0xA0 (0x80 to 0x9F are the C1 controls).
constexpr std::array<char16_t, 96> ISO_8859_16_UPPER { 0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E,
    0x0160, 0x00A7, 0x0161, 0x00A9, 0x0218, 0x00AB, 0x0179, 0x00AD, 0x017A, 0x017B, 0x00B0, 0x00B1,
    0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7, 0x017E, 0x010D, 0x0219, 0x00BB, 0x0152, 0x0153,
    0x0178, 0x017C, 0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0106, 0x00C6, 0x00C7, 0x00C8, 0x00C9,
    0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150,
    0x00D6, 0x015A, 0x0170, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0118, 0x021A, 0x00DF, 0x00E0, 0x00E1,
    0x00E2, 0x0103, 0x00E4, 0x0107, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED,
    0x00EE, 0x00EF, 0x0111, 0x0144, 0x00F2, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x015B, 0x0171, 0x00F9,
    0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF };

struct SingleByteSource {
    std::string_view name;        // canonical name
    char const* converter;        // ICU converter of the high half; null for ISO-8859-16
    std::span<Patch const> patches;
};

constexpr std::array<SingleByteSource, 28> SINGLE_BYTE { {
    { "IBM866", "ibm-866_P100-1995", {} },
    { "ISO-8859-2", "ibm-912_P100-1995", {} },
    { "ISO-8859-3", "ibm-913_P100-2000", {} },
    { "ISO-8859-4", "ibm-914_P100-1995", {} },
    { "ISO-8859-5", "ibm-915_P100-1995", {} },
    { "ISO-8859-6", "ibm-1089_P100-1995", {} },
    { "ISO-8859-7", "ibm-9005_X110-2007", {} },
    { "ISO-8859-8", "ibm-5012_P100-1999", {} },
    { "ISO-8859-8-I", "ibm-5012_P100-1999", {} },
    { "ISO-8859-10", "iso-8859_10-1998", {} },
    { "ISO-8859-13", "ibm-921_P100-1995", {} },
    { "ISO-8859-14", "iso-8859_14-1998", {} },
    { "ISO-8859-15", "ibm-923_P100-1998", {} },
    { "ISO-8859-16", nullptr, {} },
    { "KOI8-R", "ibm-878_P100-1996", {} },
    { "KOI8-U", "ibm-1168_P100-2002", KOI8_U_PATCHES },
    { "macintosh", "macos-0_2-10.2", {} },
    { "windows-874", "windows-874-2000", WINDOWS_874_PATCHES },
    { "windows-1250", "ibm-5346_P100-1998", {} },
    { "windows-1251", "ibm-5347_P100-1998", {} },
    { "windows-1252", "ibm-5348_P100-1997", {} },
    { "windows-1253", "ibm-5349_P100-1998", WINDOWS_1253_PATCHES },
    { "windows-1254", "ibm-5350_P100-1998", {} },
    { "windows-1255", "ibm-9447_P100-2002", WINDOWS_1255_PATCHES },
    { "windows-1256", "ibm-9448_X100-2005", {} },
    { "windows-1257", "ibm-9449_P100-2002", {} },
    { "windows-1258", "ibm-5354_P100-1998", {} },
    { "x-mac-cyrillic", "macos-7_3-10.2", {} },
} };

struct SingleByteTable {
    std::array<char16_t, 128> high {};                 // byte 0x80 + i → code point; 0: none
    std::unordered_map<char32_t, std::uint8_t> bytes;  // code point → its first byte
    // Each byte as UTF-8 (U+FFFD where it has no mapping), for decoding by table lookup.
    std::array<std::array<char, 4>, 256> utf8 {};
    std::array<std::uint8_t, 256> utf8_length {};
    std::array<bool, 256> unmapped {};
};

SingleByteTable make_single_byte_table(SingleByteSource const& source)
{
    SingleByteTable table;
    if (source.converter == nullptr) {
        for (std::size_t i = 0; i < 0x20; ++i)
            table.high[i] = static_cast<char16_t>(0x80 + i);
        std::ranges::copy(ISO_8859_16_UPPER, table.high.begin() + 0x20);
    } else if (Converter converter = open_strict(source.converter)) {
        for (std::size_t i = 0; i < table.high.size(); ++i) {
            char const byte = static_cast<char>(0x80 + i);
            auto const cp = decode_one(converter.get(), std::string_view(&byte, 1));
            if (cp && *cp < 0x10000)
                table.high[i] = static_cast<char16_t>(*cp);
        }
    }
    for (auto const& [byte, cp] : source.patches)
        table.high[byte - 0x80] = cp;
    for (std::size_t i = 0; i < table.high.size(); ++i) {
        if (table.high[i] != 0)
            table.bytes.emplace(table.high[i], static_cast<std::uint8_t>(0x80 + i));
    }
    for (std::size_t byte = 0; byte < 256; ++byte) {
        char32_t const cp = byte < 0x80 ? byte : table.high[byte - 0x80];
        table.unmapped[byte] = cp == 0 && byte >= 0x80;
        std::string form;
        append_utf8(form, table.unmapped[byte] ? REPLACEMENT_CHARACTER : cp);
        std::ranges::copy(form, table.utf8[byte].begin());
        table.utf8_length[byte] = static_cast<std::uint8_t>(form.size());
    }
    return table;
}

SingleByteTable const* single_byte_table(std::string_view name)
{
    static auto const tables = [] {
        std::vector<std::pair<std::string_view, SingleByteTable>> all;
        for (auto const& source : SINGLE_BYTE)
            all.emplace_back(source.name, make_single_byte_table(source));
        return all;
    }();
    auto const found = std::ranges::find(tables, name, &std::pair<std::string_view, SingleByteTable>::first);
    return found == tables.end() ? nullptr : &found->second;
}

// Whether the eight bytes at `at` are all ASCII.
bool ascii_word(char const* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

// A table lookup per byte: the exact size of the text first, then each byte's UTF-8 form, with
// runs of ASCII copied eight bytes at a time.
void decode_single_byte(SingleByteTable const& table, std::string_view bytes, Output& out)
{
    std::size_t size = 0;
    bool lossy = false;
    for (char const c : bytes) {
        auto const byte = static_cast<std::uint8_t>(c);
        size += table.utf8_length[byte];
        lossy |= table.unmapped[byte];
    }
    std::size_t const start = out.text.size();
    // Each form is copied as four bytes, so the last may reach three bytes past the end.
    out.text.resize_and_overwrite(start + size + 3, [&](char* text, std::size_t) {
        char* write = text + start;
        char const* read = bytes.data();
        char const* const end = read + bytes.size();
        while (read != end) {
            if (end - read >= 8 && ascii_word(read)) {
                std::memcpy(write, read, 8);
                read += 8;
                write += 8;
                continue;
            }
            auto const byte = static_cast<std::uint8_t>(*read++);
            std::memcpy(write, table.utf8[byte].data(), 4);
            write += table.utf8_length[byte];
        }
        return start + size;
    });
    out.lossy = out.lossy || lossy;
}

bool encode_single_byte(SingleByteTable const& table, char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    auto const found = table.bytes.find(cp);
    if (found == table.bytes.end())
        return false;
    out += static_cast<char>(found->second);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Multi-byte indexes

struct Index {
    std::vector<char32_t> points;                       // pointer → code point; 0: none
    std::unordered_map<char32_t, std::uint32_t> first;  // code point → its first pointer

    char32_t at(std::uint32_t pointer) const { return pointer < points.size() ? points[pointer] : 0; }
    std::optional<std::uint32_t> pointer_of(char32_t cp) const
    {
        auto const found = first.find(cp);
        return found == first.end() ? std::nullopt : std::optional(found->second);
    }
};

// Reads an index out of an ICU converter: `bytes_of` gives the byte sequence of each pointer
// (empty to skip it).
template <typename BytesOf>
Index read_index(char const* converter_name, std::uint32_t size, bool keep_private_use, BytesOf bytes_of)
{
    Index index;
    index.points.assign(size, 0);
    Converter converter = open_strict(converter_name);
    if (!converter)
        return index;
    for (std::uint32_t pointer = 0; pointer < size; ++pointer) {
        std::string const bytes = bytes_of(pointer);
        if (bytes.empty())
            continue;
        auto const cp = decode_one(converter.get(), bytes);
        if (cp && (keep_private_use || !is_private_use(*cp)))
            index.points[pointer] = *cp;
    }
    for (std::uint32_t pointer = 0; pointer < size; ++pointer) {
        if (index.points[pointer] != 0)
            index.first.emplace(index.points[pointer], pointer);
    }
    return index;
}

std::string two_bytes(std::uint32_t lead, std::uint32_t trail)
{
    return { static_cast<char>(lead), static_cast<char>(trail) };
}

// The byte pair each double-byte encoding has for a pointer into its index: what the index is
// read from, and what the encoder writes.

std::string shift_jis_pair(std::uint32_t pointer)
{
    std::uint32_t const lead = pointer / 188;
    std::uint32_t const trail = pointer % 188;
    return two_bytes(lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41));
}

std::string euc_jp_pair(std::uint32_t pointer)
{
    return two_bytes(pointer / 94 + 0xA1, pointer % 94 + 0xA1);
}

std::string euc_kr_pair(std::uint32_t pointer)
{
    return two_bytes(pointer / 190 + 0x81, pointer % 190 + 0x41);
}

std::string gb18030_pair(std::uint32_t pointer)
{
    std::uint32_t const trail = pointer % 190;
    return two_bytes(pointer / 190 + 0x81, trail + (trail < 0x3F ? 0x40 : 0x41));
}

std::string big5_pair(std::uint32_t pointer)
{
    std::uint32_t const trail = pointer % 157;
    return two_bytes(pointer / 157 + 0x81, trail + (trail < 0x3F ? 0x40 : 0x62));
}

// Shift_JIS pointers of the user-defined area; they decode to private use by rule.
constexpr std::uint32_t SJIS_USER_DEFINED_FIRST = 8836;
constexpr std::uint32_t SJIS_USER_DEFINED_LAST = 10715;

Index const& jis0208()
{
    static Index const index = read_index("ibm-943_P15A-2003", 60 * 188, false, [](std::uint32_t pointer) {
        if (in(pointer, SJIS_USER_DEFINED_FIRST, SJIS_USER_DEFINED_LAST))
            return std::string();
        return shift_jis_pair(pointer);
    });
    return index;
}

Index const& jis0212()
{
    static Index const index = read_index("euc-jp-2007", 94 * 94, false, [](std::uint32_t pointer) {
        return '\x8F' + euc_jp_pair(pointer);
    });
    return index;
}

Index const& euc_kr_index()
{
    static Index const index = read_index("windows-949-2000", 126 * 190, false, euc_kr_pair);
    return index;
}

Index const& gb18030_index()
{
    static Index const index = read_index("gb18030", 126 * 190, true, gb18030_pair);
    return index;
}

Index const& big5_index()
{
    static Index const index = read_index("ibm-1375_P100-2008", 126 * 157, false, big5_pair);
    return index;
}

// ---------------------------------------------------------------------------------------------
// Multi-byte decoders. "Again" below is the standard's "prepend": the byte is read once more
// as the start of something new, so a malformed sequence never swallows an ASCII byte.

// Ends a lead byte's pair at its trail byte: puts the code point the pair maps to (0 for none),
// or an error. Answers how far to move on: past the trail, or not at all for an ASCII trail,
// which is read again.
template <typename Sink>
std::size_t end_pair(Sink& out, char32_t cp, std::uint8_t trail)
{
    if (cp != 0) {
        out.put(cp);
        return 1;
    }
    out.error();
    return is_ascii(trail) ? 0 : 1;
}

// The decoder of an encoding whose characters are single bytes or pairs of a lead and a trail
// byte. `is_lead(byte)` picks the lead bytes; `single(byte)` decodes any other byte read on its
// own (nothing for an error); `pair(lead, trail)` puts what a pair decodes to and answers how
// far to move on, as end_pair does. `Sink` is an Output, or anything with its put(char32_t),
// error() and stopped() (true to end the decoding early).
template <typename Sink, typename IsLead, typename Single, typename Pair>
void decode_pairs(std::string_view bytes, Sink& out, IsLead is_lead, Single single, Pair pair)
{
    std::uint8_t lead = 0;
    std::size_t i = 0;
    while (i < bytes.size() && !out.stopped()) {
        std::uint8_t const byte = byte_at(bytes, i);
        if (lead != 0) {
            i += pair(std::exchange(lead, 0), byte);
            continue;
        }
        ++i;
        if (is_lead(byte))
            lead = byte;
        else if (std::optional<char32_t> const cp = single(byte))
            out.put(*cp);
        else
            out.error();
    }
    if (lead != 0)
        out.error();
}

std::optional<char32_t> ascii_only(std::uint8_t byte)
{
    if (is_ascii(byte))
        return byte;
    return std::nullopt;
}

void decode_gb18030(std::string_view bytes, Output& out)
{
    Index const& index = gb18030_index();
    Converter four_byte;  // opened for the first four-byte sequence of the Basic Multilingual Plane
    std::uint8_t first = 0, second = 0, third = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::uint8_t const byte = byte_at(bytes, i);
        if (third != 0) {
            if (!in(byte, 0x30, 0x39)) {
                first = second = third = 0;
                out.error();
                i -= 2;  // second and third, then this byte, again
                continue;
            }
            std::uint32_t const pointer = ((first - 0x81) * 10 + (second - 0x30)) * 1260 + (third - 0x81) * 10 + (byte - 0x30);
            std::string const sequence { static_cast<char>(first), static_cast<char>(second),
                static_cast<char>(third), static_cast<char>(byte) };
            first = second = third = 0;
            ++i;
            std::optional<char32_t> cp;
            if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) {
                cp = std::nullopt;
            } else if (pointer == 7457) {
                cp = 0xE7C7;
            } else if (pointer >= 189000) {
                cp = 0x10000 + pointer - 189000;
            } else {
                if (!four_byte)
                    four_byte = open_strict("gb18030");
                if (four_byte)
                    cp = decode_one(four_byte.get(), sequence);
            }
            if (cp)
                out.put(*cp);
            else
                out.error();
            continue;
        }
        if (second != 0) {
            if (in(byte, 0x81, 0xFE)) {
                third = byte;
                ++i;
                continue;
            }
            first = second = 0;
            out.error();
            i -= 1;  // second, then this byte, again
            continue;
        }
        if (first != 0) {
            if (in(byte, 0x30, 0x39)) {
                second = byte;
                ++i;
                continue;
            }
            std::uint8_t const lead = first;
            first = 0;
            char32_t cp = 0;
            if (in(byte, 0x40, 0x7E) || in(byte, 0x80, 0xFE))
                cp = index.at((lead - 0x81) * 190 + (byte - (byte < 0x7F ? 0x40 : 0x41)));
            i += end_pair(out, cp, byte);
            continue;
        }
        ++i;
        if (is_ascii(byte))
            out.put(byte);
        else if (byte == 0x80)
            out.put(0x20AC);
        else if (in(byte, 0x81, 0xFE))
            first = byte;
        else
            out.error();
    }
    if (first != 0 || second != 0 || third != 0)
        out.error();
}

template <typename Sink>
void decode_big5(std::string_view bytes, Sink& out)
{
    Index const& index = big5_index();
    auto const pair = [&](std::uint8_t lead, std::uint8_t trail) -> std::size_t {
        std::optional<std::uint32_t> pointer;
        if (in(trail, 0x40, 0x7E) || in(trail, 0xA1, 0xFE))
            pointer = (lead - 0x81) * 157 + (trail - (trail < 0x7F ? 0x40 : 0x62));
        // Four pointers stand for a letter with a combining mark.
        std::optional<std::pair<char32_t, char32_t>> marked;
        if (pointer == 1133u)
            marked = { 0x00CA, 0x0304 };
        else if (pointer == 1135u)
            marked = { 0x00CA, 0x030C };
        else if (pointer == 1164u)
            marked = { 0x00EA, 0x0304 };
        else if (pointer == 1166u)
            marked = { 0x00EA, 0x030C };
        if (marked) {
            out.put(marked->first);
            out.put(marked->second);
            return 1;
        }
        return end_pair(out, pointer ? index.at(*pointer) : 0, trail);
    };
    decode_pairs(bytes, out, [](std::uint8_t byte) { return in(byte, 0x81, 0xFE); }, ascii_only, pair);
}

void decode_euc_jp(std::string_view bytes, Output& out)
{
    bool use_jis0212 = false;
    std::uint8_t lead = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::uint8_t const byte = byte_at(bytes, i);
        if (lead == 0x8E && in(byte, 0xA1, 0xDF)) {
            lead = 0;
            out.put(0xFF61 - 0xA1 + byte);
            ++i;
            continue;
        }
        if (lead == 0x8F && in(byte, 0xA1, 0xFE)) {
            use_jis0212 = true;
            lead = byte;
            ++i;
            continue;
        }
        if (lead != 0) {
            std::uint8_t const l = lead;
            lead = 0;
            char32_t cp = 0;
            if (in(l, 0xA1, 0xFE) && in(byte, 0xA1, 0xFE)) {
                std::uint32_t const pointer = (l - 0xA1) * 94 + (byte - 0xA1);
                cp = use_jis0212 ? jis0212().at(pointer) : jis0208().at(pointer);
            }
            use_jis0212 = false;
            i += end_pair(out, cp, byte);
            continue;
        }
        ++i;
        if (is_ascii(byte))
            out.put(byte);
        else if (byte == 0x8E || byte == 0x8F || in(byte, 0xA1, 0xFE))
            lead = byte;
        else
            out.error();
    }
    if (lead != 0)
        out.error();
}

void decode_shift_jis(std::string_view bytes, Output& out)
{
    Index const& index = jis0208();
    auto const is_lead = [](std::uint8_t byte) { return in(byte, 0x81, 0x9F) || in(byte, 0xE0, 0xFC); };
    auto const single = [](std::uint8_t byte) -> std::optional<char32_t> {
        if (is_ascii(byte) || byte == 0x80)
            return byte;
        if (in(byte, 0xA1, 0xDF))
            return 0xFF61 - 0xA1 + byte;
        return std::nullopt;
    };
    auto const pair = [&](std::uint8_t lead, std::uint8_t trail) {
        char32_t cp = 0;
        if (in(trail, 0x40, 0x7E) || in(trail, 0x80, 0xFC)) {
            std::uint32_t const pointer = (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + (trail - (trail < 0x7F ? 0x40 : 0x41));
            cp = in(pointer, SJIS_USER_DEFINED_FIRST, SJIS_USER_DEFINED_LAST)
                ? 0xE000 - SJIS_USER_DEFINED_FIRST + pointer
                : index.at(pointer);
        }
        return end_pair(out, cp, trail);
    };
    decode_pairs(bytes, out, is_lead, single, pair);
}

template <typename Sink>
void decode_euc_kr(std::string_view bytes, Sink& out)
{
    Index const& index = euc_kr_index();
    auto const pair = [&](std::uint8_t lead, std::uint8_t trail) {
        char32_t const cp = in(trail, 0x41, 0xFE) ? index.at((lead - 0x81) * 190 + (trail - 0x41)) : 0;
        return end_pair(out, cp, trail);
    };
    decode_pairs(bytes, out, [](std::uint8_t byte) { return in(byte, 0x81, 0xFE); }, ascii_only, pair);
}

// ---------------------------------------------------------------------------------------------
// Multi-byte encoders: each appends one code point's bytes, or answers false when the encoding
// has none for it.

bool encode_gb18030(char32_t cp, bool gbk, UConverter* four_byte, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    if (cp == 0xE5E5)
        return false;
    if (gbk && cp == 0x20AC) {
        out += '\x80';
        return true;
    }
    if (auto const pointer = gb18030_index().pointer_of(cp)) {
        out += gb18030_pair(*pointer);
        return true;
    }
    if (gbk)
        return false;
    std::uint32_t pointer = 0;
    if (cp >= 0x10000) {
        pointer = 189000 + (cp - 0x10000);
    } else if (cp == 0xE7C7) {
        pointer = 7457;
    } else {
        std::u16string unit(1, static_cast<char16_t>(cp));
        auto const bytes = four_byte ? encode_with_icu(four_byte, unit) : std::nullopt;
        if (!bytes || bytes->size() != 4)
            return false;
        out += *bytes;
        return true;
    }
    out += static_cast<char>(pointer / 12600 + 0x81);
    pointer %= 12600;
    out += static_cast<char>(pointer / 1260 + 0x30);
    pointer %= 1260;
    out += static_cast<char>(pointer / 10 + 0x81);
    out += static_cast<char>(pointer % 10 + 0x30);
    return true;
}

std::unordered_map<char32_t, std::uint32_t> const& big5_pointers()
{
    // Lead bytes below 0xA1 are the Hong Kong extensions, which are read but never written.
    // For six characters listed twice, the later pointer is the one written.
    static auto const pointers = [] {
        std::unordered_map<char32_t, std::uint32_t> map;
        auto const& points = big5_index().points;
        constexpr std::array<char32_t, 6> take_last { 0x2550, 0x255E, 0x2561, 0x256A, 0x5341, 0x5345 };
        for (std::uint32_t pointer = (0xA1 - 0x81) * 157; pointer < points.size(); ++pointer) {
            char32_t const cp = points[pointer];
            if (cp == 0)
                continue;
            if (std::ranges::find(take_last, cp) != take_last.end())
                map.insert_or_assign(cp, pointer);
            else
                map.emplace(cp, pointer);
        }
        return map;
    }();
    return pointers;
}

bool encode_big5(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    auto const& pointers = big5_pointers();
    auto const found = pointers.find(cp);
    if (found == pointers.end())
        return false;
    out += big5_pair(found->second);
    return true;
}

// Characters the Japanese encoders replace before looking them up.
std::optional<std::uint8_t> japanese_ascii_form(char32_t cp)
{
    if (cp == 0x00A5)
        return 0x5C;
    if (cp == 0x203E)
        return 0x7E;
    return std::nullopt;
}

bool encode_euc_jp(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    if (auto const ascii = japanese_ascii_form(cp)) {
        out += static_cast<char>(*ascii);
        return true;
    }
    if (in(cp, 0xFF61, 0xFF9F)) {
        out += '\x8E';
        out += static_cast<char>(cp - 0xFF61 + 0xA1);
        return true;
    }
    if (cp == 0x2212)
        cp = 0xFF0D;
    auto const pointer = jis0208().pointer_of(cp);
    if (!pointer || *pointer >= 94 * 94)
        return false;
    out += euc_jp_pair(*pointer);
    return true;
}

std::unordered_map<char32_t, std::uint32_t> const& shift_jis_pointers()
{
    // The NEC-selected copies of the IBM extensions are read but never written.
    static auto const pointers = [] {
        std::unordered_map<char32_t, std::uint32_t> map;
        auto const& points = jis0208().points;
        for (std::uint32_t pointer = 0; pointer < points.size(); ++pointer) {
            if (points[pointer] != 0 && !in(pointer, 8272, 8835))
                map.emplace(points[pointer], pointer);
        }
        return map;
    }();
    return pointers;
}

bool encode_shift_jis(char32_t cp, std::string& out)
{
    if (cp <= 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    if (auto const ascii = japanese_ascii_form(cp)) {
        out += static_cast<char>(*ascii);
        return true;
    }
    if (in(cp, 0xFF61, 0xFF9F)) {
        out += static_cast<char>(cp - 0xFF61 + 0xA1);
        return true;
    }
    if (cp == 0x2212)
        cp = 0xFF0D;
    auto const& pointers = shift_jis_pointers();
    auto const found = pointers.find(cp);
    if (found == pointers.end())
        return false;
    out += shift_jis_pair(found->second);
    return true;
}

bool encode_euc_kr(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return true;
    }
    auto const pointer = euc_kr_index().pointer_of(cp);
    if (!pointer)
        return false;
    out += euc_kr_pair(*pointer);
    return true;
}

// Half-width katakana as ISO-2022-JP writes them: full width (U+FF61 to U+FF9F in order).
constexpr std::array<char16_t, 63> FULL_WIDTH_KATAKANA { 0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2,
    0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4,
    0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB,
    0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF,
    0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8,
    0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C };

constexpr char const* ISO_2022_JP_CONVERTER = "ISO_2022,locale=ja,version=0";

// ---------------------------------------------------------------------------------------------
// Dispatch by encoding

enum class Kind {
    Utf8,
    Utf16Le,
    Utf16Be,
    SingleByte,
    UserDefined,
    Replacement,
    Gb18030,
    Gbk,
    Big5,
    EucJp,
    Iso2022Jp,
    ShiftJis,
    EucKr,
};

Kind kind_of(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, Kind>, 12> OTHERS { {
        { "UTF-8", Kind::Utf8 },
        { "UTF-16LE", Kind::Utf16Le },
        { "UTF-16BE", Kind::Utf16Be },
        { "x-user-defined", Kind::UserDefined },
        { "replacement", Kind::Replacement },
        { "gb18030", Kind::Gb18030 },
        { "GBK", Kind::Gbk },
        { "Big5", Kind::Big5 },
        { "EUC-JP", Kind::EucJp },
        { "ISO-2022-JP", Kind::Iso2022Jp },
        { "Shift_JIS", Kind::ShiftJis },
        { "EUC-KR", Kind::EucKr },
    } };
    auto const found = std::ranges::find(OTHERS, name, &std::pair<std::string_view, Kind>::first);
    return found != OTHERS.end() ? found->second : Kind::SingleByte;
}

// `name` is a canonical name.
Output decode_named(std::string_view name, std::string_view bytes)
{
    Output out;
    Kind const kind = kind_of(name);
    if (kind != Kind::SingleByte)  // which sizes its text exactly
        out.text.reserve(bytes.size() + bytes.size() / 2);
    switch (kind) {
    case Kind::Utf8:
        decode_utf8(bytes, out);
        break;
    case Kind::Utf16Le:
        decode_utf16(bytes, true, out);
        break;
    case Kind::Utf16Be:
        decode_utf16(bytes, false, out);
        break;
    case Kind::SingleByte:
        if (auto const* table = single_byte_table(name))
            decode_single_byte(*table, bytes, out);
        break;
    case Kind::UserDefined:
        for (char const c : bytes) {
            auto const byte = static_cast<std::uint8_t>(c);
            out.put(is_ascii(byte) ? char32_t(byte) : 0xF780 + byte - 0x80);
        }
        break;
    case Kind::Replacement:
        if (!bytes.empty())
            out.error();
        break;
    case Kind::Gb18030:
    case Kind::Gbk:
        decode_gb18030(bytes, out);
        break;
    case Kind::Big5:
        decode_big5(bytes, out);
        break;
    case Kind::EucJp:
        decode_euc_jp(bytes, out);
        break;
    case Kind::Iso2022Jp:
        decode_with_icu(ISO_2022_JP_CONVERTER, bytes, out);
        break;
    case Kind::ShiftJis:
        decode_shift_jis(bytes, out);
        break;
    case Kind::EucKr:
        decode_euc_kr(bytes, out);
        break;
    }
    return out;
}

// Runs `encode_one(cp, out)` over every code point of the UTF-8 text; none as soon as one fails.
template <typename EncodeOne>
std::optional<std::string> encode_each(std::string_view utf8_text, EncodeOne encode_one)
{
    struct Sink {
        EncodeOne& encode_one;
        std::string bytes;
        bool ok = true;
        void put(char32_t cp)
        {
            if (ok)
                ok = encode_one(cp, bytes);
        }
        void error() { ok = false; }
        bool stopped() const { return !ok; }
    } sink { encode_one, {} };
    sink.bytes.reserve(utf8_text.size());
    decode_utf8(utf8_text, sink);
    if (!sink.ok)
        return std::nullopt;
    return std::move(sink.bytes);
}

std::optional<std::string> encode_iso_2022_jp(std::string_view utf8_text)
{
    Converter converter = open_strict(ISO_2022_JP_CONVERTER);
    if (!converter)
        return std::nullopt;
    std::u16string units;
    units.reserve(utf8_text.size());
    auto const to_units = encode_each(utf8_text, [&units](char32_t cp, std::string&) {
        if (cp == 0x0E || cp == 0x0F || cp == 0x1B)
            return false;  // would be read as shift or escape sequences
        if (in(cp, 0xFF61, 0xFF9F))
            cp = FULL_WIDTH_KATAKANA[cp - 0xFF61];
        else if (cp == 0x2212)
            cp = 0xFF0D;
        append_utf16(units, cp);
        return true;
    });
    if (!to_units)
        return std::nullopt;
    return encode_with_icu(converter.get(), units);
}

// The bytes of `utf8_text` in the legacy encoding `name`; none if a character has no bytes there.
std::optional<std::string> encode_named(std::string_view name, std::string_view utf8_text)
{
    switch (kind_of(name)) {
    case Kind::SingleByte: {
        auto const* table = single_byte_table(name);
        if (table == nullptr)
            return std::nullopt;
        return encode_each(utf8_text, [table](char32_t cp, std::string& out) {
            return encode_single_byte(*table, cp, out);
        });
    }
    case Kind::UserDefined:
        return encode_each(utf8_text, [](char32_t cp, std::string& out) {
            if (cp < 0x80 || in(cp, 0xF780, 0xF7FF)) {
                out += static_cast<char>(cp < 0x80 ? cp : cp - 0xF780 + 0x80);
                return true;
            }
            return false;
        });
    case Kind::Gb18030:
    case Kind::Gbk: {
        bool const gbk = kind_of(name) == Kind::Gbk;
        Converter four_byte = gbk ? nullptr : open_strict("gb18030");
        return encode_each(utf8_text, [gbk, &four_byte](char32_t cp, std::string& out) {
            return encode_gb18030(cp, gbk, four_byte.get(), out);
        });
    }
    case Kind::Big5:
        return encode_each(utf8_text, encode_big5);
    case Kind::EucJp:
        return encode_each(utf8_text, encode_euc_jp);
    case Kind::Iso2022Jp:
        return encode_iso_2022_jp(utf8_text);
    case Kind::ShiftJis:
        return encode_each(utf8_text, encode_shift_jis);
    case Kind::EucKr:
        return encode_each(utf8_text, encode_euc_kr);
    case Kind::Utf8:
    case Kind::Utf16Le:
    case Kind::Utf16Be:
    case Kind::Replacement:
        break;
    }
    return std::string(utf8_text);
}

// ---------------------------------------------------------------------------------------------
// Detection

// The detector's probers for EUC-KR and Big5 know those encodings in their basic forms only:
// the EUC-KR prober stops at the first syllable of the Unified Hangul Code beyond KS X 1001
// (a pair with a byte below 0xA1), the Big5 prober at the first Hong Kong character with a lead
// byte below 0xA1. A few such characters are enough for a Korean or Chinese text to come back
// as something else. The standard's EUC-KR and Big5 include them, so when all of the content
// decodes without error as one of the two and holds such pairs, the detector is asked again
// about the content without them; if it then names that encoding, that is the answer.
struct DoubleByteExtension {
    std::string_view name;
    bool (*is_trail)(std::uint8_t byte);
    bool (*is_extension)(std::uint8_t lead, std::uint8_t trail);
};

constexpr std::array<DoubleByteExtension, 2> EXTENSIONS { {
    { "EUC-KR", [](std::uint8_t byte) { return in(byte, 0x41, 0xFE); },
        [](std::uint8_t lead, std::uint8_t trail) { return lead < 0xA1 || trail < 0xA1; } },
    { "Big5", [](std::uint8_t byte) { return in(byte, 0x40, 0x7E) || in(byte, 0xA1, 0xFE); },
        [](std::uint8_t lead, std::uint8_t) { return lead < 0xA1; } },
} };

// Reads `bytes` as ASCII bytes and pairs of a lead byte (0x81 to 0xFE) and a trail byte of
// `extension`'s encoding, calling `pair(at)` with the position of each pair. False, and early,
// when some byte is neither (which the decoder would take as an error).
template <typename Pair>
bool each_pair(std::string_view bytes, DoubleByteExtension const& extension, Pair pair)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::uint8_t const lead = byte_at(bytes, i);
        if (is_ascii(lead)) {
            ++i;
            continue;
        }
        if (!in(lead, 0x81, 0xFE) || i + 1 == bytes.size() || !extension.is_trail(byte_at(bytes, i + 1)))
            return false;
        pair(i);
        i += 2;
    }
    return true;
}

bool decodes_cleanly(std::string_view name, std::string_view bytes)
{
    struct Clean {
        bool failed = false;
        void put(char32_t) {}
        void error() { failed = true; }
        bool stopped() const { return failed; }
    } clean;
    if (name == "EUC-KR")
        decode_euc_kr(bytes, clean);
    else
        decode_big5(bytes, clean);
    return !clean.failed;
}

// The answer for text that holds extension pairs and is all clean EUC-KR or Big5, if the
// detector names that encoding once the extension pairs are taken out.
std::optional<std::string_view> extended_double_byte(std::string_view bytes, std::string_view guessed)
{
    for (auto const& extension : EXTENSIONS) {
        if (guessed == extension.name)
            continue;
        std::size_t extensions = 0;
        bool const well_formed = each_pair(bytes, extension, [&](std::size_t at) {
            extensions += extension.is_extension(byte_at(bytes, at), byte_at(bytes, at + 1));
        });
        if (!well_formed || extensions == 0 || !decodes_cleanly(extension.name, bytes))
            continue;
        std::string kept;
        kept.reserve(bytes.size());
        std::size_t from = 0;
        each_pair(bytes, extension, [&](std::size_t at) {
            if (extension.is_extension(byte_at(bytes, at), byte_at(bytes, at + 1))) {
                kept.append(bytes.substr(from, at - from));
                from = at + 2;
            }
        });
        kept.append(bytes.substr(from));
        if (guess(kept) == extension.name)
            return extension.name;
    }
    return std::nullopt;
}

std::string_view detect(std::string_view bytes)
{
    std::string_view const guessed = guess(bytes);
    return extended_double_byte(bytes, guessed).value_or(guessed);
}

struct Bom {
    std::string_view bytes;
    std::string_view encoding;
};

constexpr std::array<Bom, 3> BOMS { {
    { "\xEF\xBB\xBF", "UTF-8" },
    { "\xFF\xFE", "UTF-16LE" },
    { "\xFE\xFF", "UTF-16BE" },
} };

}

Decoded decode_text(std::string_view bytes)
{
    if (utf8::is_valid(bytes))
        return { std::string(bytes), "UTF-8", false };
    std::string_view name;
    for (auto const& bom : BOMS) {
        if (bytes.starts_with(bom.bytes)) {
            name = bom.encoding;
            bytes.remove_prefix(bom.bytes.size());
            break;
        }
    }
    if (name.empty())
        name = detect(bytes);
    Output out = decode_named(name, bytes);
    return { std::move(out.text), std::string(name), out.lossy };
}

std::optional<Decoded> decode_as(std::string_view bytes, std::string_view label)
{
    auto const name = canonical_name(label);
    if (!name)
        return std::nullopt;
    Output out = decode_named(*name, bytes);
    return Decoded { std::move(out.text), std::string(*name), out.lossy };
}

Result<Encoded> encode_text(std::string_view utf8_text, std::optional<std::string_view> label)
{
    std::string_view const trimmed = trim_ascii_whitespace(label.value_or(std::string_view()));
    if (trimmed.empty())
        return Encoded { std::string(utf8_text), "UTF-8" };
    auto const name = canonical_name(trimmed);
    if (!name)
        return fail(ErrorKind::Encoding, "unknown text encoding: " + std::string(trimmed));
    auto bytes = encode_named(*name, utf8_text);
    if (!bytes)
        return Encoded { std::string(utf8_text), "UTF-8" };
    return Encoded { std::move(*bytes), std::string(*name) };
}

}
