// Feeds arbitrary byte strings, valid UTF-8 or not, to the natural order of file names and to the
// format lookup. The first byte splits the rest into two names a and b, the second splits b again
// to give a third name c. The order must be a consistent one for sorting: antisymmetric,
// reflexive and transitive. The format lookup must answer for every name without throwing.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "commands/document_io.h"
#include "documents/document_formats.h"

namespace {

using tessel::commands::natural_cmp;

std::strong_ordering reversed(std::strong_ordering order)
{
    return 0 <=> order;
}

void check_format(std::string_view name)
{
    auto const format = tessel::documents::format_of(std::filesystem::path(name));
    if (format.empty())
        __builtin_trap();
    (void)tessel::documents::image_mime(std::filesystem::path(name));
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t length)
{
    if (length < 2)
        return 0;
    std::string_view const rest(reinterpret_cast<char const*>(data + 2), length - 2);
    std::size_t const first = rest.empty() ? 0 : data[0] % (rest.size() + 1);
    std::string_view const a = rest.substr(0, first);
    std::string_view const tail = rest.substr(first);
    std::size_t const second = tail.empty() ? 0 : data[1] % (tail.size() + 1);
    std::string_view const b = tail.substr(0, second);
    std::string_view const c = tail.substr(second);

    auto const ab = natural_cmp(a, b);
    if (natural_cmp(b, a) != reversed(ab))
        __builtin_trap();
    if (natural_cmp(a, a) != std::strong_ordering::equal)
        __builtin_trap();

    auto const bc = natural_cmp(b, c);
    auto const ac = natural_cmp(a, c);
    if (ab == bc && ac != ab)
        __builtin_trap();
    if (ab == std::strong_ordering::equal && ac != bc)
        __builtin_trap();
    if (bc == std::strong_ordering::equal && ac != ab)
        __builtin_trap();

    check_format(a);
    check_format(b);
    return 0;
}
