#include "kernel/heap.h"

#include "kernel/debug_trace.h"
#include "kernel/exit_list.h"
#include "kernel/held_blocks.h"
#include "kernel/released_blocks.h"
#include "kernel/semaphore.h"
#include "kernel/spin_lock.h"
#include "platform/win32k/engine_memory.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

namespace {

constexpr ULONG kHeapPoolTag = 0x79626744;
constexpr std::uint32_t kFrontGuard = 0xAAAAAAAA;
constexpr std::uint32_t kRearGuard = 0x55555555;
constexpr std::uint32_t kSaturated = 0xFFFFFFFF;
constexpr std::size_t kSizeClasses = 18;
constexpr int kMostLeaksListed = 1000;

struct HeapBlockHeader {
    HeapBlockHeader* previous;
    HeapBlockHeader* next;
    void* caller;
    std::uint32_t size;
    std::uint32_t frontGuard;
};
static_assert(sizeof(HeapBlockHeader) % 16 == 0 || sizeof(void*) == 4);

constexpr std::size_t kGuardSize = sizeof(std::uint32_t);
// The largest request whose pool block (header, bytes, rear guard) a 32-bit
// pool size still holds.
constexpr std::size_t kLargestRequest = std::numeric_limits<ULONG>::max() - sizeof(HeapBlockHeader) - kGuardSize;

// Changed only under the live list's lock, which every allocation and
// release takes anyway: one lock per call costs less than an atomic
// operation per figure, and the figures stay consistent with each other.
// The guard errors are counted apart and the bytes allocated are also read
// outside the lock, where a release checks the guards.
struct Statistics {
    std::uint32_t allocations = 0;
    std::uint32_t frees = 0;
    std::uint32_t highWatermark = 0;
    std::uint32_t largestRequest = 0;
    std::uint32_t totalAllocated = 0;
    std::uint32_t totalWraps = 0;
    std::uint32_t totalFreed = 0;
    std::uint32_t sizeClasses[kSizeClasses]{};
};

Statistics gStats;
std::atomic<std::uint32_t> gBytesAllocated{0};   // written under the lock
std::atomic<std::uint32_t> gFrontGuardErrors{0};
std::atomic<std::uint32_t> gRearGuardErrors{0};
KMSpinLock gListLock;
// Set and cleared by runtime start and stop, which run while no other
// thread calls the heap.
std::atomic<bool> gStarted{false};
HeapBlockHeader* gNewest = nullptr;
HSEMAPHORE gHandlerSemaphore = nullptr;
KMNewHandler gNewHandler = nullptr;

// Released small blocks wait here for the next request of their size.
KMReleasedBlocks gReleased;   // under the lock
// Every pool block the heap has, live or kept; only their headers are the
// heap's to read.
KMHeldBlocks gHeld;   // under the lock
// Takes a block's front guard once a release claims it, so that a second
// release of a kept block is seen and refused: given out twice, one block
// would hold two owners' objects.
constexpr std::uint32_t kReleasedGuard = 0xDDDDDDDD;
std::atomic<std::uint32_t> gDoubleReleases{0};

std::size_t sizeClass(std::uint32_t size) {
    if (size < 16)
        return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(std::bit_width(size)) - 4, kSizeClasses - 1);
}

// Under the list's lock.
void countAllocation(std::uint32_t size) {
    ++gStats.allocations;
    gStats.largestRequest = std::max(gStats.largestRequest, size);
    const std::uint32_t before = gBytesAllocated.load(std::memory_order_relaxed);
    const std::uint32_t after = before > kSaturated - size ? kSaturated : before + size;
    gBytesAllocated.store(after, std::memory_order_relaxed);
    gStats.highWatermark = std::max(gStats.highWatermark, after);
    if (gStats.totalAllocated > kSaturated - size)
        ++gStats.totalWraps;
    gStats.totalAllocated += size;
    ++gStats.sizeClasses[sizeClass(size)];
}

std::byte* userBytes(HeapBlockHeader* header) {
    return reinterpret_cast<std::byte*>(header) + sizeof(HeapBlockHeader);
}

std::byte* rearGuardOf(HeapBlockHeader* header, std::uint32_t size) {
    return userBytes(header) + std::max<std::uint32_t>(size, 4);
}

// Under the list's lock.
void link(HeapBlockHeader* header) {
    header->previous = gNewest;
    header->next = nullptr;
    if (gNewest)
        gNewest->next = header;
    gNewest = header;
}

