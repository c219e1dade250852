// Text decoding against arbitrary bytes: whatever a file holds, reading it yields valid UTF-8,
// valid UTF-8 input comes back unchanged, and the text can always be written back under the
// encoding it was read with: saved and read again, it is the same text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/utf8.h"
#include "documents/encoding.h"

namespace {

using tessel::encoding::decode_as;
using tessel::encoding::Decoded;
using tessel::encoding::encode_text;

// One decoder per family, chosen by the first byte, so every decoder sees arbitrary input too.
constexpr std::array<std::string_view, 16> LABELS { "utf-8", "utf-16le", "utf-16be", "windows-1252",
    "windows-874", "koi8-u", "iso-8859-16", "x-user-defined", "gb18030", "big5", "euc-jp",
    "iso-2022-jp", "shift_jis", "euc-kr", "replacement", "ibm866" };

// The standard's encoders of these write some characters as another's bytes (¥ as a backslash,
// half-width katakana as full-width, the minus sign as a full-width hyphen-minus), so a text
// holding them reads back changed. Their bytes must still be stable: saving what was read
// writes the same bytes again.
bool maps_characters(std::string_view encoding)
{
    return encoding == "Shift_JIS" || encoding == "EUC-JP" || encoding == "ISO-2022-JP";
}

void check_written_back(Decoded const& decoded)
{
    auto const encoded = encode_text(decoded.text, decoded.encoding);
    if (!encoded)
        __builtin_trap();  // a name this module reported must be a label it accepts
    auto const& written = *encoded;
    // UTF-8 is written for these by rule, and for any text the encoding cannot represent.
    if (written.encoding == "UTF-8" || written.encoding == "UTF-16LE" || written.encoding == "UTF-16BE"
        || written.encoding == "replacement") {
        if (written.bytes != decoded.text)
            __builtin_trap();
        return;
    }
    if (written.encoding != decoded.encoding)
        __builtin_trap();
    auto const read_back = decode_as(written.bytes, written.encoding);
    if (!read_back || read_back->lossy || read_back->encoding != written.encoding)
        __builtin_trap();
    if (!maps_characters(written.encoding)) {
        if (read_back->text != decoded.text)
            __builtin_trap();
        return;
    }
    auto const again = encode_text(read_back->text, written.encoding);
    if (!again || again->encoding != written.encoding || again->bytes != written.bytes)
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view const bytes(reinterpret_cast<char const*>(data), size);

    auto const decoded = tessel::encoding::decode_text(bytes);
    if (!tessel::utf8::is_valid(decoded.text))
        __builtin_trap();
    if (tessel::utf8::is_valid(bytes) && (decoded.text != bytes || decoded.encoding != "UTF-8" || decoded.lossy))
        __builtin_trap();
    check_written_back(decoded);

    if (size > 0) {
        auto const chosen = decode_as(bytes.substr(1), LABELS[data[0] % LABELS.size()]);
        if (!chosen || !tessel::utf8::is_valid(chosen->text))
            __builtin_trap();
        check_written_back(*chosen);
    }
    return 0;
}
