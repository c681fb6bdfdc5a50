/*
 * Passes codes bit by bit through fByte, with fMask marking the next bit from 0x80 down to 1.
 * Writing and reading share both fields, so a stream works in one direction at a time.
 */
#include "raster/bit_stream.h"

GBitStream::~GBitStream() {
    flush();
}

BOOL GBitStream::writeBits(DWORD code, int width) {
    // Writing code 5 in 3 bits to a fresh stream leaves 0xA0 in fByte and 0x10 in fMask; no byte
    // goes out until the mask reaches 0.
    for (int bit = width - 1; bit >= 0 && fOk; --bit) {
        if ((code >> bit) & 1)
            fByte |= fMask;
        fMask >>= 1;
        if (fMask != 0)
            continue;
        const BYTE byte = static_cast<BYTE>(fByte);
        if (!fOutput || !fOutput->write(&byte, 1))
            fOk = 0;
        fByte = 0;
        fMask = 0x80;
    }
    return fOk;
}

BOOL GBitStream::readBits(DWORD& code, int width) {
    code = 0;
    for (int bit = 0; bit < width && fOk; ++bit) {
        // A byte is fetched only when its first bit is wanted, so the source is not read ahead.
        if (fMask == 0x80) {
            BYTE byte = 0;
            if (!fInput || !fInput->read(&byte, 1)) {
                fOk = 0;
                break;
            }
            fByte = byte;
        }
        code = (code << 1) | ((fByte & fMask) ? 1 : 0);
        fMask >>= 1;
        if (fMask == 0)
            fMask = 0x80;
    }
    return fOk;
}

BOOL GBitStream::readBit(BOOL& bit) {
    DWORD code = 0;
    readBits(code, 1);
    bit = static_cast<BOOL>(code);
    return fOk;
}

BOOL GBitStream::flush() {
    if (!fOutput)
        return 1;
    BOOL written = 1;
    if (fMask != 0x80) {
        const BYTE byte = static_cast<BYTE>(fByte);
        written = fOk && fOutput->write(&byte, 1) ? 1 : 0;
        if (!written)
            fOk = 0;
        fByte = 0;
        fMask = 0x80;
    }
    fOutput = nullptr;
    return written;
}
