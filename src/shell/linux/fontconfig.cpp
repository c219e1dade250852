/*
 * Lists installed font families through fontconfig's current configuration, keeping the first
 * family value of each listed font.
 */
#include "shell/linux/fontconfig.h"

#include <fontconfig/fontconfig.h>

namespace tessel::shell {

std::vector<std::string> fontconfig_families()
{
    std::vector<std::string> names;
    FcConfig* config = FcConfigGetCurrent();
    if (!config)
        return names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    // An empty pattern matches every font, and the object set limits each result to its family
    // names; if either could not be created, nothing is listed and the list stays empty.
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

}
