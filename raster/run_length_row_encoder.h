// PCL raster compression method 2 (PackBits): a count byte n from 0 to 127
// is followed by n + 1 literal bytes; a count byte from -1 to -127 by one
// byte repeated 1 - n times. -128 is never written. Each row is encoded with
// its padding bytes, so the decoded row fills the alignment.
#pragma once

#include "raster/row_encoder.h"

#include <cstddef>

class GRunLengthRowEncoder : public GRowEncoder {
public:
    GRunLengthRowEncoder(WORD alignment, BOOL invert) : GRowEncoder(alignment, invert) {}

    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override;
    BOOL init() override;
    DWORD rowBytes() const override;

    /// Sizes the encoder for rows of `rowLength` bytes.
    void prepare(DWORD rowLength);
    /// Encodes one row of the prepared length (not yet inverted) into `out`,
    /// which holds `rowBytes`; answers the encoded length.
    DWORD encodeRow(const BYTE* row, BYTE* out);

private:
    DWORD fRowLength = 0;
    DWORD fPadding = 0;
    std::vector<BYTE> fInput;
};

/// PackBits of `count` bytes into `out`, which holds at least
/// count + (count + 126) / 127 bytes; answers the encoded length.
std::size_t packBits(const BYTE* in, std::size_t count, BYTE* out);
