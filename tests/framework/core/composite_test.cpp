#include "framework/core/composite.h"

#include "framework/core/counted_ptr.h"
#include "framework/core/counted_ptr_vector.h"
#include "tests/framework/test_objects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Composite, CapacityGrowsBySixtyFourAndClearSetsSixtyFour) {
    MPersistentComposite composite;
    EXPECT_EQ(composite.children().capacity(), 10u);
    for (DWORD i = 0; i < 10; ++i)
        composite.add(new TestLeaf(i));
    EXPECT_EQ(composite.children().capacity(), 10u);
    composite.add(new TestLeaf(10));
    EXPECT_EQ(composite.children().capacity(), 74u);
    composite.clear();
    EXPECT_EQ(composite.entries(), 0u);
    EXPECT_EQ(composite.children().capacity(), 64u);
    MPersistentComposite copy(composite);
    EXPECT_EQ(copy.children().capacity(), 64u);
}

std::vector<DWORD> idsOf(const GCountedPtrVector& slots) {
    std::vector<DWORD> ids;
    for (const GCountedPtr& slot : slots)
        ids.push_back(slot->objectId());
    return ids;
}

// The first slot lives in the vector itself and the others beside it: every
// operation must keep order and references across that border.
TEST(Composite, SlotsKeepOrderAndReferencesWhereverTheyLive) {
    const int liveBefore = TestLeaf::sLive;
    for (const DWORD count : {1u, 2u, 11u}) {
        SCOPED_TRACE(count);
        GCountedPtrVector slots;
        std::vector<DWORD> expected;
        for (DWORD i = 1; i <= count; ++i) {
            slots.insert(new TestLeaf(i));
            expected.push_back(i);
        }
        slots.insertAt(0, new TestLeaf(100));
        expected.insert(expected.begin(), 100);
        EXPECT_EQ(idsOf(slots), expected);
        EXPECT_EQ(slots.removeAt(1)->objectId(), 1u);
        expected.erase(expected.begin() + 1);
        EXPECT_EQ(idsOf(slots), expected);
        EXPECT_THROW(slots[slots.entries()], RWBoundsErr);

        GCountedPtrVector copy(slots);
        EXPECT_EQ(copy[0]->referenceCount(), 1) << "the copy holds a reference of its own";
        GCountedPtrVector moved(std::move(copy));
        EXPECT_EQ(copy.entries(), 0u);
        EXPECT_EQ(idsOf(moved), expected);
        GCountedPtrVector assigned;
        assigned.insert(new TestLeaf(200));
        assigned = moved;
        EXPECT_EQ(idsOf(assigned), expected);
        moved = std::move(assigned);
        EXPECT_EQ(idsOf(moved), expected);
        EXPECT_EQ(moved[0]->referenceCount(), 1);
        slots.clear();
        EXPECT_EQ(moved[0]->referenceCount(), 0);
        slots.insert(new TestLeaf(300));
        EXPECT_EQ(idsOf(slots), std::vector<DWORD>{300});
    }
    EXPECT_EQ(TestLeaf::sLive, liveBefore) << "every child is released once";
}

TEST(Composite, SearchIsDepthFirstAndNeverAnswersTheCompositeItself) {
    MPersistentComposite root(5);
    auto* first = new MPersistentComposite(1);
    auto* grandchild = new TestLeaf(7, 1);
    first->add(grandchild);
    auto* second = new TestLeaf(7, 2);
    root.add(first);
    root.add(second);

    EXPECT_EQ(root.findById(7), grandchild);
    EXPECT_EQ(root.findById(5), nullptr);
    EXPECT_EQ(root.findByClass(TestLeaf::kClassNumber), grandchild);
    EXPECT_EQ(root.findByKind(MPersistentComposite::kClassNumber), first);
    TestLeaf model(7, 2);
    EXPECT_EQ(root.findEqual(&model), second);
    EXPECT_EQ(root.treeSize(), 4u);
    EXPECT_EQ(root.entries(), 2u);

    std::unique_ptr<MPersistent> both(root.selectById(7));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->entries(), 2u);
    EXPECT_EQ(root.selectById(99), nullptr);
    EXPECT_EQ(root.selectByClass(MPersistentComposite::kClassNumber), nullptr);
}

