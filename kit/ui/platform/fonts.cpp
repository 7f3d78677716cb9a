/*
 * Registers the embedded font arrays with a NanoVG context under short names. The kFonts table
 * drives it. loadFonts walks the rows in order, creates each font and then links it to its
 * fallback by name.
 */
#include "kit/ui/platform/fonts.h"

#include <nanovg.h>

#include <cstddef>

// Byte arrays generated at build time from the font packages.
namespace kit::ui::fontdata {
// symbol##Size pairs each array with its length: plexSansRegular goes with plexSansRegularSize.
#define KIT_FONT(symbol)                 \
    extern const unsigned char symbol[]; \
    extern const std::size_t symbol##Size;
KIT_FONT(plexSansRegular)
KIT_FONT(plexSansMedium)
KIT_FONT(spaceGroteskRegular)
KIT_FONT(spaceGroteskMedium)
KIT_FONT(spaceGroteskBold)
KIT_FONT(jetBrainsMonoRegular)
KIT_FONT(jetBrainsMonoMedium)
#undef KIT_FONT
}  // namespace kit::ui::fontdata

namespace kit::ui {
namespace {

struct FontFile {
    const char* name;
    const unsigned char* data;
    std::size_t size;
    const char* fallback;
};

using namespace fontdata;
// Fallback rows come first, since nvgAddFallbackFont looks up both names and needs them loaded
// already.
const FontFile kFonts[] = {
    {"fallback-regular", plexSansRegular, plexSansRegularSize, nullptr},
    {"fallback-medium", plexSansMedium, plexSansMediumSize, nullptr},
    {"text", spaceGroteskRegular, spaceGroteskRegularSize, "fallback-regular"},
    {"text-medium", spaceGroteskMedium, spaceGroteskMediumSize, "fallback-medium"},
    {"text-bold", spaceGroteskBold, spaceGroteskBoldSize, "fallback-medium"},
    {"mono", jetBrainsMonoRegular, jetBrainsMonoRegularSize, "fallback-regular"},
    {"mono-medium", jetBrainsMonoMedium, jetBrainsMonoMediumSize, "fallback-medium"},
};

}  // namespace

bool loadFonts(NVGcontext* vg) {
    bool all = true;
    for (const FontFile& f : kFonts) {
        // NanoVG only reads memory fonts loaded with freeData = 0.
        const int id = nvgCreateFontMem(vg, f.name, const_cast<unsigned char*>(f.data),
                                        static_cast<int>(f.size), 0);
        // One failure makes the result false, yet the remaining fonts still load.
        all = all && id >= 0;
        if (id >= 0 && f.fallback) nvgAddFallbackFont(vg, f.name, f.fallback);
    }
    return all;
}

}  // namespace kit::ui
