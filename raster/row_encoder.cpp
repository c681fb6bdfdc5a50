/*
 * Gives row encoders their shared arithmetic for row length and padding, and their read from the
 * source.
 */
#include "raster/row_encoder.h"

DWORD GRowEncoder::sourceRowLength() const {
    // 10 pixels of 1 bit give (10 + 7) / 8 = 2 bytes.
    return (DWORD{bitsPerPixel()} * sourceWidth() + 7) / 8;
}

DWORD GRowEncoder::paddingFor(DWORD length) const {
    // Length 10 at alignment 4 leaves 2, so 2 bytes are added.
    const DWORD rest = length % fAlignment;
    return rest == 0 ? 0 : fAlignment - rest;
}

LONG GRowEncoder::readSourceRow(std::vector<BYTE>& row, WORD& rowNumber, DWORD& byteCount, BYTE& repeat,
                                WORD& covered) {
    byteCount = 0;
    if (!fSource)
        return 0;
    return fSource->readRow(row.data(), rowNumber, byteCount, repeat, covered);
}

void invertBytes(BYTE* bytes, DWORD count) {
    for (DWORD i = 0; i < count; ++i)
        bytes[i] = static_cast<BYTE>(~bytes[i]);
}
