// The last stage of a raster chain: reads a row from the stage before it
// and hands back the row in the compressed form the writer's language
// expects. Encoded rows are padded with zero bytes to a multiple of the
// alignment (1: no padding); with invert set every image byte, but no
// padding byte, is complemented before it is encoded.
//
// Buffers are sized once at `init`; no row allocates.
#pragma once

#include "raster/raster_stage.h"

#include <vector>

class GRowEncoder : public GRasterStage {
public:
    /// An alignment of 0 counts as 1.
    GRowEncoder(WORD alignment, BOOL invert) : fAlignment(alignment ? alignment : 1), fInvert(invert) {}

    WORD alignment() const { return fAlignment; }
    BOOL invert() const { return fInvert; }

protected:
    /// Bytes of one source row: bits per pixel x width, rounded up to bytes.
    DWORD sourceRowLength() const;
    /// Zero bytes that bring `length` to a multiple of the alignment.
    DWORD paddingFor(DWORD length) const;
    /// Reads the next source row into `row`, which is sized for the source's
    /// rows; passes the source's answer on.
    LONG readSourceRow(std::vector<BYTE>& row, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered);

    WORD fAlignment;
    BOOL fInvert;
};

/// Complements `count` bytes in place.
void invertBytes(BYTE* bytes, DWORD count);
