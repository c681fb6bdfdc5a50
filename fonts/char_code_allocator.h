// A writer's numbering of the characters it downloads: every 16-bit code
// outside the ranges that pass through (below 256, 0x2000-0x20FF and from
// 0xFF00) gets, on first use, the next code of the writer's sequence and
// keeps it until `reset`. Each writer steps its sequence in `advance`.
//
// Once the sequence has run through all 16-bit values no code is left to
// hand out: new characters answer 0, and characters already numbered keep
// their codes, so that two characters never share one.
#pragma once

#include "platform/win32/windows_types.h"

#include <array>
#include <memory>

class GCharCodeAllocator {
public:
    GCharCodeAllocator() = default;
    GCharCodeAllocator(const GCharCodeAllocator&) = delete;
    GCharCodeAllocator& operator=(const GCharCodeAllocator&) = delete;
    virtual ~GCharCodeAllocator() = default;

    /// The code the printer knows the character `code` by.
    virtual WORD mapCode(WORD code);
    /// The next code of the sequence, given to no character: a code no
    /// text will ever carry. 0 when none is left.
    WORD takeCode();
    /// Forgets every assignment; the sequence starts again at 256.
    virtual void reset();

protected:
    /// Moves `fNextCode` on to the next usable value.
    virtual void advance() = 0;

    WORD fNextCode = kFirstCode;

private:
    static constexpr WORD kFirstCode = 256;
    using Block = std::array<WORD, 256>;

    std::unique_ptr<std::array<std::unique_ptr<Block>, 255>> fTable;
    bool fExhausted = false;
};
