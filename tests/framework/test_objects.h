// Small persistable classes and storage helpers shared by the framework tests.
#pragma once

#include "framework/composite.h"
#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/object_io.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <span>
#include <vector>

/// A leaf with one stored value; counts its live instances.
class TestLeaf : public MPersistent {
    PD_PERSISTENT_CLASS(TestLeaf, MPersistent, 30001)

public:
    TestLeaf() { ++sLive; }
    explicit TestLeaf(const DWORD& id, DWORD value = 0) : MPersistent(id), fValue(value) { ++sLive; }
    TestLeaf(const TestLeaf& other) : MPersistent(other), fValue(other.fValue) { ++sLive; }
    ~TestLeaf() override { --sLive; }

    std::uint32_t binaryStoreSize() const override { return MPersistent::binaryStoreSize() + 8; }
    void saveGuts(RWvostream& out) const override;
    void restoreGuts(RWvistream& in) override;
    using MPersistent::restoreGuts;
    using MPersistent::saveGuts;
    bool equalContents(const MPersistent* other) const override;

    DWORD fValue = 0;
    static inline std::atomic<int> sLive{0};
};

/// Stores `object` through the kit's object writer into a raw stream.
std::vector<std::uint8_t> storeToBytes(const RWCollectable* object);

/// Restores an object of kind T from a raw stream; null on failure.
template <class T>
std::unique_ptr<T> restoreFromBytes(std::span<const std::uint8_t> bytes) {
    RWMemoryReader source(bytes);
    RWbistream in(source);
    T* object = rwReadObjectAs<T>(in);
    if (in.bad()) {
        EXPECT_EQ(object, nullptr) << "a failed restore handed out an object";
        return nullptr;
    }
    return std::unique_ptr<T>(object);
}

/// A root composite with a nested composite, leaves, and one leaf reachable
/// twice (as child of the root and of the nested composite).
MPersistentComposite* sampleTree();
