/*
 * Serves the rows of a bitmap one at a time, from the top of the cut rectangle to its bottom. The
 * constructor settles depth, palette and complementing, and `readRow` and `palette` follow those
 * choices. The row numbers handed out start at 0 whatever the rectangle's top, because fDelivered
 * counts apart from fRow.
 */
#include "raster/bitmap_source.h"

#include "graphics/rgb_color.h"

#include <algorithm>
#include <vector>

namespace {

bool isGreyFormat(int format) {
    return format == kGreyFetch || format == kComplementedGrey || format == kInvertedGrey;
}

// The part of `wanted` that lies on the bitmap.
GRect cutToBitmap(const GRect& wanted, const GBitmap& bitmap) {
    GRect whole;
    bitmap.bounds(whole);
    const auto width = static_cast<SHORT>(std::max(0, whole.right - whole.left));
    const auto height = static_cast<SHORT>(std::max(0, whole.bottom - whole.top));
    GRect cut;
    // The right edge is clamped from the cut left edge, so the result never turns inside out:
    // columns 120 to 150 of a bitmap 100 wide become the empty range 100 to 100.
    cut.left = std::clamp<SHORT>(wanted.left, 0, width);
    cut.right = std::clamp<SHORT>(wanted.right, cut.left, width);
    cut.top = std::clamp<SHORT>(wanted.top, 0, height);
    cut.bottom = std::clamp<SHORT>(wanted.bottom, cut.top, height);
    return cut;
}

// The colours of `palette` complemented, alpha 255.
std::unique_ptr<GPaletteTable> complemented(const GPaletteTable& palette) {
    std::vector<GRGBColor> colours;
    for (DWORD i = 0; i < palette.entries(); ++i) {
        const GRGBColor c = palette.at(i)->toRGBColor();
        colours.emplace_back(255 - c.red(), 255 - c.green(), 255 - c.blue(), 255);
    }
    // Pointers are taken only once `colours` is complete, since a growing vector may move its
    // elements.
    std::vector<const GColor*> list;
    for (const GRGBColor& c : colours)
        list.push_back(&c);
    return std::make_unique<GPaletteTable>(list);
}

}  // namespace

GBitmapSource::GBitmapSource(int format, const GRect& sourceRectangle, const GBitmap& bitmap)
    : fBitmap(bitmap),
      fRect(cutToBitmap(sourceRectangle, bitmap)),
      fRow(fRect.top),
      fFormat(format),
      fBitsPerPixel(bitmap.bitsPerPixel()) {
    const bool colour = fBitsPerPixel == 24;
    if (isGreyFormat(format) && colour) {
        fGrey = true;
        fBitsPerPixel = 8;
    }
    // Rows of an indexed image hold palette indexes, and complementing those would pick other
    // entries; kComplementedGrey therefore flips row bytes for 24-bit images only.
    fComplement = format == kInvertedGrey || (format == kComplementedGrey && colour);
    if (format == kComplementedGrey && bitmap.palette())
        fPalette = complemented(*bitmap.palette());
}

GBitmapSource::~GBitmapSource() = default;

DWORD GBitmapSource::rowBytes() const {
    return fBitmap.rowBytes(fRect.left, fRect.right);
}

const GPaletteTable* GBitmapSource::palette() const {
    // Grey rows hold levels, not indexes.
    if (fGrey)
        return nullptr;
    if (fPalette)
        return fPalette.get();
    return fBitmap.palette();
}

LONG GBitmapSource::readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) {
    repeat = 1;
    covered = 1;
    rowNumber = fDelivered++;
    byteCount = 0;
    // Past the bottom the answer is still 0 and rowNumber keeps rising; only the byte count of 0
    // shows that no row was read.
    if (fRow >= fRect.bottom)
        return 0;
    const DWORD length = fBitmap.getScanline(buffer, fRect.left, fRect.right, fRow, fFormat);
    ++fRow;
    if (fComplement)
        for (DWORD i = 0; i < length; ++i)
            buffer[i] = static_cast<BYTE>(~buffer[i]);
    byteCount = length;
    return 0;
}

void GBitmapSource::skipRows(WORD count) {
    // The full count is added even where fRow stops at the bottom, so later row numbers still
    // include all the skipped rows.
    fDelivered = static_cast<WORD>(fDelivered + count);
    fRow = std::min<LONG>(fRow + count, fRect.bottom);
}
