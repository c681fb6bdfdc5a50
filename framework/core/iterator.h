// Iteration over the direct children of one object: create, `advance` until
// it answers false, `current` after each successful `advance`. After the last
// child `advance` answers false and the iterator is back before the first.
#pragma once

#include "framework/core/page_arena.h"

class MPersistent;

class MPersistentIterator {
public:
    virtual ~MPersistentIterator() = default;
    // A stage walks a command's children once a drawing call: the iterator
    // comes from the call's page arena.
    static void* operator new(std::size_t size) {
        if (void* block = GPageArena::allocate(size))
            return block;
        throw std::bad_alloc();
    }
    static void operator delete(void* block) noexcept { GPageArena::release(block); }
    /// The child at the position (borrowed).
    virtual MPersistent* current() const = 0;
    /// Puts `object` in the place of the current child, taking a reference.
    virtual void replaceCurrent(MPersistent* object) = 0;
    virtual bool advance() = 0;
    virtual void reset() = 0;
};

/// The iterator of a leaf: there is never a child.
class MPersistentEmptyIterator final : public MPersistentIterator {
public:
    MPersistent* current() const override { return nullptr; }
    void replaceCurrent(MPersistent*) override {}
    bool advance() override { return false; }
    void reset() override {}
};
