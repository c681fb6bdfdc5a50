/*
 * Reads numbers and byte runs from a borrowed block, with the forward reads all going through
 * advance, which holds the bounds check and the failed state. Slices check their range against the
 * whole block instead and start a cursor of their own.
 */
#include "framework/services/byte_cursor.h"

GByteCursor GByteCursor::failed() {
    GByteCursor cursor;
    cursor.fOk = false;
    return cursor;
}

const BYTE* GByteCursor::advance(size_t count) {
    // Compared with the bytes left, not by adding to the position, so a huge count cannot wrap
    // round. At position 6 of 8, a count of 2 passes and 3 fails without moving.
    if (!fOk || count > remaining()) {
        fOk = false;
        return nullptr;
    }
    const BYTE* at = fBytes.data() + fPosition;
    fPosition += count;
    return at;
}

GByteCursor& GByteCursor::seek(size_t offset) {
    if (!fOk || offset > fBytes.size())
        fOk = false;
    else
        fPosition = offset;
    return *this;
}

GByteCursor& GByteCursor::skip(size_t count) {
    advance(count);
    return *this;
}

BYTE GByteCursor::u8() {
    const BYTE* at = advance(1);
    return at ? at[0] : 0;
}

WORD GByteCursor::be16() {
    const BYTE* at = advance(2);
    return at ? static_cast<WORD>(at[0] << 8 | at[1]) : 0;
}

DWORD GByteCursor::be32() {
    const BYTE* at = advance(4);
    // Widened to DWORD before shifting: a top byte of 0x80 or more would otherwise be shifted into
    // the sign of an int.
    return at ? DWORD{at[0]} << 24 | DWORD{at[1]} << 16 | DWORD{at[2]} << 8 | at[3] : 0;
}

WORD GByteCursor::le16() {
    const BYTE* at = advance(2);
    return at ? static_cast<WORD>(at[1] << 8 | at[0]) : 0;
}

DWORD GByteCursor::le32() {
    const BYTE* at = advance(4);
    return at ? DWORD{at[3]} << 24 | DWORD{at[2]} << 16 | DWORD{at[1]} << 8 | at[0] : 0;
}

std::span<const BYTE> GByteCursor::take(size_t count) {
    const BYTE* at = advance(count);
    return at ? std::span<const BYTE>(at, count) : std::span<const BYTE>();
}

// Offsets count from the start of the block, not from the current position, and the new cursor
// begins at 0 whatever state this one is in.
GByteCursor GByteCursor::slice(size_t offset, size_t length) const {
    if (!fits(offset, length, fBytes.size()))
        return failed();
    return GByteCursor(fBytes.subspan(offset, length));
}

GByteCursor GByteCursor::sliceFrom(size_t offset) const {
    if (offset > fBytes.size())
        return failed();
    return GByteCursor(fBytes.subspan(offset));
}
