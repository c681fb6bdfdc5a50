// Reading and writing single pixels of an uncompressed bitmap's rows: the
// layer under the engine's drawing calls. A pixel value is the pixel's bits
// as the format stores them: a palette index for 1, 4 and 8 bits, the
// colour word (0x00RRGGBB for 24 and 32 bits) otherwise. Callers keep every
// coordinate inside the bitmap; nothing here checks them.
#pragma once

#include "platform/gdi/surface_object.h"

/// Bits a pixel of an uncompressed format takes; 0 for any other format.
ULONG formatDepth(ULONG format);

class SurfacePixels {
public:
    /// Over the rows of `surface` (borrowed), which must be an uncompressed
    /// bitmap with `pvScan0` and `lDelta` set.
    explicit SurfacePixels(const SURFOBJ& surface);

    LONG width() const { return fWidth; }
    LONG height() const { return fHeight; }
    ULONG depth() const { return fDepth; }
    /// The bits a pixel value may hold: 1, 0xF, 0xFF, 0xFFFF or 0xFFFFFF.
    ULONG valueMask() const { return fMask; }

    ULONG get(LONG x, LONG y) const;
    void set(LONG x, LONG y, ULONG value);

private:
    BYTE* row(LONG y) const { return fScan0 + static_cast<std::ptrdiff_t>(y) * fDelta; }

    BYTE* fScan0;
    LONG fDelta;
    LONG fWidth;
    LONG fHeight;
    ULONG fDepth;
    ULONG fMask;
};
