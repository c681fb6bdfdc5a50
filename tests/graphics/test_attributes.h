// Small drawing attributes standing in for the pens, brushes and clips that
// the graphics state holds.
#pragma once

#include "framework/settings/peripheral_handlers.h"
#include "graphics/rendering_attribute.h"

#include <atomic>
#include <vector>

/// A drawing attribute with one stored value; counts its live instances. The
/// derived classes fix the class number and the family.
class TestRendering : public GRenderingAttribute {
    PD_ABSTRACT_CLASS(TestRendering, GRenderingAttribute, 30100)

public:
    TestRendering() { ++sLive; }
    TestRendering(const DWORD& id, DWORD value) : GRenderingAttribute(id), fValue(value) { ++sLive; }
    TestRendering(const TestRendering& other) : GRenderingAttribute(other), fValue(other.fValue) { ++sLive; }
    ~TestRendering() override { --sLive; }

    std::uint32_t binaryStoreSize() const override { return GRenderingAttribute::binaryStoreSize() + 8; }
    void saveGuts(RWvostream& out) const override;
    void restoreGuts(RWvistream& in) override;
    using MPersistent::restoreGuts;
    using MPersistent::saveGuts;
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    DWORD fValue = 0;
    static inline std::atomic<int> sLive{0};
};

/// Stands in for a pen (family 201).
class TestPen : public TestRendering {
    PD_PERSISTENT_CLASS(TestPen, TestRendering, 30101)

public:
    using TestRendering::TestRendering;
    RWClassID familyId() const override { return 201; }
};

/// Stands in for a dashed pen: another class of the pen family.
class TestDashedPen : public TestRendering {
    PD_PERSISTENT_CLASS(TestDashedPen, TestRendering, 30102)

public:
    using TestRendering::TestRendering;
    RWClassID familyId() const override { return 201; }
};

/// Stands in for a brush (family 251).
class TestBrush : public TestRendering {
    PD_PERSISTENT_CLASS(TestBrush, TestRendering, 30103)

public:
    using TestRendering::TestRendering;
    RWClassID familyId() const override { return 251; }
};

/// Stands in for a clip (family 756).
class TestClip : public TestRendering {
    PD_PERSISTENT_CLASS(TestClip, TestRendering, 30104)

public:
    using TestRendering::TestRendering;
    RWClassID familyId() const override { return 756; }
};

/// A writer's attribute handler: records what it consumes and clears its flag.
class ConsumingHandlers : public GPeripheralHandlers {
public:
    WORD handleReserved1(MPersistent* attribute) override;

    std::vector<const MPersistent*> fConsumed;
};

/// The direct children of `composite`, in order.
std::vector<MPersistent*> childrenOf(const MPersistent& composite);
