/*
 * Passes glyph requests on to the font's bitmap body and measures a glyph's inked box from the
 * bits that come back. The glyph calls clear their outputs before they look for the body, so a
 * handle without a bitmap body answers 0 with zero metrics. `inkBox` builds on both: it asks for
 * the bitmap first and falls back to the metrics alone when there are no rows to scan.
 */
#include "fonts/bitmap_font.h"

#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <bit>

namespace {

constexpr DWORD kBitmapFontVersion = 1;

}  // namespace

GBitmapFont::GBitmapFont(const GFontCreationRecord& record, GRenderDevice* owner)
    : GFont(new GBitmapFontImp(record), owner) {}

LONG GBitmapFont::fontType() const {
    return implementation() ? implementation()->fontType() : 0;
}

BOOL GBitmapFont::isUsable() const {
    return implementation() ? implementation()->isUsable() : 0;
}

DWORD GBitmapFont::glyphBitmap(WORD code, int cacheFlag, GGlyphBitmapMetrics& metrics,
                               std::unique_ptr<GBuffer>& bitmap) const {
    metrics = GGlyphBitmapMetrics{};
    bitmap.reset();
    GBitmapFontImp* imp = bitmapImp();
    return imp ? imp->glyphBitmap(code, cacheFlag, metrics, bitmap) : 0;
}

int GBitmapFont::glyphMetrics(WORD code, GGlyphBitmapMetrics& metrics) const {
    metrics = GGlyphBitmapMetrics{};
    GBitmapFontImp* imp = bitmapImp();
    return imp ? imp->glyphMetrics(code, metrics) : 0;
}

// A bitmap's rows are padded to 32 bits and its pixels may have blank
// edges: the ink is found in its bits. Where the font gives metrics and no
// bits, the bitmap's whole box stands for the ink.
int GBitmapFont::inkBox(WORD code, GGlyphBox& box) const {
    box = GGlyphBox{};
    GGlyphBitmapMetrics metrics;
    std::unique_ptr<GBuffer> bitmap;
    // The cache flag is 0, so measuring a glyph does not ask for it to be kept.
    const size_t rowBytes = glyphBitmap(code, 0, metrics, bitmap) != 0 && bitmap && metrics.rowWidth > 0
                                ? static_cast<size_t>(metrics.rowWidth) / 8
                                : 0;
    if (rowBytes == 0) {
        if (!glyphMetrics(code, metrics))
            return 0;
        if (metrics.rows > 0)
            box = GGlyphBox{metrics.xOrigin, metrics.yOrigin, metrics.rowWidth, metrics.rows};
        return 1;
    }
    // The buffer's length caps the row count and a negative count becomes 0, so the scan stays
    // inside the bitmap's bytes.
    const size_t rows = std::min<size_t>(static_cast<size_t>(std::max<SHORT>(metrics.rows, 0)),
                                         bitmap->length() / rowBytes);
    // The limits start crossed over so that the first inked byte replaces them; if no byte has
    // ink, `first` is still `rows`, which is the test after the loops.
    size_t first = rows, last = 0, left = rowBytes * 8, right = 0;
    for (size_t r = 0; r < rows; ++r) {
        const BYTE* row = bitmap->data() + r * rowBytes;
        for (size_t b = 0; b < rowBytes; ++b) {
            if (row[b] == 0)
                continue;
            first = std::min(first, r);
            last = r;
            // Bit 7 is the leftmost pixel, so leading zeros count from the left: 0x18 in byte 1
            // gives left 8 + 3 = 11 and right 16 - 3 = 13, a width of 2.
            left = std::min(left, b * 8 + static_cast<size_t>(std::countl_zero(row[b])));
            right = std::max(right, b * 8 + 8 - static_cast<size_t>(std::countr_zero(row[b])));
        }
    }
    if (first == rows)
        return 1;
    // Rows run downward but the top is measured upward from the baseline, so blank rows are
    // subtracted: an origin of 20 with ink from row 3 gives 17.
    box = GGlyphBox{static_cast<SHORT>(metrics.xOrigin + static_cast<LONG>(left)),
                    static_cast<SHORT>(metrics.yOrigin - static_cast<LONG>(first)), static_cast<SHORT>(right - left),
                    static_cast<SHORT>(last + 1 - first)};
    return 1;
}

// Only the version follows the handle's fields; it is read and not tested.
std::uint32_t GBitmapFont::binaryStoreSize() const {
    // The 4 bytes are the version DWORD; this sum must change together with `saveGuts`.
    return GFont::binaryStoreSize() + 4;
}

void GBitmapFont::saveGuts(RWvostream& out) const {
    GFont::saveGuts(out);
    out << kBitmapFontVersion;
}

void GBitmapFont::restoreGuts(RWvistream& in) {
    GFont::restoreGuts(in);
    DWORD version = 0;
    in >> version;
}
