// The pool blocks the kernel heap holds, live or kept: a release asks here
// before it reads a block's header, since a block already back in the
// engine's pool is no longer the heap's to read, and its header may hold
// anything (a second release of it must be refused, not followed).
//
// Not locked: the heap calls it under its list lock. An open-addressing
// table of addresses, at most half full; the first slots are part of the
// object, so a heap of few blocks takes nothing from the pool for it, and
// a grown table goes back to the pool once no block is held.
#pragma once

#include <cstddef>

class KMHeldBlocks {
public:
    KMHeldBlocks() = default;
    KMHeldBlocks(const KMHeldBlocks&) = delete;
    KMHeldBlocks& operator=(const KMHeldBlocks&) = delete;

    /// Records `block` as held; false when the table would have to grow and
    /// the pool refuses the room.
    bool add(const void* block);
    bool holds(const void* block) const { return fSlots[slotOf(block)] == block; }
    /// Forgets `block`; nothing happens when it is not held.
    void remove(const void* block);

private:
    static constexpr std::size_t kFirstCapacity = 256;

    /// The slot holding `block`, or the empty slot where it would go.
    std::size_t slotOf(const void* block) const;
    std::size_t home(const void* block) const;
    std::size_t mask() const { return fCapacity - 1; }
    bool grow();
    void useFirstSlots();

    const void* fFirst[kFirstCapacity]{};
    const void** fSlots = fFirst;
    std::size_t fCapacity = kFirstCapacity;
    std::size_t fCount = 0;
};
