// Small persistable classes shared by the framework tests.
#pragma once

#include "framework/core/composite.h"
#include "framework/settings/attribute.h"
#include "framework/settings/peripheral_handlers.h"

#include <atomic>
#include <map>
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

/// An attribute leaf with one stored value; dispatches to `handleReserved1`.
class TestAttribute : public GAttribute {
    PD_PERSISTENT_CLASS(TestAttribute, GAttribute, 30002)

public:
    TestAttribute() = default;
    explicit TestAttribute(const DWORD& id, DWORD value = 0) : GAttribute(id), fValue(value) {}

    std::uint32_t binaryStoreSize() const override { return GAttribute::binaryStoreSize() + 8; }
    void saveGuts(RWvostream& out) const override;
    void restoreGuts(RWvistream& in) override;
    using MPersistent::restoreGuts;
    using MPersistent::saveGuts;
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    DWORD fValue = 0;
};

/// Records which attributes reach it and answers a chosen status per id.
class RecordingHandlers : public GPeripheralHandlers {
public:
    WORD handleReserved1(MPersistent* attribute) override;
    WORD handleEnumAttribute(GEnumAttribute* attribute) override;

    std::vector<DWORD> fSeen;
    std::map<DWORD, WORD> fStatusById;
};

/// A root composite with a nested composite, leaves, and one leaf reachable
/// twice (as child of the root and of the nested composite).
MPersistentComposite* sampleTree();
