// The engine objects a driver is handed by pointer (paths, brushes). Every
// object the pool made stays known while it is in memory, so a call given a
// pointer the engine never made answers null instead of touching memory
// that is not an object, and one given a deleted object finds it not live.
// A deleted object waits, emptied but with its room, for the next one made,
// so that drawing call after drawing call allocates nothing once warm; past
// the pool's limit it is freed. Every removal from the known set moves the
// generation on, so a thread that found an object there at the current
// generation may use it again without the lock. What a thread found is
// kept with the pool it found it in, each pool known by an identity no
// other pool of the process ever has: one pool's find never answers from
// another's, not even from a pool gone before it and made at its address.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_set>
#include <vector>

/// The pool's lock: held for a push or pop of the pool or a look in the
/// known set, taken with one atomic exchange where a mutex calls into the
/// thread library both ways, twice a drawing call for its path and its
/// brush. A thread that finds it taken gives up its turn until it is free.
class EngineSpinLock {
public:
    void lock() noexcept {
        while (fTaken.exchange(true, std::memory_order_acquire)) {
            while (fTaken.load(std::memory_order_relaxed))
                std::this_thread::yield();
        }
    }
    void unlock() noexcept { fTaken.store(false, std::memory_order_release); }

private:
    std::atomic<bool> fTaken{false};
};

/// `Object` derives from `Base`, has a `live` flag and a `reset()` that
/// empties it for its next owner.
template <class Object, class Base>
class EngineObjectPool {
public:
    EngineObjectPool() = default;
    EngineObjectPool(const EngineObjectPool&) = delete;
    EngineObjectPool& operator=(const EngineObjectPool&) = delete;
    ~EngineObjectPool() {
        for (Object* object : fPool)
            delete object;
    }

    /// A live object, from the pool or new; null without memory.
    Object* make() {
        {
            std::lock_guard guard(fLock);
            if (!fPool.empty()) {
                Object* object = fPool.back();
                fPool.pop_back();
                object->live = true;
                return object;
            }
        }
        auto* object = new (std::nothrow) Object;
        if (!object)
            return nullptr;
        try {
            std::lock_guard guard(fLock);
            fKnown.insert(object);
        } catch (const std::bad_alloc&) {
            delete object;
            return nullptr;
        }
        return object;
    }

    /// The live object `base` is, or null.
    Object* find(Base* base) {
        if (!base)
            return nullptr;
        // One record, so that the check costs a single thread-local lookup.
        static thread_local Found tFound;
        Found& found = tFound;
        if (base != found.object || fIdentity != found.pool ||
            fGeneration.load(std::memory_order_acquire) != found.generation) {
            std::lock_guard guard(fLock);
            if (!fKnown.count(base))
                return nullptr;
            found = Found{base, fIdentity, fGeneration.load(std::memory_order_relaxed)};
        }
        auto* object = static_cast<Object*>(base);
        return object->live ? object : nullptr;
    }

    /// Ends the life of a live object.
    void release(Object* object) {
        object->live = false;
        {
            std::lock_guard guard(fLock);
            if (fPool.size() < kPoolLimit) {
                object->reset();
                fPool.push_back(object);
                return;
            }
            fKnown.erase(object);
            fGeneration.fetch_add(1, std::memory_order_release);
        }
        delete object;
    }

private:
    /// Deleted objects kept for reuse beyond this many are freed.
    static constexpr size_t kPoolLimit = 16;

    struct Found {
        const Base* object = nullptr;
        std::uint64_t pool = 0;
        std::uint64_t generation = 0;
    };

    static std::uint64_t nextIdentity() {
        static std::atomic<std::uint64_t> gNextIdentity{1};
        return gNextIdentity.fetch_add(1, std::memory_order_relaxed);
    }

    EngineSpinLock fLock;
    std::unordered_set<const Base*> fKnown;
    std::vector<Object*> fPool;
    const std::uint64_t fIdentity = nextIdentity();
    std::atomic<std::uint64_t> fGeneration{0};
};
