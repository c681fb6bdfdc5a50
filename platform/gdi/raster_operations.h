// Raster operations: how a drawn pixel combines the pattern (P), the source
// (S) and the destination (D). A ROP3 is the truth table of the result
// over the three inputs, bit (P << 2 | S << 1 | D) giving the result for
// those input bits, applied to every bit of a pixel value. A ROP4 holds
// two ROP3s: the low byte where the mask is 1 (foreground), the high byte
// where it is 0 (background). A MIX's low byte is the foreground binary
// operation R2_… of pattern and destination (1 to 16).
#pragma once

#include "platform/gdi/ddi_types.h"

/// `p`, `s`, `d` combined bitwise by the ROP3.
constexpr ULONG applyRop3(BYTE rop3, ULONG p, ULONG s, ULONG d) {
    ULONG result = 0;
    for (ULONG inputs = 0; inputs < 8; ++inputs) {
        if (!(rop3 >> inputs & 1))
            continue;
        const ULONG pBits = inputs & 4 ? p : ~p;
        const ULONG sBits = inputs & 2 ? s : ~s;
        const ULONG dBits = inputs & 1 ? d : ~d;
        result |= pBits & sBits & dBits;
    }
    return result;
}

constexpr BYTE foregroundRop3(ROP4 rop4) {
    return static_cast<BYTE>(rop4 & 0xFF);
}

constexpr BYTE backgroundRop3(ROP4 rop4) {
    return static_cast<BYTE>(rop4 >> 8 & 0xFF);
}

/// Whether the ROP3's result depends on the pattern, on the source.
constexpr bool usesPattern(BYTE rop3) {
    return (rop3 >> 4 & 0x0F) != (rop3 & 0x0F);
}
constexpr bool usesSource(BYTE rop3) {
    return (rop3 >> 2 & 0x33) != (rop3 & 0x33);
}

/// Whether the MIX's foreground operation is one of R2_BLACK (1) to
/// R2_WHITE (16).
constexpr bool isValidMix(MIX mix) {
    return (mix & 0xFF) >= 1 && (mix & 0xFF) <= 16;
}

/// The ROP3 of a valid MIX's foreground operation, which ignores the
/// source.
constexpr BYTE rop3OfMix(MIX mix) {
    const ULONG rop2 = mix & 0xFF;
    const ULONG table = rop2 - 1;  // bit (P << 1 | D)
    BYTE rop3 = 0;
    for (ULONG inputs = 0; inputs < 8; ++inputs) {
        const ULONG p = inputs >> 2 & 1, d = inputs & 1;
        if (table >> (p << 1 | d) & 1)
            rop3 = static_cast<BYTE>(rop3 | 1u << inputs);
    }
    return rop3;
}

/// A MIX's foreground operation as a ROP4 without mask: both halves alike.
constexpr ROP4 rop4OfMix(MIX mix) {
    const BYTE rop3 = rop3OfMix(mix);
    return ROP4{rop3} << 8 | rop3;
}
