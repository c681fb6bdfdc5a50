/*
 * Packs an engine brush into a single memory block and later turns that block into a paint.
 * `fillRealizedBrush` writes a `GRealizedBrush` record together with the translated colours and,
 * for a pattern, the surface's bytes. `paintFromRealizedBrush` works from that record alone and
 * picks hatch or bitmap by its kind, so the counts stored while filling must match the data behind
 * them.
 */
#include "winnt/device/realized_brush.h"

#include "graphics/bitmap_description.h"
#include "graphics/hatch_pattern.h"
#include "graphics/raster_paint.h"
#include "graphics/rgb_color.h"
#include "raster/palette_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

// Engine brush surfaces keep their rows in whole 32-bit words.
constexpr BYTE kPatternRowAlignment = 4;
constexpr ULONG kMaxPaletteWords = 0xFFFF;

BYTE patternBitsPerPixel(ULONG format) {
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    default: return 0;
    }
}

// Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x00FF8000 gives 255, 128, 0.
// The top byte is ignored.
GRGBColor realizedBrushColourOf(DWORD word) {
    return GRGBColor(static_cast<BYTE>(word >> 16), static_cast<BYTE>(word >> 8), static_cast<BYTE>(word), 255);
}

// The cross and the diagonal cross have each other's places in the hatch
// pattern table.
int hatchIndex(WORD kind) {
    // Kind 4 reads entry 5 and kind 5 reads entry 4; a kind past the table falls back to entry 0.
    static constexpr int kIndexOfKind[6] = {0, 1, 2, 3, 5, 4};
    return kind < 6 ? kIndexOfKind[kind] : 0;
}

GPaint* hatchPaint(const GRealizedBrush& record) {
    // Without both colours of its translation a hatch is drawn black on white.
    const bool twoColours = record.paletteCount >= 2;
    const GRGBColor foreground = twoColours ? realizedBrushColourOf(record.palette()[0]) : GRGBColor(0, 0, 0, 255);
    const GRGBColor background = twoColours ? realizedBrushColourOf(record.palette()[1]) : GRGBColor(255, 255, 255, 255);
    const GHatchPattern hatch(hatchIndex(record.kind), foreground, background);
    if (hatch.isNull())
        return nullptr;
    return new (std::nothrow) GRasterPaint(hatch, 1, 1);
}

GPaletteTable* paletteOf(const GRealizedBrush& record) {
    if (record.paletteCount == 0)
        return nullptr;
    std::vector<GRGBColor> colours;
    colours.reserve(record.paletteCount);
    for (DWORD i = 0; i < record.paletteCount; ++i)
        colours.push_back(realizedBrushColourOf(record.palette()[i]));
    // The addresses are taken in a second pass, once `colours` has its final size, because a
    // vector that grows may move its elements and leave earlier pointers dangling.
    std::vector<const GColor*> pointers;
    for (const GRGBColor& colour : colours)
        pointers.push_back(&colour);
    return new (std::nothrow) GPaletteTable(pointers);
}

GPaint* patternPaint(const GRealizedBrush& record) {
    if (record.bitsPerPixel == 0)
        return nullptr;
    GBitmapDescription description;
    description.bits = const_cast<BYTE*>(record.bits());
    description.byteCount = record.byteCount;
    description.rowAlignment = kPatternRowAlignment;
    // Bounds are 16-bit signed, so larger sizes are held at 32767; a width of 40000 would
    // otherwise wrap to -25536.
    description.bounds = GRect{0, 0, static_cast<SHORT>(std::min<DWORD>(record.width, 0x7FFF)),
                               static_cast<SHORT>(std::min<DWORD>(record.height, 0x7FFF))};
    description.bitsPerPixel = static_cast<BYTE>(record.bitsPerPixel);
    description.planes = 1;
    description.palette = paletteOf(record);
    description.bottomUp = record.bottomUp ? 1 : 0;
    GBitmap bitmap(description);
    if (bitmap.isNull())
        return nullptr;
    bitmap.makeOwned();
    return new (std::nothrow) GRasterPaint(bitmap, 0, 0);
}

}  // namespace

// Run-length formats answer the depth of their unpacked pixels. Unlike `patternBitsPerPixel`, an
// unknown format answers 1 here instead of 0, so the two cannot be swapped: `patternPaint` relies
// on 0 to refuse a pattern.
BYTE bitsPerPixel(ULONG bitmapFormat) {
    switch (bitmapFormat) {
    case BMF_4BPP:
    case BMF_4RLE: return 4;
    case BMF_8BPP:
    case BMF_8RLE: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 1;
    }
}

BOOL fillRealizedBrush(BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* translate, ULONG hatch) {
    // Values up to HS_DIAGCROSS name a hatch and need no surface; anything above means the brush
    // is described by `pattern`.
    const bool isPattern = hatch > HS_DIAGCROSS;
    if (isPattern && (!pattern || (pattern->cjBits > 0 && !pattern->pvBits)))
        return FALSE;
    const ULONG colours = translate && translate->pulXlate ? std::min(translate->cEntries, kMaxPaletteWords) : 0;
    const ULONG byteCount = isPattern ? pattern->cjBits : 0;
    // The sum is made in 64 bits so that it cannot wrap before the range check; a wrapped size
    // would allocate less than the copies below write. Two colours and 32 pattern bytes take 8 +
    // 32 bytes beyond the record.
    const std::uint64_t size = sizeof(GRealizedBrush) + std::uint64_t{colours} * sizeof(DWORD) + byteCount;
    if (size > std::numeric_limits<ULONG>::max())
        return FALSE;
    // The block belongs to the engine, which keeps it with the brush, so nothing here frees it.
    // The checks that can refuse the brush come first.
    auto* record = static_cast<GRealizedBrush*>(BRUSHOBJ_pvAllocRbrush(brush, static_cast<ULONG>(size)));
    if (!record)
        return FALSE;
    *record = GRealizedBrush{static_cast<DWORD>(size), colours, static_cast<WORD>(isPattern ? GRealizedBrush::kPatternKind : hatch),
                             1, 0, 0, byteCount, 1};
    std::copy_n(translate ? translate->pulXlate : nullptr, colours, const_cast<DWORD*>(record->palette()));
    if (isPattern) {
        record->bitsPerPixel = patternBitsPerPixel(pattern->iBitmapFormat);
        // A negative extent becomes 0 instead of a huge unsigned number.
        record->height = static_cast<DWORD>(std::max<LONG>(pattern->sizlBitmap.cy, 0));
        record->width = static_cast<DWORD>(std::max<LONG>(pattern->sizlBitmap.cx, 0));
        record->bottomUp = (pattern->fjBitmap & BMF_TOPDOWN) ? 0 : 1;
        if (byteCount > 0)
            std::memcpy(const_cast<BYTE*>(record->bits()), pattern->pvBits, byteCount);
    }
    return TRUE;
}

// The paint is newly allocated for the caller. Null is possible from either branch, for instance
// when the pattern's depth was stored as 0 or memory runs out.
GPaint* paintFromRealizedBrush(const GRealizedBrush& record) {
    return record.kind == GRealizedBrush::kPatternKind ? patternPaint(record) : hatchPaint(record);
}
