// PCL raster compression method 0: the source row as it is, inverted when
// asked and padded to the alignment. Reads straight into the caller's
// buffer.
#pragma once

#include "raster/row_encoder.h"

class GUncompressedRowEncoder : public GRowEncoder {
public:
    GUncompressedRowEncoder(WORD alignment, BOOL invert) : GRowEncoder(alignment, invert) {}

    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override;
    /// Answers 0 without a source.
    BOOL init() override;
    DWORD rowBytes() const override;
};
