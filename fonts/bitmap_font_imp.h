// The body of a font whose glyphs go to the printer as bitmaps: a font body
// with a glyph source (the platform's bitmap font manager) that makes,
// emboldens and caches the glyph bitmaps. A new glyph in the source's cache
// raises the body's generation, by which the download table tells two
// copies of one font apart.
#pragma once

#include "fonts/bitmap_font_manager.h"
#include "fonts/font_imp.h"
#include "framework/core/counted_ptr.h"

class GBitmapFontImp : public GFontImp {
    PD_PERSISTENT_CLASS(GBitmapFontImp, GFontImp, 858)

public:
    /// For the class factory: no glyph source.
    GBitmapFontImp() = default;
    /// The body of a realised font, with a glyph source from the platform
    /// services.
    explicit GBitmapFontImp(const GFontCreationRecord& record);
    /// Copies the persistent root and the glyph source.
    GBitmapFontImp(const GBitmapFontImp& other);
    ~GBitmapFontImp() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    LONG fontType() const override { return kBitmapFont; }
    BOOL isUsable() const override { return 1; }
    /// Deletes its glyph source and takes the other bitmap body's, which is
    /// left without one.
    void adoptResources(GFontImp* other) override;
    /// Has the glyph made and cached; answers 1 when it is in the cache (an
    /// empty glyph counts), 0 when no glyph came.
    int hasGlyph(WORD code, LONG codeType) override;
    /// With bit 0 of `mode`: every code from 32 to 255, stopping at the
    /// first failure; else 1 at once.
    int hasGlyphsForRange(int mode, LONG codeType) override;
    int hasGlyphsForText(const GTextString& text, int mode) override;

    /// The glyph's bitmap as the glyph source makes it (with simulated bold
    /// when the rendering is heavier than the face); 0 and zero metrics
    /// without a glyph source.
    virtual DWORD glyphBitmap(WORD code, int cacheFlag, GGlyphBitmapMetrics& metrics, std::unique_ptr<GBuffer>& bitmap);
    virtual int glyphMetrics(WORD code, GGlyphBitmapMetrics& metrics);

    GBitmapFontManager* glyphSource() const { return static_cast<GBitmapFontManager*>(fGlyphSource.get()); }

protected:
    /// Simulated bold: the rendering is heavier than the face.
    int bold() const { return renderingValues().renderedWeight > metrics().weight ? 1 : 0; }

private:
    GCountedRef fGlyphSource;  // held by this body alone, unless a stream shared it
};
