// The PCL XL writer's numbering of downloaded characters: codes below 256,
// 0x2000-0x20FF and from 0xFF00 keep their value; every other code gets, on
// first use, the next free code counted from 256, skipping 0x2000-0x20FF.
//
// The codes from 0xFF00 are never handed out: 0xFFFF carries a font's
// default glyph and composite components, and the codes there pass through
// as themselves. Once 0xFEFF is given, no code is left and new characters
// answer 0 (the writer skips them); characters already numbered keep their
// codes.
#pragma once

#include "fonts/char_code_allocator.h"

class GLynxelCharCodeAllocator : public GCharCodeAllocator {
public:
    static constexpr WORD kLastCode = 0xFEFF;

protected:
    void advance() override;
};
