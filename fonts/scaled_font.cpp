/*
 * Scales a borrowed font's metrics and one-bit glyph bitmaps by separate x and y factors. The
 * constructor replaces unusable factors first, so the scaling code works with positive finite
 * ones. A glyph is fetched at the font's own size; scaleGlyphBitmap walks it by its unscaled
 * metrics, and scaleGlyphMetrics overwrites them afterwards, once per glyph. Nothing in the view
 * changes after construction.
 */
#include "fonts/scaled_font.h"

#include "fonts/bitmap_font.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

real usableFactor(real factor) {
    if (factor == 0 || !realIsFinite(factor))
        return 1.0f;
    return realAbs(factor);
}

/// `value` times `factor`, truncated toward zero to 16 bits.
SHORT scaled(SHORT value, real factor) {
    // Clamping keeps a large product from wrapping: 20000 times 2 gives 32767, where a bare cast
    // of 40000 would give -25536.
    const LONG product = realToLong(factor * value);
    return static_cast<SHORT>(std::clamp<LONG>(product, std::numeric_limits<SHORT>::min(),
                                               std::numeric_limits<SHORT>::max()));
}

/// `value` times `factor`, truncated toward zero, without a 16-bit limit.
LONG scaledExtent(LONG value, real factor) {
    return realToLong(factor * value);
}

// Rows are padded to whole 32-bit units: 33 bits take 64 / 32 = 2 units, so 8 bytes, and 0 bits
// take none.
DWORD rowBytes(LONG bits) {
    return static_cast<DWORD>((bits + 31) / 32) * 4;
}

}  // namespace

GScaledFont::GScaledFont(const GFont& font, real xScale, real yScale)
    : fFont(font), fXScale(usableFactor(xScale)), fYScale(usableFactor(yScale)) {}

SHORT GScaledFont::height() const {
    return fYScale == 1.0f ? fFont.emHeight() : scaled(fFont.emHeight(), fYScale);
}

void GScaledFont::description(GFontDescriptionRecord& out) const {
    out = fFont.metrics();
    if (isUnscaled())
        return;
    // Fields not named below keep the font's unscaled values.
    out.ascent = scaled(out.ascent, fYScale);
    out.internalLeading = scaled(out.internalLeading, fYScale);
    out.externalLeading = scaled(out.externalLeading, fYScale);
    out.emHeight = scaled(out.emHeight, fYScale);
    out.averageCharWidth = scaled(out.averageCharWidth, fXScale);
    out.maxCharWidth = scaled(out.maxCharWidth, fXScale);
}

DWORD GScaledFont::glyphBitmap(WORD code, int cacheFlag, GGlyphBitmapMetrics& metrics,
                               std::unique_ptr<GBuffer>& out) const {
    // Both results are cleared first, so that the early return below does not leave the caller an
    // earlier glyph's data.
    out.reset();
    metrics = GGlyphBitmapMetrics{};
    const auto* font = dynamic_cast<const GBitmapFont*>(&fFont);
    if (!font)
        return 0;
    if (isUnscaled())
        return font->glyphBitmap(code, cacheFlag, metrics, out);
    std::unique_ptr<GBuffer> unscaled;
    // Without a bitmap the metrics are scaled here; otherwise scaleGlyphBitmap does it. Doing both
    // would apply the factors twice.
    if (font->glyphBitmap(code, cacheFlag, metrics, unscaled) == 0 || !unscaled) {
        scaleGlyphMetrics(metrics);
        return 0;
    }
    return scaleGlyphBitmap(*unscaled, metrics, out);
}

DWORD GScaledFont::scaleGlyphBitmap(const GBuffer& source, GGlyphBitmapMetrics& metrics,
                                    std::unique_ptr<GBuffer>& out) const {
    // `source` must not be the buffer that `out` holds, as this destroys it.
    out.reset();
    const LONG width = metrics.rowWidth;
    const LONG rows = metrics.rows;
    const LONG scaledWidth = scaledExtent(width, fXScale);
    const LONG scaledRows = scaledExtent(rows, fYScale);
    const DWORD sourceRow = rowBytes(width);
    const DWORD destinationRow = rowBytes(scaledWidth);
    // This is 32736, a multiple of 32, so a width within it still fits 16 bits after rounding up;
    // 32737 would round to 32768.
    constexpr LONG kMaxExtent = std::numeric_limits<SHORT>::max() - 31;
    if (width < 0 || rows < 0 || scaledWidth > kMaxExtent || scaledRows > kMaxExtent || !source.data() ||
        source.length() / (sourceRow ? sourceRow : 1) < static_cast<DWORD>(rows))
        return 0;
    const DWORD size = destinationRow * static_cast<DWORD>(scaledRows);
    // The pixels start as zeros because the loops below only set bits.
    BYTE* pixels = new (std::nothrow) BYTE[size ? size : 1]();
    if (!pixels)
        return 0;
    for (LONG r = 0; r < rows; ++r) {
        // Each row ends where the next begins, so blocks neither overlap nor leave gaps. At factor
        // 1.5 the edges 0, 1, 3, 4 give rows 0 to 2 heights of 1, 2 and 1; at 0.5 row 0 runs from
        // 0 to 0 and vanishes.
        const LONG top = scaledExtent(r, fYScale);
        const LONG bottom = std::min(scaledExtent(r + 1, fYScale), scaledRows);
        for (LONG c = 0; c < width; ++c) {
            // The leftmost pixel is the high bit: column 10 is bit 0x20 of byte 1.
            if (!(source.data()[r * sourceRow + c / 8] & (0x80 >> (c % 8))))
                continue;
            const LONG left = scaledExtent(c, fXScale);
            const LONG right = std::min(scaledExtent(c + 1, fXScale), scaledWidth);
            for (LONG y = top; y < bottom; ++y) {
                for (LONG x = left; x < right; ++x)
                    pixels[y * destinationRow + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            }
        }
    }
    scaleGlyphMetrics(metrics);
    out = std::make_unique<GBuffer>(pixels, size, true);
    return size;
}

// The row width must match the rows scaleGlyphBitmap writes: 24 times 1.5 is 36, which rounds up
// to 64 bits, the same 8 bytes.
void GScaledFont::scaleGlyphMetrics(GGlyphBitmapMetrics& metrics) const {
    metrics.xOrigin = scaled(metrics.xOrigin, fXScale);
    metrics.yOrigin = scaled(metrics.yOrigin, fYScale);
    // The widest multiple of 32 that 16 bits hold bounds a clamped width.
    metrics.rowWidth = static_cast<SHORT>(std::min<DWORD>(rowBytes(scaled(metrics.rowWidth, fXScale)) * 8, 32736));
    metrics.rows = scaled(metrics.rows, fYScale);
}
