// The kernel layer's heap: every block comes from the engine's pool with a
// header and guard words around the caller's bytes, is counted in the
// statistics and linked into the list of live blocks, so runtime stop can
// report what was used and what leaked.
//
// Block layout (a 64-bit build keeps the caller's bytes 16-byte aligned):
//   offset  0  previous (older) live block      pointer
//           8  next (newer) live block          pointer, null for the newest
//          16  address of the allocating code   pointer
//          24  requested size n                 32 bits
//          28  front guard 0xAAAAAAAA           32 bits
//          32  the caller's bytes, max(n, 4)
//   32 + max(n, 4)  rear guard 0x55555555       32 bits
// The front guard sits right before the caller's bytes, so a write just
// before the block changes the guard rather than a link.
//
// A released block whose guards are whole is kept for the next request of
// its size (kernel/released_blocks.h) rather than given back to the pool at
// once: it is counted as freed and leaves the live list all the same, so the
// statistics, the report and the leak list see only the callers' blocks.
// Runtime stop gives the kept blocks back. A release reads a header only
// once the heap knows it holds the block (kernel/held_blocks.h), so a second
// release is counted and refused whether the block was kept or went back to
// the pool.
//
// Threads: every call may come from any thread; the live list, the kept
// blocks and the statistics are under one lock (kernel/spin_lock.h), the
// guard-error counts are atomic.
#pragma once

#include <cstddef>
#include <cstdint>

/// A block of at least `size` bytes, 16-byte aligned, or null when the pool
/// refuses, the runtime is not started, or the size with its header and
/// guard would not fit in 32 bits.
void* KMMalloc(std::size_t size);
/// Releases a block of KMMalloc; null is ignored. Guard damage and a size
/// larger than all that is allocated are counted and traced; the block is
/// freed anyway, straight back to the pool. A second release of a block, or
/// the release of a pointer the heap never gave out, is counted and traced
/// and changes nothing else. A block released after runtime stop goes back
/// to the pool uncounted.
void KMFree(void* pointer);

/// Called when the operator finds the pool empty; the operator then tries
/// again, whatever the handler answers.
using KMNewHandler = int (*)(std::size_t size);
/// Installs `handler`; answers the previous one.
KMNewHandler KMSetNewHandler(KMNewHandler handler);

/// The global allocation operator: KMMalloc, calling the new handler and
/// retrying while one is installed; null without one, or for a size no pool
/// block can hold.
void* KMOperatorNew(std::size_t size);
/// The same, recording `caller` as the code that allocated the block: for an
/// operator that reaches the heap through a helper, so that the leak list
/// names the operator's caller.
void* KMOperatorNew(std::size_t size, void* caller);
/// The global release operator.
void KMOperatorDelete(void* pointer);

/// A snapshot of the statistics since runtime start.
struct KMHeapStatistics {
    std::uint32_t allocations;
    std::uint32_t frees;
    std::uint32_t bytesAllocated;   ///< saturates at 0xFFFFFFFF
    std::uint32_t highWatermark;
    std::uint32_t largestRequest;
    std::uint32_t totalAllocated;   ///< wraps, counted in totalWraps
    std::uint32_t totalWraps;
    std::uint32_t totalFreed;
    std::uint32_t frontGuardErrors;
    std::uint32_t rearGuardErrors;
    std::uint32_t sizeClasses[18];   ///< live blocks: < 16, then 16, 32, ... 512K, >= 1M
    std::uint32_t doubleReleases;    ///< releases of a block already released
};
KMHeapStatistics KMHeapCounts();

// For the runtime: start clears the statistics and the live list and
// creates the new handler's semaphore (false when the engine refuses one);
// stop writes the report and the leak list and forgets the live list.
bool KMHeapStart();
void KMHeapStop();
