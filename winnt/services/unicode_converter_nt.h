// The code conversion service of this platform: one code at a time between
// Unicode and the Windows code page of a character-set kind, through the
// graphics engine's conversions. A kind without a code page converts with
// code page 0. Keeps no state; any thread may call it.
#pragma once

#include "fonts/unicode_converter.h"

class GUnicodeConverterNT final : public GUnicodeConverter {
public:
    /// The code page of a character-set kind, 0 for kinds without one.
    static UINT codePageOf(int kind);

    /// The Unicode value of the low byte of `code`; 0 when the engine
    /// converts nothing.
    WORD toUnicode(WORD code, int kind) override;
    /// One byte, or two with the lead byte high; 0 when the code page has
    /// no code for the value.
    WORD fromUnicode(WORD value, int kind) override;
};
