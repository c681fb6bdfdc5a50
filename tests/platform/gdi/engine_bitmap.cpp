/*
 * Creates and locks an engine bitmap, then reaches its pixels by working out byte and bit
 * positions in the locked memory. Reads and writes both go through at(), and the filling and
 * picture calls are loops over them. Coordinates are not checked, so callers must stay inside the
 * bitmap.
 */
#include "tests/platform/gdi/engine_bitmap.h"

namespace {

ULONG depthOf(ULONG format) {
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_24BPP: return 24;
    default: return 32;
    }
}

}  // namespace

// Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, so 12 bytes. The depth must be
// declared before the bitmap, whose initialiser uses it.
EngineBitmap::EngineBitmap(LONG width, LONG height, ULONG format, bool topDown)
    : fWidth(width), fHeight(height), fDepth(depthOf(format)),
      fBitmap(EngCreateBitmap(SIZEL{width, height}, ((width * static_cast<LONG>(fDepth) + 31) / 32) * 4, format,
                              topDown ? BMF_TOPDOWN : 0, nullptr)),
      fSurface(EngLockSurface(reinterpret_cast<HSURF>(fBitmap))) {}

EngineBitmap::~EngineBitmap() {
    EngUnlockSurface(fSurface);
    EngDeleteSurface(reinterpret_cast<HSURF>(fBitmap));
}

BYTE* EngineBitmap::at(LONG x, LONG y, ULONG& shift) const {
    // In a bottom-up bitmap lDelta is negative, so y still counts from the top.
    BYTE* row = static_cast<BYTE*>(fSurface->pvScan0) + static_cast<std::ptrdiff_t>(y) * fSurface->lDelta;
    const size_t bit = static_cast<size_t>(x) * fDepth;
    // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
    shift = fDepth < 8 ? static_cast<ULONG>(8 - fDepth - bit % 8) : 0;
    return row + bit / 8;
}

ULONG EngineBitmap::pixel(LONG x, LONG y) const {
    ULONG shift = 0;
    const BYTE* p = at(x, y, shift);
    if (fDepth < 8)
        return (*p >> shift) & ((1u << fDepth) - 1);
    ULONG value = 0;
    // Low byte first; at 32 bits the fourth byte is ignored.
    for (ULONG i = 0; i < fDepth / 8 && i < 3; ++i)
        value |= ULONG{p[i]} << (8 * i);
    return value;
}

void EngineBitmap::setPixel(LONG x, LONG y, ULONG value) {
    ULONG shift = 0;
    BYTE* p = at(x, y, shift);
    if (fDepth < 8) {
        const ULONG mask = ((1u << fDepth) - 1) << shift;
        *p = static_cast<BYTE>((*p & ~mask) | ((value << shift) & mask));
        return;
    }
    for (ULONG i = 0; i < fDepth / 8; ++i)
        p[i] = static_cast<BYTE>(value >> (8 * i));
}

void EngineBitmap::fill(ULONG value) {
    for (LONG y = 0; y < fHeight; ++y) {
        for (LONG x = 0; x < fWidth; ++x)
            setPixel(x, y, value);
    }
}

std::string EngineBitmap::picture(ULONG ink) const {
    std::string text;
    for (LONG y = 0; y < fHeight; ++y) {
        for (LONG x = 0; x < fWidth; ++x)
            text += pixel(x, y) == ink ? '#' : '.';
        text += '\n';
    }
    return text;
}

RegionClip::RegionClip(const std::vector<RECTL>& rects) : fClip(EngCreateClip()) {
    EngSetClipRegion(fClip, rects.data(), static_cast<ULONG>(rects.size()), nullptr);
}

RegionClip::~RegionClip() {
    EngDeleteClip(fClip);
}
