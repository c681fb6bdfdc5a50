// The glyphs of one code type's codes in one TrueType font, kept for the
// life of the font's reader: each code's glyph is put in the first time it
// is mapped through the font's character map, and never changes after. A
// kept code costs two loads, where a search of the character map costs
// thousands of instructions and the reader's lock hundreds. Only codes that
// text asks for are mapped: a code conversion of every code of a block
// would cost more than the page it serves.
//
// Threads: glyphs are put under the reader's lock; each block of 256 codes
// is published with a release store and each entry is one atomic word, so
// `find` needs no lock.
#pragma once

#include "platform/win32/windows_types.h"

#include <array>
#include <atomic>

class GCharacterMap {
public:
    GCharacterMap() = default;
    GCharacterMap(const GCharacterMap&) = delete;
    GCharacterMap& operator=(const GCharacterMap&) = delete;
    ~GCharacterMap();

    /// The glyph of `code` into `glyph` when it is kept; false when not.
    bool find(WORD code, WORD& glyph) const {
        const Block* block = fBlocks[code >> 8].load(std::memory_order_acquire);
        if (!block)
            return false;
        const DWORD entry = (*block)[code & 0xFF].load(std::memory_order_relaxed);
        glyph = static_cast<WORD>(entry);
        return (entry & kKept) != 0;
    }
    /// Keeps the glyph of `code`. Called under the reader's lock.
    void put(WORD code, WORD glyph);

private:
    static constexpr size_t kBlockCodes = 256;
    static constexpr DWORD kKept = 0x10000;
    using Block = std::array<std::atomic<DWORD>, kBlockCodes>;  // kKept | glyph, 0 before

    std::array<std::atomic<Block*>, kBlockCodes> fBlocks{};  // owned
};
