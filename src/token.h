// Unguessable tokens: a prefix followed by 16 bytes of system entropy as lower-case hex.
#pragma once

#include "error.h"

#include <string>
#include <string_view>

namespace tessel {

Refusal<std::string> draw_token(std::string_view prefix);

}
