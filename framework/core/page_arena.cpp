#include "framework/core/page_arena.h"

#include "framework/core/sanitized_build.h"

#include <sanitizer/asan_interface.h>

#include <atomic>
#include <cstdint>

namespace {

// A drawing call takes a few kilobytes; a chunk serves tens of calls, so
// that leaving one for the next is rare, while a block kept past its page
// holds little memory with it.
constexpr std::size_t kChunkBytes = 32 * 1024;
// Larger blocks (a long path's points) come from the heap: one of them
// would leave most of a chunk unused.
constexpr std::size_t kLargestCut = 4 * 1024;
constexpr std::size_t kAlignment = 16;

/// What precedes every block: the chunk it was cut from, null for a block
/// of the heap, and the block's size. Its size keeps the block after it
/// aligned.
struct alignas(kAlignment) BlockHeader {
    GPageArena::Chunk* chunk;
    std::size_t size;
};

constexpr std::size_t roundedUp(std::size_t size) {
    return (size + kAlignment - 1) & ~(kAlignment - 1);
}

thread_local GPageArena* gThreadArena = nullptr;
std::atomic<std::size_t> gChunksHeld{0};

// The plain form of new, not the non-throwing one: a test that makes the
// non-throwing form fail means the one allocation it aims at, not every
// object a drawing call makes.
void* heapMemory(std::size_t size) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* heapBlock(std::size_t size) noexcept {
    if (size > static_cast<std::size_t>(-1) - sizeof(BlockHeader))
        return nullptr;
    auto* header = static_cast<BlockHeader*>(heapMemory(sizeof(BlockHeader) + size));
    if (!header)
        return nullptr;
    header->chunk = nullptr;
    return header + 1;
}

}  // namespace

/// A chunk's bookkeeping, then the blocks cut from it. The arena that cuts
/// from it holds one count of its own, so that the chunk outlives its blocks
/// while it is current.
class GPageArena::Chunk {
public:
    static Chunk* create() noexcept {
        void* memory = heapMemory(kChunkBytes);
        if (!memory)
            return nullptr;
        gChunksHeld.fetch_add(1, std::memory_order_relaxed);
        Chunk* chunk = new (memory) Chunk;
        ASAN_POISON_MEMORY_REGION(chunk->start(), chunk->end() - chunk->start());
        return chunk;
    }

    /// The block of `size` bytes cut next, after its header, or null when
    /// the chunk has no room left. A chunk whose blocks are all released is
    /// cut again from its start.
    BlockHeader* cut(std::size_t size) noexcept {
        if (!kAddressSanitizedBuild && fHolders.load(std::memory_order_acquire) == 1)
            fNext = start();
        const std::size_t bytes = sizeof(BlockHeader) + roundedUp(size);
        if (static_cast<std::size_t>(end() - fNext) < bytes)
            return nullptr;
        ASAN_UNPOISON_MEMORY_REGION(fNext, sizeof(BlockHeader) + size);
        auto* header = reinterpret_cast<BlockHeader*>(fNext);
        fNext += bytes;
        fHolders.fetch_add(1, std::memory_order_relaxed);
        header->chunk = this;
        header->size = size;
        return header;
    }

    /// Drops the count of a block; the last count frees the chunk.
    void release(BlockHeader* header) noexcept {
        ASAN_POISON_MEMORY_REGION(header + 1, header->size);
        drop();
    }

    /// Drops one count; the last one frees the chunk.
    void drop() noexcept {
        if (fHolders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            ASAN_UNPOISON_MEMORY_REGION(start(), end() - start());
            this->~Chunk();
            ::operator delete(static_cast<void*>(this));
            gChunksHeld.fetch_sub(1, std::memory_order_relaxed);
        }
    }

private:
    Chunk() = default;
    std::byte* start() { return reinterpret_cast<std::byte*>(this) + roundedUp(sizeof(Chunk)); }
    std::byte* end() { return reinterpret_cast<std::byte*>(this) + kChunkBytes; }

    std::atomic<std::size_t> fHolders{1};
    std::byte* fNext = start();
};

GPageArena::~GPageArena() {
    leaveCurrent();
}

GPageArena::Scope::Scope(GPageArena* arena) : fSlot(&gThreadArena), fOuter(*fSlot) {
    *fSlot = arena;
}

GPageArena::Scope::~Scope() {
    *fSlot = fOuter;
}

void* GPageArena::allocate(std::size_t size) noexcept {
    if (GPageArena* arena = gThreadArena)
        return arena->cut(size);
    return heapBlock(size);
}

void GPageArena::release(void* block) noexcept {
    if (!block)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (Chunk* chunk = header->chunk)
        chunk->release(header);
    else
        ::operator delete(static_cast<void*>(header));
}

void* GPageArena::cut(std::size_t size) noexcept {
    if (size > kLargestCut)
        return heapBlock(size);
    if (fCurrent) {
        if (BlockHeader* header = fCurrent->cut(size))
            return header + 1;
        leaveCurrent();
    }
    fCurrent = Chunk::create();
    if (!fCurrent)
        return heapBlock(size);
    return fCurrent->cut(size) + 1;
}

std::size_t GPageArena::chunksHeld() noexcept {
    return gChunksHeld.load(std::memory_order_relaxed);
}

void GPageArena::leaveCurrent() noexcept {
    if (fCurrent)
        fCurrent->drop();
    fCurrent = nullptr;
}
