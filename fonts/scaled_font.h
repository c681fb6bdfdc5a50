// A font seen through two scale factors, through which a writer gets the
// font's metrics and glyph bitmaps at another size (the page scale). A
// temporary view: it borrows the font and keeps nothing.
//
// Lengths are truncated toward zero to 16 bits. A factor of 0 (either sign)
// or one that is not a finite number counts as 1; a negative factor counts
// by its magnitude, so that no size comes out negative.
#pragma once

#include "fonts/font.h"
#include "fonts/glyph_bitmap_metrics.h"
#include "framework/core/real.h"
#include "framework/services/buffer.h"

#include <memory>

class GScaledFont {
public:
    /// `font` is borrowed and must outlive the view.
    GScaledFont(const GFont& font, real xScale, real yScale);
    virtual ~GScaledFont() = default;

    real xScale() const { return fXScale; }
    real yScale() const { return fYScale; }
    bool isUnscaled() const { return fXScale == 1.0f && fYScale == 1.0f; }

    GDownloadedFontRef* downloadedFont() const { return fFont.downloadedFont(); }
    SHORT xResolution() const { return fFont.xResolution(); }
    SHORT yResolution() const { return fFont.yResolution(); }
    WORD firstChar() const { return fFont.firstChar(); }
    WORD lastChar() const { return fFont.lastChar(); }
    const RWCString& faceName() const { return fFont.faceName(); }
    GAngle glyphAngle() const { return fFont.glyphAngle(); }
    GAngle baselineAngle() const { return fFont.baselineAngle(); }
    /// The em height times the y factor.
    SHORT height() const;
    /// The font's description with its vertical lengths scaled by the y
    /// factor and its character widths by the x factor.
    void description(GFontDescriptionRecord& out) const;

    /// The font's glyph bitmap at the view's size (the font's own when both
    /// factors are 1): scaled as `scaleGlyphBitmap` scales it, the metrics
    /// scaled also when the font gives no bitmap. Answers the new bitmap's
    /// length, 0 when there is none; a font that makes no glyph bitmaps
    /// answers 0 with zero metrics.
    DWORD glyphBitmap(WORD code, int cacheFlag, GGlyphBitmapMetrics& metrics, std::unique_ptr<GBuffer>& out) const;

    /// Scales a glyph bitmap of the font: every source pixel becomes the
    /// block of destination pixels its scaled extent covers (none when that
    /// extent is empty, so a factor below 1 drops rows and columns). The
    /// metrics are scaled in place, the row width rounded up to 32 bits; the
    /// glyph width stays. `out` receives the new bitmap; answers its length,
    /// or 0 (no bitmap) when `source` is shorter than its metrics say or the
    /// scaled bitmap does not fit 16-bit metrics.
    DWORD scaleGlyphBitmap(const GBuffer& source, GGlyphBitmapMetrics& metrics, std::unique_ptr<GBuffer>& out) const;
    /// The metrics alone, as `scaleGlyphBitmap` scales them; for a glyph the
    /// font gave no bitmap for.
    void scaleGlyphMetrics(GGlyphBitmapMetrics& metrics) const;

private:
    const GFont& fFont;  // borrowed
    real fXScale;
    real fYScale;
};