TEST(Composite, RemoveHandsOverTheObjectOrACopyWhenItIsSharedElsewhere) {
    MPersistentComposite a, b;
    auto* shared = new TestLeaf(1, 10);
    auto* single = new TestLeaf(2, 20);
    a.add(shared);
    b.add(shared);
    a.add(single);

    std::unique_ptr<MPersistent> removedShared(a.removeById(1));
    EXPECT_NE(removedShared.get(), shared);
    EXPECT_TRUE(removedShared->equalContents(shared));
    EXPECT_EQ(b.findById(1), shared);
    EXPECT_EQ(shared->referenceCount(), 0);

    std::unique_ptr<MPersistent> removedSingle(a.remove(single));
    EXPECT_EQ(removedSingle.get(), single);
    EXPECT_EQ(single->referenceCount(), -1);
    EXPECT_EQ(a.entries(), 0u);
    EXPECT_EQ(a.removeById(1), nullptr);
}

TEST(Composite, RemoveReachesIntoChildren) {
    MPersistentComposite root;
    auto* inner = new MPersistentComposite(1);
    inner->add(new TestLeaf(2));
    root.add(inner);
    std::unique_ptr<MPersistent> removed(root.removeByClass(TestLeaf::kClassNumber));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(inner->entries(), 0u);
}

TEST(Composite, ReplacePutsADeepCopyInTheSlot) {
    MPersistentComposite root;
    root.add(new TestLeaf(1, 10));
    TestLeaf replacement(1, 99);
    EXPECT_EQ(root.replaceById(1, &replacement), 1);
    replacement.fValue = 5;
    auto* placed = static_cast<TestLeaf*>(root.findById(1));
    EXPECT_NE(placed, &replacement);
    EXPECT_EQ(placed->fValue, 99u);
    EXPECT_EQ(root.replaceById(2, &replacement), 0);
    EXPECT_EQ(root.replaceByKind(MPersistent::kClassNumber, &replacement), 1);
    EXPECT_EQ(static_cast<TestLeaf*>(root.findById(1))->fValue, 5u);
}

TEST(Composite, ANullReplacementReplacesNothing) {
    MPersistentComposite root;
    auto* inner = new MPersistentComposite(2);
    inner->add(new TestLeaf(3, 30));
    root.add(new TestLeaf(1, 10));
    root.add(inner);
    EXPECT_EQ(root.replaceById(1, nullptr), 0);
    EXPECT_EQ(root.replaceByClass(TestLeaf::kClassNumber, nullptr), 0);
    EXPECT_EQ(root.replace(inner, nullptr), 0);
    EXPECT_EQ(root.replaceByKind(MPersistent::kClassNumber, nullptr), 0);
    EXPECT_EQ(root.treeSize(), 4u);
    EXPECT_EQ(root.findById(3), inner->children()[0].get());
    EXPECT_EQ(root.findByClass(MPersistentComposite::kClassNumber), inner);
}

TEST(Composite, ACompositeNeverComesToHoldItself) {
    const int live = TestLeaf::sLive;
    {
        const GCountedRef held(new MPersistentComposite(1));
        MPersistent& root = *held.get();
        auto* inner = new MPersistentComposite(2);
        inner->add(new TestLeaf(3));
        root.add(inner);
        root.add(&root);
        root.prepend(&root);
        inner->add(&root);
        inner->prepend(root.copy());  // shares inner: would hold inner again
        EXPECT_EQ(root.treeSize(), 3u);
        EXPECT_EQ(root.referenceCount(), 0);
        EXPECT_EQ(inner->referenceCount(), 0);
    }
    EXPECT_EQ(TestLeaf::sLive, live);
}

TEST(Composite, AddingTheSameObjectTwiceFillsTwoSlots) {
    MPersistentComposite composite;
    auto* leaf = new TestLeaf(1);
    composite.add(leaf);
    composite.add(leaf);
    composite.add(nullptr);
    EXPECT_EQ(composite.entries(), 2u);
    EXPECT_EQ(leaf->referenceCount(), 1);
    std::unique_ptr<MPersistent> copy(composite.remove(leaf));
    EXPECT_NE(copy.get(), leaf);
    EXPECT_EQ(composite.entries(), 1u);
    EXPECT_EQ(composite.children()[0].get(), leaf);
}

