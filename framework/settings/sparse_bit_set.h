// A set of 32-bit numbers kept as 128-bit blocks in ascending order of their
// base, so a few scattered members (the glyph codes already downloaded to
// the printer, say) cost a few blocks. When memory runs out, `set` leaves
// the set unchanged.
#pragma once

#include "platform/win32/windows_types.h"

#include <memory>

class GSparseBitSet {
public:
    using Visitor = int (*)(DWORD bit, void* userValue);

    GSparseBitSet() = default;
    GSparseBitSet(const GSparseBitSet&) = delete;
    GSparseBitSet& operator=(const GSparseBitSet&) = delete;
    ~GSparseBitSet() { clear(); }

    void set(DWORD bit);
    void reset(DWORD bit);
    /// Inline: the writers test every code of every run.
    int test(DWORD bit) const {
        const Block* block = blockOf(bit);
        return block && (block->bits[(bit >> 3) & 15] >> (bit & 7) & 1) ? 1 : 0;
    }
    /// Calls `visitor` for every member in ascending order; answers the last
    /// call's result, or 0 when the set is empty.
    int forEach(Visitor visitor, void* userValue) const;
    void clear();

private:
    struct Block {
        std::unique_ptr<Block> next;
        DWORD base;
        BYTE bits[16];
    };

    static constexpr DWORD kBlockBits = 128;

    /// The block that holds `bit`, or null.
    Block* blockOf(DWORD bit) const {
        for (Block* block = fFirst.get(); block && block->base <= bit; block = block->next.get()) {
            if (bit - block->base < kBlockBits)
                return block;
        }
        return nullptr;
    }

    std::unique_ptr<Block> fFirst;
};
