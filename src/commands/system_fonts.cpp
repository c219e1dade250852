/*
 * Builds a trimmed, deduplicated and sorted family list from the desktop's raw names and keeps it
 * in a function-local static, so the desktop is asked once per process. warm_font_cache can fill
 * that static early on a detached thread, and list_system_fonts then returns a copy of the shared
 * result.
 */
#include "commands/system_fonts.h"

#include <algorithm>
#include <string_view>
#include <thread>
#include <unordered_set>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "base/text.h"

namespace tessel::commands {

namespace {

std::string lower(std::string_view name)
{
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size()))).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

// Computed by the first caller (concurrent ones wait for it), with the desktop it was given.
std::vector<std::string> const& font_cache(shell::Desktop& desktop)
{
    // Once the list exists, the desktop passed by any later caller is not used.
    static std::vector<std::string> const cache = family_list(desktop.font_families());
    return cache;
}

}

std::vector<std::string> family_list(std::vector<std::string> const& names)
{
    struct Entry {
        std::string key;
        std::string name;
    };
    std::vector<Entry> entries;
    std::unordered_set<std::string> seen;
    for (auto const& raw : names) {
        auto const name = text::trim_white_space(raw);
        if (name.empty())
            continue;
        auto key = lower(name);
        // The key is the lower-cased, trimmed name, so "Arial" followed by "ARIAL " keeps only
        // "Arial"; a false second from insert marks the duplicate.
        if (!seen.insert(key).second)
            continue;
        entries.push_back({ std::move(key), std::string(name) });
    }
    std::ranges::sort(entries, {}, &Entry::key);
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (auto& entry : entries)
        out.push_back(std::move(entry.name));
    return out;
}

std::vector<std::string> list_system_fonts(shell::Desktop& desktop)
{
    return font_cache(desktop);
}

void warm_font_cache(shell::Desktop& desktop)
{
    std::thread([&desktop] { (void)font_cache(desktop); }).detach();
}

}
