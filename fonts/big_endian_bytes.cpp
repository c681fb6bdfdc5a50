/*
 * Splits numbers by shifting, a dword into words and a word into bytes, so 0x01020304 is appended
 * as 01 02 03 04.
 */
#include "fonts/big_endian_bytes.h"

void BigEndianBytes::word(WORD value) {
    byte(static_cast<BYTE>(value >> 8));
    byte(static_cast<BYTE>(value));
}

void BigEndianBytes::dword(DWORD value) {
    word(static_cast<WORD>(value >> 16));
    word(static_cast<WORD>(value));
}

void BigEndianBytes::putWordAt(size_t at, WORD value) {
    fBytes.at(at) = static_cast<BYTE>(value >> 8);
    fBytes.at(at + 1) = static_cast<BYTE>(value);
}