// Under the list's lock.
void unlink(HeapBlockHeader* header) {
    if (header->previous)
        header->previous->next = header->next;
    if (header->next)
        header->next->previous = header->previous;
    if (gNewest == header)
        gNewest = header->previous;
}

// Under the list's lock: counts the release of `header` and takes it off
// the list.
inline void takeOff(HeapBlockHeader* header) {
    const std::uint32_t n = header->size;
    ++gStats.frees;
    // A block from before the last runtime start was never counted here.
    std::uint32_t& live = gStats.sizeClasses[sizeClass(n)];
    live -= live > 0 ? 1 : 0;
    gStats.totalFreed += n;
    // A size beyond all that is allocated is not taken off the figure; a
    // saturated figure no longer knows what is allocated.
    const std::uint32_t bytes = gBytesAllocated.load(std::memory_order_relaxed);
    if (n <= bytes && bytes != kSaturated)
        gBytesAllocated.store(bytes - n, std::memory_order_relaxed);
    unlink(header);
}


KMNewHandler currentHandler() {
    if (!gHandlerSemaphore)
        return gNewHandler;
    KMSemaphoreHold hold(gHandlerSemaphore);
    return gNewHandler;
}

// Traces and counts damage to the guards of a block being released, whose
// front guard read `frontGuard` before the release claimed it; answers
// whether the block is whole, so that its size says which list may keep it.
bool checkGuards(HeapBlockHeader* header, std::uint32_t frontGuard) {
    const std::uint32_t n = header->size;
    bool whole = true;
    if (frontGuard != kFrontGuard) {
        gFrontGuardErrors.fetch_add(1, std::memory_order_relaxed);
        KMTrace("\tFront Watchdog Altered!\n");
        whole = false;
    }
    // With a size beyond all that is allocated the rear guard's place is not
    // to be trusted.
    if (n > gBytesAllocated.load(std::memory_order_relaxed)) {
        KMTrace("\tSuspicious delete size: %lu!\n", static_cast<unsigned long>(n));
        return false;
    }
    std::uint32_t rear = kRearGuard;
    std::memcpy(&rear, rearGuardOf(header, n), kGuardSize);
    if (rear != kRearGuard) {
        gRearGuardErrors.fetch_add(1, std::memory_order_relaxed);
        KMTrace("\tRear Watchdog Altered!  %lX\n", static_cast<unsigned long>(rear));
        whole = false;
    }
    return whole;
}

// The pool bytes of a block for a request of `n` bytes: header, the
// caller's bytes (at least 4) and the rear guard.
std::size_t poolBytesFor(std::uint32_t n) {
    return sizeof(HeapBlockHeader) + std::max<std::uint32_t>(n, 4) + kGuardSize;
}

// Gives every kept block back to the pool; false when none was kept.
bool giveBackReleased() {
    void* chain = nullptr;
    {
        KMSpinHold hold(gListLock);
        chain = gReleased.takeAll();
        for (void* block = chain; block; block = KMReleasedBlocks::nextInChain(block))
            gHeld.remove(block);
    }
    const bool any = chain != nullptr;
    while (chain) {
        void* next = KMReleasedBlocks::nextInChain(chain);
        EngFreeMem(chain);
        chain = next;
    }
    return any;
}

// A new pool block for `poolBytes`; the kept blocks go back first when the
// pool refuses, since they may be what makes room.
HeapBlockHeader* newPoolBlock(std::size_t poolBytes) {
    const auto bytes = static_cast<ULONG>(KMReleasedBlocks::blockSize(poolBytes));
    auto* header = static_cast<HeapBlockHeader*>(EngAllocMem(0, bytes, kHeapPoolTag));
    if (!header && giveBackReleased())
        header = static_cast<HeapBlockHeader*>(EngAllocMem(0, bytes, kHeapPoolTag));
    return header;
}

// Under the list's lock: counts the allocation of `n` bytes in `header` and
// links it as the newest live block.
void enter(HeapBlockHeader* header, std::uint32_t n) {
    countAllocation(n);
    link(header);
}

// A new pool block for `n` bytes, entered as the newest live block, or null
// when the pool refuses it or the room to record it.
HeapBlockHeader* enterNewBlock(std::uint32_t n) {
    HeapBlockHeader* header = newPoolBlock(poolBytesFor(n));
    if (!header)
        return nullptr;
    bool held = false;
    {
        // Counted once the block exists, so a refused request leaves no
        // bytes allocated that no free will ever take back.
        KMSpinHold hold(gListLock);
        held = gHeld.add(header);
        if (held)
            enter(header, n);
    }
    if (!held) {
        EngFreeMem(header);
        return nullptr;
    }
    return header;
}

