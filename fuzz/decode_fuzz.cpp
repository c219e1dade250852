// Text decoding against arbitrary bytes: whatever a file holds, reading it yields valid UTF-8,
// valid UTF-8 input comes back unchanged, and the text can always be written back under the
// encoding it was read with.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/utf8.h"
#include "documents/encoding.h"

namespace {

// One decoder per family, chosen by the first byte, so every decoder sees arbitrary input too.
constexpr std::array<std::string_view, 16> LABELS { "utf-8", "utf-16le", "utf-16be", "windows-1252",
    "windows-874", "koi8-u", "iso-8859-16", "x-user-defined", "gb18030", "big5", "euc-jp",
    "iso-2022-jp", "shift_jis", "euc-kr", "replacement", "ibm866" };

void check_written_back(tessel::encoding::Decoded const& decoded)
{
    auto const encoded = tessel::encoding::encode_text(decoded.text, decoded.encoding);
    if (!encoded)
        __builtin_trap();  // a name this module reported must be a label it accepts
    if (encoded->encoding == "UTF-8" && encoded->bytes != decoded.text)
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
        auto const chosen = tessel::encoding::decode_as(bytes.substr(1), LABELS[data[0] % LABELS.size()]);
        if (!chosen || !tessel::utf8::is_valid(chosen->text))
            __builtin_trap();
        check_written_back(*chosen);
    }
    return 0;
}
