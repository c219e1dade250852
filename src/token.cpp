/*
 * Draws 16 random bytes with getrandom and appends them to the prefix as 32 lower-case hex digits.
 */
#include "token.h"

#include <cerrno>

#include <sys/random.h>

namespace tessel {

Refusal<std::string> draw_token(std::string_view prefix)
{
    unsigned char bytes[16];
    std::size_t filled = 0;
    // getrandom may fill fewer bytes than asked or be interrupted by a signal. The loop retries
    // until all 16 bytes are filled; any other error ends with the system's message.
    while (filled < sizeof bytes) {
        ssize_t const got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(os_error_text(errno));
        }
        filled += std::size_t(got);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string token(prefix);
    for (unsigned char const byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 0xF];
    }
    return token;
}

}
