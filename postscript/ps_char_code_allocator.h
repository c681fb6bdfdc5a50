// The PostScript writer's numbering of characters above 255: every such
// code gets, on first use, the next code of a sequence that starts at 256
// and skips the low bytes 0 to 32 of each 256 codes, so that no assigned
// code falls where a sub-font keeps its control codes (289..511, 545..767,
// ...). Codes up to 255 pass unchanged. Once the sequence passes 0xFFFF no
// code is left: new characters answer 0.
#pragma once

#include "fonts/char_code_allocator.h"

#include <array>
#include <memory>

class GPSCharCodeAllocator : public GCharCodeAllocator {
public:
    WORD mapCode(WORD code) override;
    void reset() override;

protected:
    void advance() override { ++fNext; }

private:
    using Block = std::array<WORD, 256>;

    std::unique_ptr<std::array<std::unique_ptr<Block>, 255>> fTable;
    DWORD fNext = 256;
};
