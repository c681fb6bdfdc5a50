/*
 * Hands reads and skips straight to the source; without one, a read delivers 0 bytes and a skip
 * does nothing.
 */
#include "raster/rect_source.h"

LONG GSameSizeStage::readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) {
    byteCount = 0;
    return fSource ? fSource->readRow(buffer, rowNumber, byteCount, repeat, covered) : 0;
}

void GSameSizeStage::skipRows(WORD count) {
    if (fSource)
        fSource->skipRows(count);
}
