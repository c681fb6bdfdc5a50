// Memory for the objects of one drawing call: the command, its graphic and
// points, its bundle and paints, the copies the stages make of them and the
// slots of the composites that hold them. A drawing call makes and drops some
// fifteen such blocks; taken from the heap one by one, their allocation and
// release cost as much as a tenth of a vector page.
//
// While a `Scope` is open on a thread, `allocate` on that thread cuts blocks
// from the arena's current chunk, one after the other; outside a scope it
// takes them from the heap. A block is released with `release` wherever it
// came from, on any thread. A chunk counts the blocks it holds: a release
// only lowers the count, and the chunk goes back to the heap whole when its
// last block is released and the arena has moved on to another. A chunk
// whose blocks have all been released is cut again from its start, so that
// the calls of a page reuse the same few chunks. A block kept beyond its
// page (the printer's last bundle, the writer's state) keeps its chunk with
// it and nothing more; it never reaches released memory. What a drawing
// call makes to keep for the rest of the job (a font the device stores, a
// part its cache keeps) is made inside a `HeapScope`, so that it holds no
// chunk: the chunks a long job holds stay as few as those of one page.
//
// An address-sanitized build never cuts a chunk again and marks every
// released block unusable, so that a use after release is still caught
// where it happens, and a chunk no one releases shows as a leak.
//
// Threads: one thread at a time allocates from an arena (the one inside its
// scope); releases may come from any thread.
#pragma once

#include <cstddef>
#include <new>

class GPageArena {
public:
    class Chunk;

    GPageArena() = default;
    GPageArena(const GPageArena&) = delete;
    GPageArena& operator=(const GPageArena&) = delete;
    /// Lets go of the current chunk; blocks still held keep their chunks.
    ~GPageArena();

    /// Makes `arena` the one this thread allocates from until the scope
    /// closes; the scope it opened in comes back then.
    class Scope {
    public:
        explicit Scope(GPageArena& arena) : Scope(&arena) {}
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    protected:
        explicit Scope(GPageArena* arena);

    private:
        // This thread's slot for its arena, reached once: in a module the
        // thread-local is found through a call into the loader, and a
        // drawing call opens a scope or two.
        GPageArena** fSlot;
        GPageArena* fOuter;
    };

    /// Makes this thread take its blocks from the heap until the scope
    /// closes, inside a drawing call too.
    class HeapScope : public Scope {
    public:
        HeapScope() : Scope(nullptr) {}
    };

    /// A block of at least `size` bytes, 16-byte aligned: from the arena of
    /// this thread's scope, else from the heap. Null when the heap refuses.
    static void* allocate(std::size_t size) noexcept;
    /// Releases a block of `allocate` (null ignored).
    static void release(void* block) noexcept;
    /// The chunks of every arena not yet back on the heap: those arenas
    /// cut from and those a block still holds.
    static std::size_t chunksHeld() noexcept;

private:
    void* cut(std::size_t size) noexcept;
    void leaveCurrent() noexcept;

    Chunk* fCurrent = nullptr;
};

/// The allocator of the containers that hold a drawing call's values (the
/// slots of a composite): their storage comes from the page arena.
template <class T>
struct GPageArenaAllocator {
    using value_type = T;

    GPageArenaAllocator() = default;
    template <class U>
    GPageArenaAllocator(const GPageArenaAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        if (void* block = GPageArena::allocate(count * sizeof(T)))
            return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    void deallocate(T* block, std::size_t) noexcept { GPageArena::release(block); }

    template <class U>
    bool operator==(const GPageArenaAllocator<U>&) const noexcept {
        return true;
    }
};
