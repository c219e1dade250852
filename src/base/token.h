// Unguessable tokens: bytes from the system's entropy source written as lower-case hexadecimal.
#pragma once

#include "base/error.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tessel {

// `bytes` bytes of system entropy as 2 × `bytes` lower-case hexadecimal digits. Fails (kind
// `other`) only when the system has no entropy to give.
Result<std::string> random_hex(std::size_t bytes);

// A prefix followed by 16 bytes of entropy as hexadecimal ("known:", "stream-", "text-" tokens).
Result<std::string> draw_token(std::string_view prefix);

}
