// The handle of a font whose glyphs can be had as bitmaps (every concrete
// font: TrueType fonts derive from it). It forwards the glyph requests to
// its body, a GBitmapFontImp.
#pragma once

#include "fonts/bitmap_font_imp.h"
#include "fonts/font.h"

/// A glyph's box in pixels: its left edge right of the origin, its top
/// above the baseline, width and height.
struct GGlyphBox {
    SHORT left = 0;
    SHORT top = 0;
    SHORT width = 0;
    SHORT height = 0;
};

class GBitmapFont : public GFont {
    PD_PERSISTENT_CLASS(GBitmapFont, GFont, 857)

public:
    /// For the class factory: no body.
    GBitmapFont() = default;
    /// A handle on a new bitmap body made from the record.
    GBitmapFont(const GFontCreationRecord& record, GRenderDevice* owner);
    /// Another handle on `imp` (null allowed).
    GBitmapFont(GFontImp* imp, GRenderDevice* owner) : GFont(imp, owner) {}
    GBitmapFont(const GBitmapFont& other) = default;

    PD_STORED_FIELDS

    LONG fontType() const override;
    BOOL isUsable() const override;
    /// The body's glyph bitmap; 0 and zero metrics without a bitmap body.
    DWORD glyphBitmap(WORD code, int cacheFlag, GGlyphBitmapMetrics& metrics, std::unique_ptr<GBuffer>& bitmap) const;
    int glyphMetrics(WORD code, GGlyphBitmapMetrics& metrics) const;
    /// The box of the glyph's inked pixels, as the font draws them (turned
    /// with its glyphs); an empty box for a glyph without ink (a space). 1,
    /// or 0 when the font has no glyph for the code.
    int inkBox(WORD code, GGlyphBox& box) const;

protected:
    GBitmapFontImp* bitmapImp() const { return dynamic_cast<GBitmapFontImp*>(implementation()); }
};
