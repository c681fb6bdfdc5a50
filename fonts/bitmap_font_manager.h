// The glyph source of a bitmap font: it makes each glyph as a 1-bit bitmap
// with its placement (the platform's subclass asks the platform for it),
// keeps the glyphs asked for with caching in a glyph cache that is stored
// with the font in the font spool files, and emboldens a glyph when the
// platform simulates bold.
//
// Bitmaps are rows of whole 32-bit words, top row first, the leftmost pixel
// in bit 7 of a row's first byte, 1 = ink, the padding 0. A bitmap answered
// from the cache borrows the cache's bytes, which live as long as the
// manager; any other is the caller's.
//
// A manager belongs to one font implementation and is used on its device's
// thread; it has no lock.
#pragma once

#include "fonts/glyph_bitmap_metrics.h"
#include "framework/core/counted_ptr.h"
#include "framework/core/persistent.h"
#include "framework/services/angle.h"
#include "framework/services/buffer.h"

#include <memory>
#include <span>

class GGlyphCache;

// No class number of its own: only the platform's managers are stored.
class GBitmapFontManager : public MPersistent {
public:
    ~GBitmapFontManager() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// The glyph of `code` into `bitmap` and `metrics`; with `cacheFlag`
    /// the glyph cache keeps it. Answers the bitmap's size in bytes: 0 for
    /// an empty glyph and when there is none (then the metrics are all 0).
    virtual DWORD glyphBitmap(void* platformFont, WORD code, int cacheFlag, GAngle glyphAngle, SHORT emHeight,
                              real widthScale, real heightScale, GGlyphBitmapMetrics& metrics,
                              std::unique_ptr<GBuffer>& bitmap, int bold) = 0;
    /// The glyph's metrics alone, nothing cached; 1, or 0 without a glyph.
    virtual int glyphMetrics(void* platformFont, WORD code, GAngle glyphAngle, GGlyphBitmapMetrics& metrics) = 0;

    /// ORs `source` into `destination` (both `rows` rows of `bytesPerRow`, a
    /// multiple of 4) moved down by `rowShift` rows and right by `bitShift`
    /// pixels (either negative for up and left); what moves off the bitmap
    /// is lost.
    static void shiftOrRows(const BYTE* source, BYTE* destination, size_t bytesPerRow, LONG rows, LONG rowShift,
                            LONG bitShift);
    /// ORs copies of `source` into `destination` moved to every integer
    /// point of the line from (0, 0) to (dx, dy) (y up). The first step of
    /// one pixel both ways (across calls, as `diagonalSeen` records) first
    /// widens the source by a pixel, so that diagonal smears leave no gaps.
    static void walkLine(BYTE* source, BYTE* destination, size_t bytesPerRow, LONG rows, LONG dx, LONG dy,
                         bool& diagonalSeen);
    /// The bold amount in pixels for both directions: 0.029909 em, at least 1.
    static void boldAmount(LONG& x, LONG& y, SHORT emHeight);
    /// The two smear vectors (x, y up) of the amounts at the glyph angle.
    static void boldVectors(LONG vectors[4], GAngle angle, real widthScale, real heightScale, LONG x, LONG y);
    /// A new bitmap of the glyph (`pixelWidth` × `rows`, rows of 32-bit
    /// words) smeared along the bold vectors, with its metrics and size;
    /// false (nothing changed) when it cannot be made.
    static bool emboldenGlyph(const BYTE* bitmap, LONG pixelWidth, LONG rows, GAngle angle, real widthScale,
                              real heightScale, SHORT emHeight, GGlyphBitmapMetrics& metrics, DWORD& size,
                              std::unique_ptr<GBuffer>& out);

    /// The glyphs in the cache, 0 without one.
    DWORD cachedGlyphCount() const;
    /// Has the glyph made and cached; answers 1 when the cache holds the
    /// code afterwards (an empty glyph counts), else 0.
    int cacheGlyph(void* platformFont, WORD code, GAngle glyphAngle, SHORT emHeight, real widthScale,
                   real heightScale, int bold);
    /// Keeps a copy of the bitmap (null or empty: an empty glyph) under the
    /// code.
    void storeInCache(WORD code, const BYTE* bitmap, DWORD size, const GGlyphBitmapMetrics& metrics);
    /// The cached glyph's metrics and (when `bitmap` is given) a view of its
    /// bytes; false when the cache lacks the code.
    bool findInCache(WORD code, GGlyphBitmapMetrics& metrics, std::unique_ptr<GBuffer>* bitmap) const;

protected:
    GBitmapFontManager() = default;
    /// The copy has a copy of the cache.
    GBitmapFontManager(const GBitmapFontManager& other);

private:
    GGlyphCache* cache() const;

    GCountedRef fGlyphCache;  // made with the first glyph stored
};