bool started() {
    return gStarted.load(std::memory_order_relaxed);
}

__attribute__((noinline)) void* allocate(std::size_t size, void* caller) {
    if (!started() || size > kLargestRequest)
        return nullptr;
    const auto n = static_cast<std::uint32_t>(size);
    const std::size_t poolBytes = poolBytesFor(n);
    HeapBlockHeader* header = nullptr;
    {
        KMSpinHold hold(gListLock);
        header = static_cast<HeapBlockHeader*>(gReleased.take(poolBytes));
        if (header)
            enter(header, n);
    }
    if (!header) {
        header = enterNewBlock(n);
        if (!header) {
            if (currentHandler())
                KMTrace("Memory allocation failed in malloc; size = %lu.", static_cast<unsigned long>(n));
            return nullptr;
        }
    }
    // Written after the lock is given back: taking it waits for every
    // earlier store, and the rear guard often lies on a line not yet in
    // the cache. Only this thread knows the block until it is returned.
    header->frontGuard = kFrontGuard;
    header->size = n;
    header->caller = caller;
    std::memcpy(rearGuardOf(header, n), &kRearGuard, kGuardSize);
    return userBytes(header);
}

// A block released after runtime stop (a static that goes when the module
// unloads) comes after the report, so it is not counted; it still goes back
// to the pool, and leaves the forgotten list so that the blocks listed there
// link only to blocks that exist.
void releaseAfterStop(HeapBlockHeader* header) {
    {
        KMSpinHold hold(gListLock);
        if (!gHeld.holds(header))
            return KMTrace("\tBlock released twice!\n");
        gHeld.remove(header);
        unlink(header);
    }
    EngFreeMem(header);
}

void traceDoubleRelease() {
    gDoubleReleases.fetch_add(1, std::memory_order_relaxed);
    KMTrace("\tBlock released twice!\n");
}

// Under the list's lock: whether `header` is a block the heap holds that no
// release has claimed yet; when it is, claims it, answering its front guard
// in `frontGuard`. A block back in the pool, or one never given out, is not
// read at all.
bool heapClaim(HeapBlockHeader* header, std::uint32_t& frontGuard) {
    if (!gHeld.holds(header) || header->frontGuard == kReleasedGuard)
        return false;
    frontGuard = std::exchange(header->frontGuard, kReleasedGuard);
    return true;
}

void deleteHandlerSemaphore() {
    KMSemaphoreDelete(gHandlerSemaphore);
}

void writeReport() {
    const KMHeapStatistics s = KMHeapCounts();
    const auto lu = [](std::uint32_t value) { return static_cast<unsigned long>(value); };
    KMTrace("   MallocDebugReport:  counts for malloc/free\n");
    if (s.allocations == 0)
        return;
    KMTrace("\tNumber of mallocs made:              %9lu\n", lu(s.allocations));
    KMTrace("\tNumber of frees made:                %9lu\n", lu(s.frees));
    KMTrace("\tMemory currently allocated:          %9lu\n", lu(s.bytesAllocated));
    KMTrace("\tAllocated memory high watermark:     %9lu\n", lu(s.highWatermark));
    KMTrace("\tMaximum size requested:              %9lu\n", lu(s.largestRequest));
    if (s.totalWraps) {
        KMTrace("\tTimes the total wrapped (too large): %9lu\n", lu(s.totalWraps));
        KMTrace("\tTotal of all allocations (wrapped):  %9lu\n", lu(s.totalAllocated));
        KMTrace("\tTotal of all frees (wrapped):        %9lu\n", lu(s.totalFreed));
    } else {
        KMTrace("\tTotal of all allocations:            %9lu\n", lu(s.totalAllocated));
        KMTrace("\tTotal of all frees:                  %9lu\n", lu(s.totalFreed));
    }
    KMTrace("\n");
    static const char* const kClassLabels[kSizeClasses] = {
        "<    16", ">=   16", ">=   32", ">=   64", ">=  128", ">=  256", ">=  512", ">=   1K", ">=   2K",
        ">=   4K", ">=   8K", ">=  16K", ">=  32K", ">=  64K", ">= 128K", ">= 256K", ">= 512K", ">= 1M  "};
    for (std::size_t i = 0; i < kSizeClasses; ++i)
        KMTrace("\t# mallocs of size %s: %9lu\n", kClassLabels[i], lu(s.sizeClasses[i]));
    KMTrace("\n");
    KMTrace("\tWatchdog errors - front: %6lu\n", lu(s.frontGuardErrors));
    KMTrace("\tWatchdog errors - rear:  %6lu\n", lu(s.rearGuardErrors));
    KMTrace("\n");
    const std::uint32_t average = (kSaturated / s.allocations) * s.totalWraps + s.totalAllocated / s.allocations;
    KMTrace("\tAverage allocation size: %6lu\n", lu(average));
    KMTrace("\tNOT Resetting counts!\n");
}

