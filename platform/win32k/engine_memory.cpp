#include "platform/win32k/engine_memory.h"
#include "platform/win32k/engine_test_hooks.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

std::atomic<std::uint64_t> gGrantsLeft{kNoLimit};
// Counting costs a locked instruction per call, which the pool's users
// should not pay unless a test looks at the count.
std::atomic<bool> gCounting{false};
std::atomic<std::int64_t> gLiveBlocks{0};

bool grant() {
    std::uint64_t left = gGrantsLeft.load(std::memory_order_relaxed);
    while (left != kNoLimit) {
        if (left == 0)
            return false;
        if (gGrantsLeft.compare_exchange_weak(left, left - 1))
            return true;
    }
    return true;
}

}  // namespace

namespace win32k {

void refuseMemoryAfter(std::uint64_t granted) {
    gGrantsLeft = granted == kNoLimit ? kNoLimit - 1 : granted;
}

void stopRefusingMemory() {
    gGrantsLeft = kNoLimit;
}

void countMemoryBlocks() {
    gCounting = true;
}

std::uint64_t liveMemoryBlocks() {
    return static_cast<std::uint64_t>(gLiveBlocks.load());
}

}  // namespace win32k

extern "C" {

void* EngAllocMem(ULONG fl, ULONG cjMemSize, ULONG /*ulTag*/) {
    if (!grant())
        return nullptr;
    // malloc's blocks are 16-byte aligned on the targets this runs on.
    void* block = std::malloc(cjMemSize ? cjMemSize : 1);
    if (!block)
        return nullptr;
    if (fl & FL_ZERO_MEMORY)
        std::memset(block, 0, cjMemSize);
    if (gCounting.load(std::memory_order_relaxed))
        ++gLiveBlocks;
    return block;
}

void EngFreeMem(void* pv) {
    if (!pv)
        return;
    if (gCounting.load(std::memory_order_relaxed))
        --gLiveBlocks;
    std::free(pv);
}

}  // extern "C"
