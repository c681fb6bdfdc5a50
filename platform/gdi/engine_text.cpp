// The engine's text onto its bitmaps: the opaque rectangle in the opaque
// brush, then each glyph's one-bit bitmap at its position (its 1 bits in
// the foreground brush by the MIX), then the extra rectangles (underlines,
// strike-outs) in the foreground brush.
#include "platform/gdi/engine_drawing.h"

#include "platform/gdi/drawable_area.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/out_of_memory.h"
#include "platform/gdi/span_filler.h"
#include "platform/gdi/string_objects.h"
#include "platform/gdi/surfaces.h"

#include <vector>

namespace {

constexpr MIX kCopyPen = 0x0D0D;
/// The extra rectangles end with an empty one; a caller never gives more
/// than an underline and a strike-out for each of a few lines.
constexpr size_t kMaxExtraRects = 16;

void fillRect(SpanFiller& filler, const RECTL& rect) {
    const RECTL cut = intersection(rect, filler.bounds());
    for (LONG y = cut.top; y < cut.bottom; ++y)
        filler.fill(y, cut.left, cut.right);
}

/// The string's glyph positions; false when its enumeration fails.
bool positionsOf(STROBJ* pstro, std::vector<GLYPHPOS>& positions) {
    if (pstro->pgp) {
        positions.assign(pstro->pgp, pstro->pgp + pstro->cGlyphs);
        return true;
    }
    STROBJ_vEnumStart(pstro);
    BOOL more = TRUE;
    while (more) {
        ULONG count = 0;
        GLYPHPOS* batch = nullptr;
        more = STROBJ_bEnum(pstro, &count, &batch);
        if (more == DDI_ERROR)
            return false;
        if (count > 0 && !batch)
            return false;
        positions.insert(positions.end(), batch, batch + count);
    }
    return true;
}

/// The glyph's one-bit bitmap, or null when the font cannot give it.
const GLYPHBITS* glyphBits(FONTOBJ* pfo, HGLYPH glyph) {
    GLYPHDATA* data = nullptr;
    if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &glyph, reinterpret_cast<void**>(&data)) != 1 || !data)
        return nullptr;
    return data->gdf.pgb;
}

/// Runs of 1 bits of each row, in the foreground.
void drawGlyph(SpanFiller& filler, const GLYPHBITS& bits, POINTL at) {
    const std::int64_t left = std::int64_t{at.x} + bits.ptlOrigin.x;
    const std::int64_t top = std::int64_t{at.y} + bits.ptlOrigin.y;
    const RECTL& bounds = filler.bounds();
    const LONG width = bits.sizlBitmap.cx, height = bits.sizlBitmap.cy;
    if (width <= 0 || height <= 0 || left >= bounds.right || top >= bounds.bottom || left + width <= bounds.left ||
        top + height <= bounds.top)
        return;
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    for (LONG row = 0; row < height; ++row) {
        const BYTE* line = bits.aj + static_cast<size_t>(row) * rowBytes;
        const auto y = static_cast<LONG>(top + row);
        LONG column = 0;
        while (column < width) {
            const auto set = [&](LONG c) { return (line[c / 8] >> (7 - c % 8) & 1) != 0; };
            if (!set(column)) {
                ++column;
                continue;
            }
            const LONG start = column;
            while (column < width && set(column))
                ++column;
            filler.fill(y, static_cast<LONG>(left + start), static_cast<LONG>(left + column));
        }
    }
}

BOOL textOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
             BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, MIX mix) {
    BrushPattern fore;
    std::optional<SpanFiller> glyphs = spanFillerFor(pso, pco, pboFore, nullptr, mix, fore);
    std::vector<GLYPHPOS> positions;
    if (!glyphs || !pstro || !positionsOf(pstro, positions))
        return FALSE;
    // Every glyph is asked for once before anything is drawn, so a glyph the
    // font cannot give refuses the call with nothing drawn; drawing asks
    // again, since a glyph stays valid only until the font's next call.
    for (GLYPHPOS& position : positions) {
        if (!glyphBits(pfo, position.hg))
            return FALSE;
    }
    if (prclOpaque) {
        BrushPattern opaque;
        std::optional<SpanFiller> background = spanFillerFor(pso, pco, pboOpaque, nullptr, kCopyPen, opaque);
        if (!background)
            return FALSE;
        fillRect(*background, *prclOpaque);
    }
    for (GLYPHPOS& position : positions) {
        if (const GLYPHBITS* bits = glyphBits(pfo, position.hg))
            drawGlyph(*glyphs, *bits, position.ptl);
    }
    for (size_t i = 0; prclExtra && i < kMaxExtraRects; ++i) {
        const RECTL& extra = prclExtra[i];
        if (extra.left == 0 && extra.top == 0 && extra.right == 0 && extra.bottom == 0)
            break;
        fillRect(*glyphs, extra);
    }
    markSurfaceChanged(pso);
    return TRUE;
}

}  // namespace

BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL*, MIX mix) {
    return falseWhenOutOfMemory(
        [&] { return textOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, mix); });
}
