// The first stage of a raster chain: reads rows of a bitmap, from the top
// of the source rectangle down, in the fetch format the writer asked for.
// Colour images fetched as grey arrive 8 bits deep; formats 1 and 4 come
// complemented (format 1 on an indexed image complements the palette
// instead).
#pragma once

#include "graphics/bitmap.h"
#include "raster/palette_table.h"
#include "raster/raster_stage.h"

#include <memory>

class GBitmapSource : public GRasterStage {
public:
    /// The rectangle is cut to the bitmap, so no row or column outside it is
    /// ever asked for.
    GBitmapSource(int format, const GRect& sourceRectangle, const GBitmap& bitmap);
    ~GBitmapSource() override;

    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override;
    void skipRows(WORD count) override;
    DWORD rowBytes() const override;
    void bounds(GRect& out) const override { out = fRect; }
    BYTE bitsPerPixel() const override { return fBitsPerPixel; }
    const GPaletteTable* palette() const override;

private:
    GBitmap fBitmap;
    GRect fRect;
    LONG fRow;
    WORD fDelivered = 0;
    int fFormat;
    BYTE fBitsPerPixel;
    bool fGrey = false;
    bool fComplement = false;
    std::unique_ptr<GPaletteTable> fPalette;
};
