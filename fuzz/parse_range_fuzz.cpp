// Feeds arbitrary Range header values and file sizes to parse_range. The first eight bytes are
// the size (little-endian), the rest is the header value. Whatever the input, an answer must lie
// inside the file, and only a single "bytes=" range may give one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "documents/binary_stream.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t length)
{
    if (length < 8)
        return 0;
    std::uint64_t size = 0;
    for (std::size_t i = 0; i < 8; ++i)
        size |= std::uint64_t(data[i]) << (8 * i);
    std::string_view const value(reinterpret_cast<char const*>(data + 8), length - 8);

    auto const range = tessel::binary_stream::parse_range(value, size);
    if (!range)
        return 0;
    auto const [start, end] = *range;
    if (!(start <= end && end < size))
        __builtin_trap();
    if (!value.starts_with("bytes=") || value.find(',') != std::string_view::npos)
        __builtin_trap();
    // A suffix range always reaches the last byte.
    if (value.starts_with("bytes=-") && end != size - 1)
        __builtin_trap();
    return 0;
}