void writeLeaks() {
    KMTrace(" Displaying memory leak data!\n");
    KMSpinHold hold(gListLock);
    if (!gNewest) {
        KMTrace("Tail of linked memory list is NULL!\n");
        return;
    }
    int index = 0;
    for (HeapBlockHeader* block = gNewest; block && index < kMostLeaksListed; block = block->previous, ++index)
        KMTrace("--Leak %d: Address %lX, Size %d\n", index, reinterpret_cast<unsigned long>(block->caller),
                static_cast<int>(block->size));
}

}  // namespace

__attribute__((noinline)) void* KMMalloc(std::size_t size) {
    return allocate(size, __builtin_return_address(0));
}

void KMFree(void* pointer) {
    if (!pointer)
        return;
    auto* header = reinterpret_cast<HeapBlockHeader*>(static_cast<std::byte*>(pointer) - sizeof(HeapBlockHeader));
    if (!started())
        return releaseAfterStop(header);
    std::uint32_t frontGuard = 0;
    bool claimed = false;
    {
        KMSpinHold hold(gListLock);
        claimed = heapClaim(header, frontGuard);
    }
    // Already released (kept, or back in the pool): counted once, and kept
    // or freed once.
    if (!claimed)
        return traceDoubleRelease();
    const bool whole = checkGuards(header, frontGuard);
    const std::size_t poolBytes = poolBytesFor(header->size);
    bool kept = false;
    {
        KMSpinHold hold(gListLock);
        takeOff(header);
        // A damaged block's size cannot say which list it fits.
        kept = whole && gReleased.keep(header, poolBytes);
        if (!kept)
            gHeld.remove(header);
    }
    if (!kept)
        EngFreeMem(header);
}

KMNewHandler KMSetNewHandler(KMNewHandler handler) {
    if (!gHandlerSemaphore)
        return std::exchange(gNewHandler, handler);
    KMSemaphoreHold hold(gHandlerSemaphore);
    return std::exchange(gNewHandler, handler);
}

__attribute__((noinline)) void* KMOperatorNew(std::size_t size) {
    return KMOperatorNew(size, __builtin_return_address(0));
}

void* KMOperatorNew(std::size_t size, void* caller) {
    for (;;) {
        if (void* pointer = allocate(size, caller))
            return pointer;
        // No handler can make room for what no pool block can hold.
        if (size > kLargestRequest || !started())
            return nullptr;
        const KMNewHandler handler = currentHandler();
        if (!handler)
            return nullptr;
        handler(size);
    }
}

void KMOperatorDelete(void* pointer) {
    if (pointer)
        KMFree(pointer);
}

KMHeapStatistics KMHeapCounts() {
    KMHeapStatistics s{};
    {
        KMSpinHold hold(gListLock);
        s = {gStats.allocations,    gStats.frees,       gBytesAllocated.load(std::memory_order_relaxed), gStats.highWatermark,
             gStats.largestRequest, gStats.totalAllocated, gStats.totalWraps, gStats.totalFreed,
             0,                     0,                  {},              0};
        std::copy(std::begin(gStats.sizeClasses), std::end(gStats.sizeClasses), s.sizeClasses);
    }
    s.frontGuardErrors = gFrontGuardErrors.load(std::memory_order_relaxed);
    s.rearGuardErrors = gRearGuardErrors.load(std::memory_order_relaxed);
    s.doubleReleases = gDoubleReleases.load(std::memory_order_relaxed);
    return s;
}

bool KMHeapStart() {
    gStats = Statistics{};
    gBytesAllocated = 0;
    // A stopped run gave its kept blocks back; those of a run that never
    // stopped are forgotten with its list.
    gReleased.forget();
    gFrontGuardErrors = 0;
    gRearGuardErrors = 0;
    gDoubleReleases = 0;
    gNewest = nullptr;
    if (!KMSemaphoreCreate(gHandlerSemaphore) || KMAtExit(deleteHandlerSemaphore) != 0) {
        KMSemaphoreDelete(gHandlerSemaphore);
        return false;
    }
    gStarted = true;
    return true;
}

void KMHeapStop() {
    if (!started())
        return;
    giveBackReleased();
    writeReport();
    writeLeaks();
    gNewest = nullptr;
    gStarted = false;
}
