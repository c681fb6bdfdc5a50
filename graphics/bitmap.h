// An image of the display list: a small handle on a shared `GBitmapImp`.
// Copying a handle shares the implementation, which lives while any handle
// uses it; raster graphics, paints and raster-chain stages hold bitmaps by
// value.
#pragma once

#include "framework/core/counted_ptr.h"
#include "graphics/bitmap_imp.h"

class GBitmap : public MPersistent {
    PD_PERSISTENT_CLASS(GBitmap, MPersistent, 551)

public:
    /// No implementation: `isNull` answers 1.
    GBitmap() = default;
    /// A new implementation built from the record; an empty handle when it
    /// cannot be made.
    explicit GBitmap(const GBitmapDescription& description);
    /// Shares the other's implementation.
    GBitmap(const GBitmap& other) = default;
    GBitmap& operator=(const GBitmap& other);
    ~GBitmap() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    BOOL isNull() const { return imp() ? 0 : 1; }
    void bounds(GRect& out) const;
    DWORD dataSize() const;
    const BYTE* bits() const;
    GPaletteTable* palette() const;
    BOOL isCompressed() const;
    /// Handles sharing the implementation (0 for an empty handle).
    LONG useCount() const;
    GBitmapImp* imp() const { return static_cast<GBitmapImp*>(fImp.get()); }

    /// The depth of the pixels `getScanline` delivers: 4 for 1 bit in 3
    /// planes, 24 for 16- and 32-bit pixels, else bits x planes.
    BYTE bitsPerPixel() const;
    /// Bytes of a fetched row from `left` up to `right`.
    DWORD rowBytes(LONG left, LONG right) const;
    DWORD getScanline(BYTE* buffer, LONG left, LONG right, LONG row, int format) const;
    /// The conversion grey fetches use; `greyFixed` until one is set.
    void setGrayConversion(GGreyConversion conversion);
    void makeOwned();
    /// A handle on a simpler bitmap (8 bits with a palette, or 1 bit) when
    /// the image has at most 256 colours (2 for one bit), else on this one.
    GBitmap reduceColorDepth() const;
    /// An uncompressed bitmap of the same geometry from an LZW payload; this
    /// one when it is not compressed; an empty handle when the payload is
    /// damaged.
    GBitmap expanded() const;

private:
    explicit GBitmap(GBitmapImp* imp);

    GCountedRef fImp;
};
