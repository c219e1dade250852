/*
 * Fills a buffer from getrandom and writes each byte as two hex digits, high nibble first.
 * draw_token puts a caller's prefix before 32 such digits.
 */
#include "base/token.h"

#include <cerrno>
#include <vector>

#include <sys/random.h>

namespace tessel {

Result<std::string> random_hex(std::size_t count)
{
    std::vector<unsigned char> bytes(count);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may return fewer bytes than asked or be interrupted by a signal. The loop
        // therefore resumes at the filled offset and retries on EINTR.
        ssize_t const got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(ErrorKind::Other, os_error_text(errno));
        }
        filled += std::size_t(got);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * count);
    for (unsigned char const byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

Result<std::string> draw_token(std::string_view prefix)
{
    auto digits = random_hex(16);
    if (!digits)
        return digits;
    return std::string(prefix) + *digits;
}

}
