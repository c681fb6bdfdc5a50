// The kernel heap's released small blocks, kept for the next request of
// their size: one list per 16-byte step of pool size, so that the many
// small objects of a drawing call go back and forth between the heap and
// these lists rather than the engine's pool. The heap counts a kept block
// as freed: the lists hold no caller's memory.
//
// Not locked: the heap calls it under its list lock. A kept block's first
// pointer links it to the next of its list; nothing else of it is touched.
// At most kMostKeptBytes are kept; runtime stop and a refusing pool give
// them all back. An address-sanitized build keeps none
// (framework/core/sanitized_build.h).
#pragma once

#include "framework/core/sanitized_build.h"

#include <cstddef>
#include <cstring>

class KMReleasedBlocks {
public:
    static constexpr std::size_t kStep = 16;
    /// Blocks of pool sizes up to this are kept.
    static constexpr std::size_t kLargestKept = 560;
    static constexpr std::size_t kMostKeptBytes = std::size_t{1} << 20;

    /// The pool size to ask the engine for when a block of `poolBytes` is
    /// needed: rounded up to the step where such blocks are kept, so that
    /// any request of the same list fits a kept block.
    static std::size_t blockSize(std::size_t poolBytes) {
        return poolBytes > kLargestKept ? poolBytes : listOf(poolBytes) * kStep;
    }

    /// A kept block of `blockSize(poolBytes)` bytes, taken off its list, or
    /// null when none is kept.
    void* take(std::size_t poolBytes) {
        if (poolBytes > kLargestKept)
            return nullptr;
        void*& head = fHeads[listOf(poolBytes)];
        void* block = head;
        if (block) {
            head = nextInChain(block);
            fKeptBytes -= blockSize(poolBytes);
        }
        return block;
    }
    /// Keeps `block`, of `blockSize(poolBytes)` pool bytes; false when it is
    /// not kept (too large, the lists full, an address-sanitized build) and goes back
    /// to the pool.
    bool keep(void* block, std::size_t poolBytes) {
        if (kAddressSanitizedBuild || poolBytes > kLargestKept)
            return false;
        const std::size_t bytes = blockSize(poolBytes);
        if (bytes > kMostKeptBytes - fKeptBytes)
            return false;
        void*& head = fHeads[listOf(poolBytes)];
        setNext(block, head);
        head = block;
        fKeptBytes += bytes;
        return true;
    }
    /// Takes every kept block off the lists: a chain through nextInChain,
    /// null when none was kept.
    void* takeAll();
    static void* nextInChain(void* block) {
        void* next = nullptr;
        std::memcpy(&next, block, sizeof next);
        return next;
    }
    /// Forgets every kept block without giving it back.
    void forget();

private:
    static constexpr std::size_t kLists = kLargestKept / kStep + 1;
    static std::size_t listOf(std::size_t poolBytes) { return (poolBytes + kStep - 1) / kStep; }
    static void setNext(void* block, void* next) { std::memcpy(block, &next, sizeof next); }

    void* fHeads[kLists]{};
    std::size_t fKeptBytes = 0;
};
