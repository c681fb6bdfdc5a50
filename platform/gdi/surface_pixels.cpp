/*
 * Locates a pixel within a bitmap's row and reads or writes its bits. The constructor takes the
 * row step, depth and value mask from the SURFOBJ; `get` and `set` share one bit layout, so a
 * change to one must be matched in the other.
 */
#include "platform/gdi/surface_pixels.h"

ULONG formatDepth(ULONG format) {
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
    }
}

SurfacePixels::SurfacePixels(const SURFOBJ& surface)
    : fScan0(static_cast<BYTE*>(surface.pvScan0)),
      fDelta(surface.lDelta),
      fWidth(surface.sizlBitmap.cx),
      fHeight(surface.sizlBitmap.cy),
      fDepth(formatDepth(surface.iBitmapFormat)),
      // A 32-bit pixel keeps its colour in the low three bytes.
      fMask(fDepth >= 24 ? 0xFFFFFFu : (1u << fDepth) - 1) {}

ULONG SurfacePixels::get(LONG x, LONG y) const {
    const BYTE* line = row(y);
    if (fDepth < 8) {
        // Pixels smaller than a byte fill it from the high end: at 4 bits, x = 3 gives bit 12, so
        // byte 1 and shift 8 - 4 - 4 = 0, the low nibble.
        const ULONG bit = static_cast<ULONG>(x) * fDepth;
        const ULONG shift = 8 - fDepth - bit % 8;
        return (line[bit / 8] >> shift) & fMask;
    }
    const BYTE* pixel = line + static_cast<size_t>(x) * (fDepth / 8);
    ULONG value = 0;
    for (ULONG i = 0; i < fDepth / 8; ++i)
        value |= ULONG{pixel[i]} << (8 * i);
    return value & fMask;
}

void SurfacePixels::set(LONG x, LONG y, ULONG value) {
    BYTE* line = row(y);
    if (fDepth < 8) {
        const ULONG bit = static_cast<ULONG>(x) * fDepth;
        const ULONG shift = 8 - fDepth - bit % 8;
        const auto mask = static_cast<BYTE>(fMask << shift);
        BYTE& target = line[bit / 8];
        target = static_cast<BYTE>((target & ~mask) | ((value << shift) & mask));
        return;
    }
    // All four bytes of a 32-bit pixel are written, the top one too; `get` masks it off.
    BYTE* pixel = line + static_cast<size_t>(x) * (fDepth / 8);
    for (ULONG i = 0; i < fDepth / 8; ++i)
        pixel[i] = static_cast<BYTE>(value >> (8 * i));
}
