#include "kernel/held_blocks.h"

#include "platform/win32k/engine_memory.h"

#include <cstdint>
#include <limits>

namespace {

constexpr ULONG kHeldBlocksPoolTag = 0x79626744;

}  // namespace

bool KMHeldBlocks::add(const void* block) {
    if (holds(block))
        return true;
    if (2 * (fCount + 1) > fCapacity && !grow())
        return false;
    fSlots[slotOf(block)] = block;
    ++fCount;
    return true;
}

void KMHeldBlocks::remove(const void* block) {
    std::size_t hole = slotOf(block);
    if (fSlots[hole] != block)
        return;
    // Every later entry of the run whose home lies at or before the hole
    // moves into it, so a search never stops at an empty slot short of
    // what it looks for.
    for (std::size_t at = (hole + 1) & mask(); fSlots[at]; at = (at + 1) & mask()) {
        if (((at - home(fSlots[at])) & mask()) >= ((at - hole) & mask())) {
            fSlots[hole] = fSlots[at];
            hole = at;
        }
    }
    fSlots[hole] = nullptr;
    if (--fCount == 0 && fSlots != fFirst) {
        EngFreeMem(fSlots);
        useFirstSlots();
    }
}

std::size_t KMHeldBlocks::slotOf(const void* block) const {
    std::size_t at = home(block);
    while (fSlots[at] && fSlots[at] != block)
        at = (at + 1) & mask();
    return at;
}

std::size_t KMHeldBlocks::home(const void* block) const {
    // Pool blocks are 16-byte aligned: the low bits say nothing.
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(block) >> 4;
    return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15u) >> 32) & mask();
}

bool KMHeldBlocks::grow() {
    const std::size_t capacity = 2 * fCapacity;
    if (capacity > std::numeric_limits<ULONG>::max() / sizeof(void*))
        return false;
    auto* slots = static_cast<const void**>(
        EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(capacity * sizeof(void*)), kHeldBlocksPoolTag));
    if (!slots)
        return false;
    const void** old = fSlots;
    const std::size_t oldCapacity = fCapacity;
    fSlots = slots;
    fCapacity = capacity;
    for (std::size_t i = 0; i < oldCapacity; ++i) {
        if (old[i])
            fSlots[slotOf(old[i])] = old[i];
    }
    if (old == fFirst) {
        for (const void*& slot : fFirst)
            slot = nullptr;
    } else {
        EngFreeMem(old);
    }
    return true;
}

void KMHeldBlocks::useFirstSlots() {
    fSlots = fFirst;
    fCapacity = kFirstCapacity;
}
