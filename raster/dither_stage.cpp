#include "raster/dither_stage.h"

#include "graphics/rgb_color.h"
#include "raster/dither_matrix.h"
#include "raster/palette_table.h"

#include <algorithm>
#include <cstring>

namespace {

std::unique_ptr<GPaletteTable> blackAndWhite() {
    const GRGBColor black(0, 0, 0, 255);
    const GRGBColor white(255, 255, 255, 255);
    const GColor* colours[] = {&black, &white};
    return std::make_unique<GPaletteTable>(colours);
}

}  // namespace

GDitherStage::GDitherStage(const GRect& destination, GDitherMatrix* matrix, GGreyConversion conversion)
    : GOriginStage(destination), fPalette(blackAndWhite()), fMatrix(matrix), fConversion(conversion) {}

GDitherStage::~GDitherStage() = default;

const GPaletteTable* GDitherStage::palette() const {
    return fPalette.get();
}

BOOL GDitherStage::init() {
    fReady = 1;
    if (!fSource || !fMatrix || fMatrix->width() == 0 || fMatrix->height() == 0)
        return 0;
    fSourceBitsPerPixel = fSource->bitsPerPixel();
    if (fSourceBitsPerPixel != 1 && fSourceBitsPerPixel != 4 && fSourceBitsPerPixel != 8)
        return 0;
    GRect from;
    fSource->bounds(from);
    fSourceLeft = from.left;
    fSourceRight = std::max(from.left, from.right);
    fRow.assign(fSource->rowBytes(), 0);
    buildGreyTable();
    fRowBytes = (DWORD(fSourceRight - fSourceLeft) + 7) / 8;
    const LONG width = fMatrix->width();
    const LONG height = fMatrix->height();
    fColumnPhase = static_cast<DWORD>(((fSourceLeft % width) + width) % width);
    fRowPhase = from.top;
    while (fRowPhase < 0)
        fRowPhase += height;
    fThresholds.assign(fMatrix->width(), 0);
    return 1;
}

// A pixel's bits masked in place inside its byte index the table directly:
// grey(i) sits at every i x 2^(bpp x j).
void GDitherStage::buildGreyTable() {
    for (int i = 0; i < 256; ++i)
        fGrey[i] = static_cast<BYTE>(i);
    const GPaletteTable* colours = fSource->palette();
    if (!colours)
        return;
    const DWORD levels = DWORD{1} << fSourceBitsPerPixel;
    const DWORD count = std::min<DWORD>(colours->entries(), levels);
    for (DWORD i = 0; i < count; ++i) {
        const GRGBColor c = colours->at(i)->toRGBColor();
        // The fixed conversion is computed here with 150 for green and no
        // rounding, as the printer's halftones were tuned with it.
        const BYTE grey = fConversion == greyFixed || !fConversion
                              ? static_cast<BYTE>((76u * c.red() + 150u * c.green() + 28u * c.blue()) / 256)
                              : fConversion(c.red(), c.green(), c.blue());
        for (int j = 0; j < 8 / fSourceBitsPerPixel; ++j)
            fGrey[(i << (fSourceBitsPerPixel * j)) & 0xFF] = grey;
    }
}

void GDitherStage::halftone(BYTE* out, WORD rowNumber) {
    const BYTE width = fMatrix->width();
    const auto matrixRow = static_cast<WORD>((DWORD(fRowPhase) + rowNumber) % fMatrix->height());
    fMatrix->copyRowWrapped(fThresholds.data(), static_cast<WORD>(fColumnPhase), matrixRow);
    const DWORD pixels = DWORD(fSourceRight - fSourceLeft);
    std::memset(out, 0, fRowBytes);
    DWORD t = 0;
    for (DWORD p = 0; p < pixels; ++p) {
        BYTE value = 0;
        switch (fSourceBitsPerPixel) {
        case 1:
            value = fRow[p / 8] & (0x80 >> (p % 8));
            break;
        case 4:
            value = fRow[p / 2] & (p % 2 ? 0x0F : 0xF0);
            break;
        default:
            value = fRow[p];
        }
        if (fGrey[value] >= fThresholds[t])
            out[p / 8] |= static_cast<BYTE>(0x80 >> (p % 8));
        if (++t == width)
            t = 0;
    }
}

LONG GDitherStage::readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) {
    byteCount = 0;
    if (fPendingRepeats > 0) {
        --fPendingRepeats;
        rowNumber = fNextRepeatedRow++;
        repeat = 1;
        covered = 1;
    } else {
        const LONG answer = fSource->readRow(fRow.data(), rowNumber, byteCount, repeat, covered);
        if (byteCount == 0)
            return answer;
        if (repeat > 1) {
            fPendingRepeats = repeat - 1u;
            fNextRepeatedRow = static_cast<WORD>(rowNumber + 1);
            repeat = 1;
        }
    }
    halftone(buffer, rowNumber);
    byteCount = fRowBytes;
    return 0;
}
