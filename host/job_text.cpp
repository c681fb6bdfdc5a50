/*
 * Maps a script's DejaVu family to a font file and keeps one realised font for each mix of file
 * path, size, italic and angle. fontFor looks in the map first and realizes on a miss; release,
 * which the destructor also calls, empties it. Pointers from fontFor are borrowed and die with
 * release.
 */
#include "host/job_text.h"

#include "platform/gdi/font_objects.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

struct FamilyFiles {
    const char* family;
    const char* stem;
};

constexpr FamilyFiles kFamilies[] = {
    {"DejaVu Sans", "DejaVuSans"},
    {"DejaVu Serif", "DejaVuSerif"},
    {"DejaVu Sans Mono", "DejaVuSansMono"},
};

}  // namespace

std::string fontDirectory() {
    const char* configured = std::getenv("PD_FONT_DIR");
    // A variable set to an empty string counts as unset.
    return configured && *configured ? configured : "/usr/share/fonts/truetype/dejavu";
}

std::string fontFileName(const std::string& family, bool bold) {
    for (const FamilyFiles& known : kFamilies) {
        if (family == known.family)
            return std::string(known.stem) + (bold ? "-Bold" : "") + ".ttf";
    }
    return {};
}

HostFonts::HostFonts(LONG resolution, PFN_DrvDestroyFont destroyFont)
    : fResolution(resolution), fDestroyFont(destroyFont) {}

HostFonts::~HostFonts() {
    release();
}

FONTOBJ* HostFonts::fontFor(const JobText& text) {
    if (!text.fontFile)
        return nullptr;
    const Key key{text.fontPath, text.points, text.italic, text.angle};
    if (auto found = fFonts.find(key); found != fFonts.end())
        return found->second.font;
    // Device space runs downwards: a counter-clockwise turn carries the
    // baseline to (cos, -sin) and the glyphs' downward axis to (sin, cos).
    const double radians = text.angle * std::numbers::pi / 180.0;
    const auto c = static_cast<FLOATL>(std::cos(radians));
    const auto s = static_cast<FLOATL>(std::sin(radians));
    FontRealization realization;
    realization.image = *text.fontFile;
    // Multiplying first keeps precision: 10 points at 600 dpi is 6000 / 72, cut to 83 pixels.
    realization.emHeight = text.points * fResolution / 72;
    realization.shape = XFORML{c, -s, s, c, 0, 0};
    realization.simulations = text.italic ? FO_SIM_ITALIC : 0;
    realization.resolution = SIZEL{fResolution, fResolution};
    FONTOBJ* font = realizeFontObject(realization);
    // A refused font is not remembered, so the next request tries again.
    if (font)
        fFonts.emplace(key, Realized{font, text.fontFile});
    return font;
}

void HostFonts::release() {
    for (auto& [key, realized] : fFonts) {
        // The driver is told while the FONTOBJ still exists; after the delete the pointer would
        // dangle.
        if (fDestroyFont)
            fDestroyFont(realized.font);
        deleteFontObject(realized.font);
    }
    // References to the file bytes go only after their fonts, and a repeated release finds nothing
    // to destroy.
    fFonts.clear();
}
