/*
 * Keeps bits in a chain of blocks sorted by base, so wide gaps cost no memory. Setting a bit
 * inserts its block if absent. Resetting one leaves even an emptied block linked until the whole
 * set is cleared.
 */
#include "framework/settings/sparse_bit_set.h"

#include <new>

namespace {

BYTE maskOf(DWORD bit) {
    return static_cast<BYTE>(1u << (bit & 7));
}

// Bit 200 gives 25, and 25 & 15 = 9, its byte within the block.
DWORD byteOf(DWORD bit) {
    return (bit >> 3) & 15;
}

}  // namespace

void GSparseBitSet::set(DWORD bit) {
    std::unique_ptr<Block>* link = &fFirst;
    // Testing base first keeps the unsigned subtraction from wrapping.
    while (*link && (*link)->base <= bit && bit - (*link)->base >= kBlockBits)
        link = &(*link)->next;
    if (!*link || (*link)->base > bit) {
        Block* block = new (std::nothrow) Block{nullptr, bit & ~(kBlockBits - 1), {}};
        if (!block)
            return;
        // The tail moves into the new block first; otherwise reset() would destroy it.
        block->next = std::move(*link);
        link->reset(block);
    }
    (*link)->bits[byteOf(bit)] |= maskOf(bit);
}

void GSparseBitSet::reset(DWORD bit) {
    if (Block* block = blockOf(bit))
        block->bits[byteOf(bit)] &= static_cast<BYTE>(~maskOf(bit));
}

// Visits bits in ascending order and returns the last visitor result, or 0 if none is set.
int GSparseBitSet::forEach(Visitor visitor, void* userValue) const {
    int result = 0;
    for (const Block* block = fFirst.get(); block; block = block->next.get()) {
        for (DWORD offset = 0; offset < kBlockBits; ++offset) {
            if (block->bits[byteOf(offset)] & maskOf(offset))
                result = visitor(block->base + offset, userValue);
        }
    }
    return result;
}

void GSparseBitSet::clear() {
    // Unlinks block by block, so a long set does not recurse through its
    // chain of owners.
    while (fFirst)
        fFirst = std::move(fFirst->next);
}
