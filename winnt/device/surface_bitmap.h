// Source images of the bit-block transfers: what the engine hands over as a
// SURFOBJ becomes a `GBitmap` over the same bits (nothing is copied), with
// the palette the colour translation gives it. The device keeps the last
// image it made, so that an application blitting one DIB in many strips
// converts it once.
#pragma once

#include "graphics/bitmap.h"
#include "graphics/rgb_color.h"
#include "platform/gdi/drawing_objects.h"
#include "platform/gdi/surface_object.h"

#include <vector>

/// The last source image converted, with what identifies its surface: the
/// engine's stamp (changed whenever the bits change), size, byte count,
/// bits and the row order asked for.
class GSourceBitmapCache {
public:
    /// A handle sharing the kept image when `surface` is the one it was made
    /// from (never for stamp 0); else an empty handle, and the kept image
    /// goes.
    GBitmap find(const SURFOBJ& surface, int bottomUp);
    /// Keeps `bitmap` for `surface` when its stamp is not 0.
    void keep(const SURFOBJ& surface, int bottomUp, const GBitmap& bitmap);
    void clear();
    BOOL isEmpty() const { return fBitmap.isNull(); }

private:
    bool matches(const SURFOBJ& surface, int bottomUp) const;

    ULONG fUniq = 0;
    SIZEL fSize{};
    ULONG fByteCount = 0;
    const void* fBits = nullptr;
    int fBottomUp = 0;
    GBitmap fBitmap;
};

/// Bits per pixel of an uncompressed surface format; 0 for any other.
BYTE surfaceBitsPerPixel(ULONG format);

/// The palette of an image of `bitsPerPixel` from the translation's table
/// (or the engine's vector of an indexed source); null for 16 bits and
/// more, or without entries. Caller owns.
GPaletteTable* paletteFromXlate(XLATEOBJ* translate, BYTE bitsPerPixel);

/// A bitmap over the surface's bits in `bounds`, in the given row order;
/// an empty handle for an unknown format, rows the bits cannot hold, or a
/// row step no bitmap can describe. Takes over `palette` either way.
GBitmap bitmapOverSurface(const SURFOBJ& surface, const GRect& bounds, int bottomUp, GPaletteTable* palette);

/// An 8-bit top-down grey image of a colour image, each pixel turned grey
/// by `conversion`, with the grey palette; LZW-compressed (kind 3) when
/// that saves at least 5 bytes. Empty when memory runs out.
GBitmap greyReduced(const GBitmap& colour, GGreyConversion conversion);
