#include "bench/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::int64_t> gAllocations{0};
std::atomic<std::int64_t> gLiveBlocks{0};
}  // namespace

std::int64_t allocationCount() {
    return gAllocations.load();
}

std::int64_t liveBlockCount() {
    return gLiveBlocks.load();
}

// The replaced allocation functions below pair malloc with free; the
// compiler cannot see that and warns where library code it inlines deletes.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ++gAllocations;
    ++gLiveBlocks;
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    if (block)
        --gLiveBlocks;
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    if (block)
        --gLiveBlocks;
    std::free(block);
}
