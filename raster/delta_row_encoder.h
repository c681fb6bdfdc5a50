// PCL raster compression method 3 (delta row): each row is sent as the runs
// of bytes that differ from the seed row (the row sent before), each run a
// command byte (count - 1) x 32 + offset, offset extension bytes when the
// offset is 31 or more, then the replacement bytes. An unchanged row encodes
// to nothing. With the length prefix (PCL XL) the commands follow their
// length as 16 bits, low byte first.
//
// Callers count rows: a byte count of 0 here may be an unchanged row.
#pragma once

#include "raster/row_encoder.h"

class GDeltaRowEncoder : public GRowEncoder {
public:
    /// The alignment is not used: delta rows have no padding.
    GDeltaRowEncoder(WORD alignment, BOOL invert, BOOL lengthPrefix)
        : GRowEncoder(alignment, invert), fLengthPrefix(lengthPrefix) {}

    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override;
    /// With the length prefix, answers 0 when a row's commands could need
    /// more bytes than its 16 bits can count.
    BOOL init() override;
    DWORD rowBytes() const override;

    /// Sizes the encoder for rows of `rowLength` bytes; the seed row is zero.
    void prepare(DWORD rowLength);
    /// Encodes one row of the prepared length (not inverted) against the
    /// seed row into `out`, which holds `rowBytes`, and makes it the seed
    /// row; answers the encoded length. `changed`, when given, receives the
    /// number of bytes that differed from the seed row.
    DWORD encodeRow(const BYTE* row, BYTE* out, DWORD* changed = nullptr);
    /// The row the next one is compared with.
    BYTE* seedRow() { return fSeed.data(); }

private:
    BOOL fLengthPrefix;
    DWORD fRowLength = 0;
    std::vector<BYTE> fSeed;
    std::vector<BYTE> fInput;
};
