// Large decoded texts on their way to the page. A command result reaches the page as one string
// that it must take, and parse, in a single task: for a text of many megabytes that freezes the
// window. Such a text is parked here instead, under a one-time "text-" token, and the page fetches
// it through the stream scheme, whose body arrives in pieces between frames.
//
// A token is redeemed once; an entry nobody fetched is dropped after two minutes, and the oldest
// entries give way when the parked texts would exceed 256 MiB together.
#pragma once

#include "base/error.h"
#include "documents/binary_stream.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tessel::text_handoff {

using Clock = std::chrono::steady_clock;

// Texts of at least this many bytes (UTF-8) are worth handing off.
inline constexpr std::size_t threshold = std::size_t(1) << 20;
inline constexpr std::size_t capacity = std::size_t(256) << 20;
inline constexpr Clock::duration lifetime = std::chrono::minutes(2);
inline constexpr std::string_view prefix = "text-";

struct Store {
    struct Entry {
        std::string text;
        Clock::time_point expires;
    };
    std::mutex lock;
    std::map<std::string, Entry, std::less<>> entries;
    std::size_t bytes = 0;
};

// Parks a text and answers its token. The text is taken only when a token was drawn.
Result<std::string> park(Store& store, std::string&& text, Clock::time_point now = Clock::now());

// The parked text of a token, removed from the store; nothing for an unknown, used or expired token.
std::optional<std::string> take(Store& store, std::string_view token, Clock::time_point now = Clock::now());

// Whether a stream request path names a parked text rather than a file.
bool names_text(std::string_view request_path);

// Answers one scheme request for a parked text, exactly once and on the calling thread.
void serve(Store& store, binary_stream::Request request, binary_stream::Responder respond);

}
