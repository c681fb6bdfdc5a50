// PCL raster compression method 5 (adaptive): each row goes as a 3-byte
// header (method, then the data length as 16 bits, high byte first) and the
// row in whichever of methods 0, 2 and 3 suits it; a row the source repeats
// is followed by a duplicate-rows command, so the caller sends it once and
// counts it for all its copies.
//
// The first row, and the first after `resetSeedRow`, is never delta-coded:
// the printer's seed row may hold anything then.
#pragma once

#include "raster/delta_row_encoder.h"
#include "raster/run_length_row_encoder.h"

class GAdaptiveRowEncoder : public GRowEncoder {
public:
    GAdaptiveRowEncoder(WORD alignment, BOOL invert);

    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override;
    /// Answers 0 when a row could need more data bytes than the header's
    /// 16-bit length can carry.
    BOOL init() override;
    DWORD rowBytes() const override;

    /// Zero-fills the seed row and makes the next row a first row; answers 0.
    LONG resetSeedRow();

private:
    DWORD encodeRow(const BYTE* row, BYTE* out);
    DWORD putUncompressed(const BYTE* row, BYTE* out) const;

    GRunLengthRowEncoder fRunLength;
    GDeltaRowEncoder fDelta;
    DWORD fRowLength = 0;
    DWORD fPadding = 0;
    BOOL fHadFirstRow = 0;
    std::vector<BYTE> fInput;
};
