// Iteration over the direct children of one object: create, `advance` until
// it answers false, `current` after each successful `advance`. After the last
// child `advance` answers false and the iterator is back before the first.
#pragma once

class MPersistent;

class MPersistentIterator {
public:
    virtual ~MPersistentIterator() = default;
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
