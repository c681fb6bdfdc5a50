// The glyph source of the graphics module: glyph bitmaps from the engine's
// glyph bits of the font object of the current call, copied into an engine
// bitmap whose rows the writers take (32-bit words), emboldened when the
// engine simulates bold, and cached when asked. A manager restored from a
// font spool file has no font object until its font is used in a drawing
// call again: until then only cached glyphs come.
#pragma once

#include "fonts/bitmap_font_manager.h"

class GBitmapFontManagerNT : public GBitmapFontManager {
    PD_PERSISTENT_CLASS(GBitmapFontManagerNT, GBitmapFontManager, 865)

public:
    GBitmapFontManagerNT() = default;
    GBitmapFontManagerNT(const GBitmapFontManagerNT& other) = default;

    PD_STORED_FIELDS

    /// The platform font is the engine's FONTOBJ; the code is the glyph's
    /// handle there.
    DWORD glyphBitmap(void* platformFont, WORD code, int cacheFlag, GAngle glyphAngle, SHORT emHeight,
                      real widthScale, real heightScale, GGlyphBitmapMetrics& metrics,
                      std::unique_ptr<GBuffer>& bitmap, int bold) override;
    int glyphMetrics(void* platformFont, WORD code, GAngle glyphAngle, GGlyphBitmapMetrics& metrics) override;
};
