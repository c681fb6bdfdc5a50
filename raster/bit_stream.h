// Codes of any width from 1 to 32 bits packed into bytes, most significant
// bit first: the first bit written becomes bit 7 of the first byte. The
// stream borrows its byte source and sink; they must outlive it or be
// detached. Once a byte cannot be read or written the stream stays failed.
#pragma once

#include "platform/toolsh/byte_io.h"
#include "platform/win32/windows_types.h"

class GBitStream {
public:
    GBitStream() = default;
    GBitStream(const GBitStream&) = delete;
    GBitStream& operator=(const GBitStream&) = delete;
    /// Flushes a partial byte still held.
    virtual ~GBitStream();

    void attachInput(RWByteSource* source) { fInput = source; }
    void attachOutput(RWByteSink* sink) { fOutput = sink; }

    /// Writes the low `width` bits of `code`; answers the ok flag.
    BOOL writeBits(DWORD code, int width);
    BOOL writeBit(BOOL bit) { return writeBits(bit ? 1 : 0, 1); }
    /// Reads `width` bits into `code`; answers the ok flag, 0 once the input
    /// has run out.
    BOOL readBits(DWORD& code, int width);
    BOOL readBit(BOOL& bit);
    /// Writes a pending partial byte (its unused low bits 0) and detaches the
    /// sink; answers 0 when that last write failed, else 1 (also with no sink).
    BOOL flush();

    BOOL ok() const { return fOk; }

private:
    RWByteSource* fInput = nullptr;  // borrowed
    RWByteSink* fOutput = nullptr;   // borrowed
    BYTE fMask = 0x80;               // 0x80: no bit of the current byte used
    DWORD fByte = 0;
    BOOL fOk = 1;
};
