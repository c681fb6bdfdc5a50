/*
 * Hands the source's row on in the caller's buffer. Inversion comes before padding, so the padding
 * bytes stay zero even in an inverted row.
 */
#include "raster/uncompressed_row_encoder.h"

#include <algorithm>

BOOL GUncompressedRowEncoder::init() {
    if (!fSource)
        return 0;
    return GRowEncoder::init();
}

DWORD GUncompressedRowEncoder::rowBytes() const {
    return (fSource ? fSource->rowBytes() : 0) + fAlignment;
}

LONG GUncompressedRowEncoder::readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat,
                                      WORD& covered) {
    byteCount = 0;
    if (!fSource)
        return 0;
    const LONG answer = fSource->readRow(buffer, rowNumber, byteCount, repeat, covered);
    // An empty row goes back unpadded with the source's answer.
    if (byteCount == 0)
        return answer;
    if (fInvert)
        invertBytes(buffer, byteCount);
    const DWORD padding = paddingFor(byteCount);
    std::fill_n(buffer + byteCount, padding, BYTE{0});
    byteCount += padding;
    return answer;
}
