/*
 * Checks UTF-8 validity by skipping ASCII bytes directly and handing every other lead byte to
 * step. It stops at the first ill-formed sequence.
 */
#include "base/utf8.h"

namespace tessel::utf8 {

bool is_valid(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        // Runs of ASCII are the common case.
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        auto const next = step(text, at);
        if (!next.valid)
            return false;
        at += next.length;
    }
    return true;
}

}
