#include "commands/system_fonts.h"

#include <algorithm>
#include <string_view>
#include <thread>
#include <unordered_set>

#include <fontconfig/fontconfig.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tessel::commands {

namespace {

std::string_view trim(std::string_view text)
{
    auto const space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view name)
{
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), int32_t(name.size()))).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

// The primary family name of every installed font, in fontconfig's order.
std::vector<std::string> installed_families()
{
    std::vector<std::string> names;
    FcConfig* config = FcConfigGetCurrent();
    if (!config)
        return names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = (pattern && objects) ? FcFontList(config, pattern, objects) : nullptr;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            // Index 0 is the family's own name; further values are translations.
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
                names.emplace_back(reinterpret_cast<char const*>(family));
        }
        FcFontSetDestroy(fonts);
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return names;
}

std::vector<std::string> const& font_cache()
{
    static std::vector<std::string> const cache = family_list(installed_families());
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
        auto const name = trim(raw);
        if (name.empty())
            continue;
        auto key = lower(name);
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

std::vector<std::string> list_system_fonts()
{
    return font_cache();
}

void warm_font_cache()
{
    std::thread([] { (void)font_cache(); }).detach();
}

}
