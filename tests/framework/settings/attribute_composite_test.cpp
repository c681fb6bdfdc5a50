#include "framework/settings/attribute_composite.h"

#include "tests/framework/test_objects.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

namespace {

GAttributeComposite* compositeOf(DWORD id, std::initializer_list<DWORD> childIds) {
    auto* composite = new GAttributeComposite(id);
    for (DWORD child : childIds)
        composite->add(new TestAttribute(child, child * 10));
    return composite;
}

TEST(Attribute, MergeTakesIdStampAndFlagOnlyFromADifferingAttribute) {
    TestAttribute target(1, 5), source(2, 6);
    source.setModified(0);
    target.merge(&source);
    EXPECT_EQ(target.objectId(), 2u);
    EXPECT_EQ(target.stamp(), source.stamp());
    EXPECT_EQ(target.modified(), 0);
    EXPECT_EQ(target.fValue, 5u);  // derived fields are not the base's to copy

    TestAttribute equal(2, 5);
    equal.setModified(1);
    target.merge(&equal);  // equal contents: nothing changes
    EXPECT_EQ(target.modified(), 0);
}

TEST(AttributeComposite, TakesOnlyAttributesAndDeletesOnlyUnheldRefusals) {
    GAttributeComposite composite;
    const int live = TestLeaf::sLive;
    composite.add(new TestLeaf(1));
    EXPECT_EQ(TestLeaf::sLive, live);
    EXPECT_EQ(composite.entries(), 0u);

    GCountedRef held(new TestLeaf(2));
    composite.add(held.get());
    EXPECT_EQ(held->referenceCount(), 0);

    composite.add(new TestAttribute(3));
    auto notTaken = std::make_unique<TestAttribute>(4);
    composite.prepend(notTaken.get());  // not offered: the object stays the caller's
    EXPECT_EQ(notTaken->referenceCount(), -1);
    EXPECT_EQ(composite.entries(), 1u);
}

TEST(AttributeComposite, MergeAddsChildrenOfTheSameFamilyAndIdOrTheWholeOther) {
    GAttributeComposite target(7);
    std::unique_ptr<GAttributeComposite> sameId(compositeOf(7, {1, 2, 3}));
    target.merge(sameId.get());
    EXPECT_EQ(target.entries(), 3u);
    EXPECT_NE(target.findById(1), sameId->findById(1));

    std::unique_ptr<GAttributeComposite> otherId(compositeOf(8, {4, 5, 6}));
    target.merge(otherId.get());
    EXPECT_EQ(target.entries(), 4u);
    EXPECT_EQ(target.findById(8)->entries(), 3u);

    target.merge(&target);  // merging into itself doubles once and ends
    EXPECT_EQ(target.entries(), 8u);
}

TEST(AttributeComposite, DispatchSendsModifiedChildrenAndAnswersTheLastError) {
    std::unique_ptr<GAttributeComposite> composite(compositeOf(9, {1, 2, 3, 4}));
    static_cast<GAttribute*>(composite->findById(2))->setModified(0);
    RecordingHandlers handlers;
    handlers.fStatusById = {{1, 5}, {3, 0}, {4, 6}};
    EXPECT_EQ(composite->dispatchTo(&handlers), 6);
    EXPECT_EQ(handlers.fSeen, (std::vector<DWORD>{1, 3, 4}));
    EXPECT_EQ(composite->modified(), 0);
    EXPECT_EQ(static_cast<GAttribute*>(composite->findById(1))->modified(), 1);

    composite->clearAllModified();
    composite->setModified(1);
    handlers.fSeen.clear();
    EXPECT_EQ(composite->dispatchTo(&handlers), 0);
    EXPECT_TRUE(handlers.fSeen.empty());
    EXPECT_EQ(composite->modified(), 0);
}

TEST(AttributeComposite, MarkAllModifiedReachesOneLevelOnly) {
    std::unique_ptr<GAttributeComposite> outer(compositeOf(1, {2}));
    auto* inner = compositeOf(3, {4});
    outer->add(inner);
    outer->clearAllModified();
    inner->clearAllModified();
    outer->markAllModified();
    EXPECT_EQ(outer->modified(), 1);
    EXPECT_EQ(inner->modified(), 1);
    EXPECT_EQ(static_cast<GAttribute*>(outer->findById(4))->modified(), 0);
}

TEST(AttributeComposite, FindEqualAsksEachChildAndSelectionsAreAttributeComposites) {
    std::unique_ptr<GAttributeComposite> outer(compositeOf(1, {2}));
    GAttributeComposite* inner = compositeOf(3, {4});
    outer->add(inner);
    TestAttribute model(4, 40);
    EXPECT_EQ(outer->findEqual(&model), inner->findById(4));
    EXPECT_EQ(outer->findEqual(inner), inner);

    std::unique_ptr<MPersistent> selection(outer->selectByClass(TestAttribute::kClassNumber));
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->isA(), GAttributeComposite::kClassNumber);
    EXPECT_EQ(selection->entries(), 2u);
}

TEST(AttributeComposite, RoundTripKeepsChildrenAndFlags) {
    std::unique_ptr<GAttributeComposite> composite(compositeOf(1, {2, 3}));
    static_cast<GAttribute*>(composite->findById(3))->setModified(0);
    auto restored = restoreFromBytes<GAttributeComposite>(storeToBytes(composite.get()));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->equalContents(composite.get()));
    EXPECT_EQ(static_cast<GAttribute*>(restored->findById(3))->modified(), 0);
    EXPECT_EQ(static_cast<GAttribute*>(restored->findById(2))->modified(), 1);
    EXPECT_EQ(restored->children().capacity(), 64u);
}

}  // namespace
