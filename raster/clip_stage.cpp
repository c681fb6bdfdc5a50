/*
 * Trims rows in place in the caller's buffer, using figures that `init` works out once. The first
 * read passes over the rows above the cut, and each row number is then rebased so that the first
 * kept row is 0.
 */
#include "raster/clip_stage.h"

#include "graphics/clip.h"

#include <cstring>

BOOL GClipStage::init() {
    if (!fSource || !fClip || fClip->region() != 0)
        return 0;
    GRect clipBounds;
    if (!fClip->bounds(clipBounds))
        return 0;
    GRect from;
    fSource->bounds(from);
    fCut = from.intersection(clipBounds);
    if (fCut.isEmpty() || fCut == from)
        return 0;
    fRowsToSkip = static_cast<WORD>(fCut.top - from.top);
    fPixelsToSkip = static_cast<DWORD>(fCut.left - from.left);
    fBitsPerPixel = fSource->bitsPerPixel();
    // With 13 pixels to skip at 1 bit each, a row moves left by 1 byte and 5 bits. A cut 100
    // pixels wide then keeps 13 bytes, the last masked with 0xF0 for its 4 valid bits.
    fBitShift = static_cast<BYTE>(fPixelsToSkip * fBitsPerPixel % 8);
    const DWORD bits = DWORD(fCut.right - fCut.left) * fBitsPerPixel;
    fRowLength = (bits + 7) / 8;
    fLastByteMask = bits % 8 ? static_cast<BYTE>(0xFF00 >> (bits % 8)) : 0;
    // The shift reads one byte past the kept row.
    fRowBytes = fSource->rowBytes() + 1;
    return GRasterStage::init();
}

void GClipStage::shiftLeft(BYTE* row) const {
    const DWORD byteShift = fPixelsToSkip * fBitsPerPixel / 8;
    if (fBitShift == 0) {
        std::memmove(row, row + byteShift, fRowLength);
        return;
    }
    // Working upwards is what allows the shift in place: each step reads at or beyond the byte it
    // writes.
    for (DWORD i = 0; i < fRowLength; ++i) {
        const unsigned pair = unsigned(row[byteShift + i]) << 8 | row[byteShift + i + 1];
        row[i] = static_cast<BYTE>(pair >> (8 - fBitShift));
    }
}

LONG GClipStage::readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) {
    if (fFirstRead) {
        fFirstRead = false;
        if (fRowsToSkip)
            fSource->skipRows(fRowsToSkip);
    }
    byteCount = 0;
    const LONG answer = fSource->readRow(buffer, rowNumber, byteCount, repeat, covered);
    rowNumber = static_cast<WORD>(rowNumber - fRowsToSkip);
    const DWORD height = DWORD(fCut.bottom - fCut.top);
    // Also catches rows above the cut: source row 2 with 3 rows to skip wraps to 65535.
    if (rowNumber >= height) {
        byteCount = 0;
        return answer;
    }
    // With a height of 10, row 8 repeated 4 times is cut to 2.
    if (DWORD{rowNumber} + repeat > height)
        repeat = static_cast<BYTE>(height - rowNumber);
    if (byteCount == 0)
        return answer;
    if (fPixelsToSkip)
        shiftLeft(buffer);
    if (fLastByteMask)
        buffer[fRowLength - 1] &= fLastByteMask;
    byteCount = fRowLength;
    return answer;
}
