// The PCL 5e writer's numbering of the characters of large character sets:
// a code from the base up gets, on first use, the next code of the writer's
// sequence, and keeps it for the allocator's life, whatever the font.
//
// Kind 1 (two-byte text parsing in the printer) passes codes below 128 and
// hands out 32768 upward, so every assigned code has its high byte at 128
// or above; kind 0 (256-code page fonts) passes codes below 256 and hands
// out 256 upward. Once the sequence reaches the end of the 16-bit range no
// code is left: new characters answer 0 and the writer skips them, so two
// characters never share one code.
#pragma once

#include "fonts/char_code_allocator.h"

#include <array>
#include <memory>

class GPcl5eCharCodeAllocator : public GCharCodeAllocator {
public:
    /// Created with kind 1.
    GPcl5eCharCodeAllocator() = default;

    /// 1: codes for two-byte text parsing; 0: codes of page fonts.
    void setKind(int kind);
    int kind() const { return fKind; }
    WORD base() const { return fBase; }

    WORD mapCode(WORD code) override;
    void reset() override;

protected:
    void advance() override { ++fNextCode; }

private:
    using Block = std::array<WORD, 256>;

    /// The code the next assignment hands out; 0 when none is left.
    WORD nextAssignedCode() const;

    int fKind = 1;
    WORD fBase = 128;
    std::unique_ptr<std::array<std::unique_ptr<Block>, 256>> fTable;
};
