// JPEG compression of a 24-bit image on libjpeg (quality 95, baseline
// tables), for the PCL XL writer. The first `readRow` compresses the whole
// image into the output buffer the writer set, and counts every row of it
// as covered. Each encoder has its own output buffer and count, so two jobs
// never share them; a buffer that fills up ends the image as any library
// error does: byte count 0 and the compressor gone.
#pragma once

#include "raster/row_encoder.h"

#include <memory>

class GJPEGRowEncoder : public GRowEncoder {
public:
    /// Alignment and invert are not used.
    GJPEGRowEncoder(WORD alignment, BOOL invert);
    ~GJPEGRowEncoder() override;

    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override;
    BOOL init() override;
    /// The compressed bytes do not go to the caller's row buffer.
    DWORD rowBytes() const override { return 0; }
    const GPaletteTable* palette() const override { return nullptr; }

    /// Compressed bytes go to `capacity` bytes at `buffer` (borrowed, kept
    /// alive by the caller until the image is done); answers `buffer`. The
    /// count starts again at 0.
    BYTE* setOutputBuffer(BYTE* buffer, DWORD capacity);
    /// Compressed bytes written so far.
    DWORD outputSize() const;

    struct Codec;

private:
    bool compressImage(WORD& rowNumber, WORD& covered);
    LONG recover(DWORD& byteCount, BYTE& repeat, WORD& covered);

    std::unique_ptr<Codec> fCodec;
    std::vector<BYTE> fRow;
    BOOL fStarted = 0;
    BOOL fFinished = 0;
    DWORD fRowsWritten = 0;
};