TEST(Composite, PrependPutsTheChildFirst) {
    MPersistentComposite composite;
    composite.add(new TestLeaf(2));
    composite.prepend(new TestLeaf(1));
    EXPECT_EQ(composite.children()[0]->objectId(), 1u);
    EXPECT_THROW(composite.children()[2], RWBoundsErr);
}

TEST(Composite, EqualityFollowsChildOrder) {
    MPersistentComposite a, b;
    a.add(new TestLeaf(1));
    a.add(new TestLeaf(2));
    b.add(new TestLeaf(2));
    b.add(new TestLeaf(1));
    EXPECT_TRUE(a.differs(&b));
    std::unique_ptr<MPersistent> removed(b.removeById(2));
    b.add(removed.release());
    EXPECT_TRUE(a.equalContents(&b));
    EXPECT_TRUE(a.isEqual(&b));
}

TEST(Composite, CopySharesChildrenAndDeepCopyCopiesThem) {
    std::unique_ptr<MPersistentComposite> tree(sampleTree());
    std::unique_ptr<MPersistent> shallow(tree->copy());
    std::unique_ptr<MPersistent> deep(tree->deepCopy());
    EXPECT_EQ(shallow->findById(20), tree->findById(20));
    EXPECT_NE(deep->findById(20), tree->findById(20));
    EXPECT_TRUE(deep->equalContents(tree.get()));
    EXPECT_EQ(shallow->stamp(), tree->stamp());
}

TEST(Composite, AssignmentTakesADifferingSourceAndIgnoresAnEqualOne) {
    MPersistentComposite target(1), equal(1), other(2);
    other.add(new TestLeaf(3));
    const DWORD stampBefore = target.stamp();
    target = equal;
    EXPECT_EQ(target.stamp(), stampBefore);
    target = other;
    EXPECT_EQ(target.objectId(), 2u);
    EXPECT_EQ(target.stamp(), other.stamp());
    EXPECT_EQ(target.children()[0].get(), other.children()[0].get());
}

TEST(Composite, CollectGathersOnlyLeaves) {
    std::unique_ptr<MPersistentComposite> tree(sampleTree());
    MPersistentComposite into;
    tree->collectByClass(MPersistentComposite::kClassNumber, &into);
    EXPECT_EQ(into.entries(), 0u);
    tree->collectByKind(MPersistent::kClassNumber, &into);
    EXPECT_EQ(into.entries(), 4u);  // the shared leaf is met twice
}

TEST(Composite, IteratorWalksReplacesAndStartsOver) {
    MPersistentComposite composite;
    auto it = composite.createIterator();
    it->replaceCurrent(new TestLeaf(1));  // an empty composite takes it as a child
    composite.add(new TestLeaf(2));
    ASSERT_TRUE(it->advance());
    EXPECT_EQ(it->current()->objectId(), 1u);
    it->replaceCurrent(new TestLeaf(9));
    ASSERT_TRUE(it->advance());
    EXPECT_EQ(it->current()->objectId(), 2u);
    EXPECT_FALSE(it->advance());
    ASSERT_TRUE(it->advance());
    EXPECT_EQ(it->current()->objectId(), 9u);
    it->reset();
    ASSERT_TRUE(it->advance());
    EXPECT_EQ(it->current()->objectId(), 9u);
}

TEST(Composite, ApplyAndDetectVisitDirectChildrenInOrder) {
    std::unique_ptr<MPersistentComposite> tree(sampleTree());
    std::vector<DWORD> ids;
    tree->apply([&](const GCountedPtr& slot) { ids.push_back(slot->objectId()); });
    EXPECT_EQ(ids, (std::vector<DWORD>{10, 2, 30}));
    EXPECT_EQ(tree->detect([](const MPersistent* c) { return c->objectId() > 20; })->objectId(), 30u);
    EXPECT_EQ(tree->detect([](const MPersistent*) { return false; }), nullptr);
}

}  // namespace
