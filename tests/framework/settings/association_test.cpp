#include "framework/settings/association.h"

#include "framework/settings/persistable_long.h"
#include "tests/framework/test_objects.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

namespace {

MPersistentAssociation* association(DWORD key, DWORD value) {
    return new MPersistentAssociation(new GPersistableULong(key), new TestLeaf(value, value), 0);
}

TEST(AssociationList, InsertingAnEqualKeyReplacesTheOldAssociation) {
    const int live = TestLeaf::sLive;
    MAssociationList list(5);
    list.add(association(1, 10));
    list.add(association(2, 20));
    list.insert(association(1, 11));
    EXPECT_EQ(list.entries(), 2u);
    EXPECT_EQ(TestLeaf::sLive, live + 2);  // the first association went with its value
    const GPersistableULong key(1);
    ASSERT_NE(list.findValue(&key), nullptr);
    EXPECT_EQ(list.findValue(&key)->objectId(), 11u);
}

TEST(AssociationList, ReplacingASharedAssociationLeavesItToItsOtherHolder) {
    MAssociationList first, second;
    MPersistentAssociation* shared = association(1, 10);
    first.add(shared);
    second.add(shared);
    first.add(association(1, 11));
    EXPECT_EQ(second.entries(), 1u);
    EXPECT_EQ(shared->referenceCount(), 0);
    EXPECT_EQ(second.findAssociation(shared->key()), shared);
}

TEST(AssociationList, KeysCompareWithTheirObjectIds) {
    MAssociationList list;
    list.add(association(1, 10));
    GPersistableULong sameValueOtherId(1);
    sameValueOtherId.setObjectId(9);
    EXPECT_EQ(list.findValue(&sameValueOtherId), nullptr);
    EXPECT_EQ(list.findAssociation(&sameValueOtherId), nullptr);
    list.add(new MPersistentAssociation(sameValueOtherId.copy(), new TestLeaf(1), 0));
    EXPECT_EQ(list.entries(), 1u);  // the copy has id 0: an equal key again
}

TEST(AssociationList, AddIgnoresWhatIsNotAnAssociationAndWhatItHolds) {
    MAssociationList list;
    TestLeaf leaf(1);
    list.add(&leaf);
    list.add(nullptr);
    EXPECT_EQ(list.entries(), 0u);
    EXPECT_EQ(leaf.referenceCount(), -1);
    MPersistentAssociation* held = association(1, 10);
    list.add(held);
    list.insert(held);
    EXPECT_EQ(list.entries(), 1u);
    EXPECT_EQ(held->referenceCount(), 0);
}

TEST(AssociationList, RemovalsHandOverTheAssociation) {
    MAssociationList list;
    MPersistentAssociation* one = association(1, 10);
    list.add(one);
    list.add(association(2, 20));
    const GPersistableULong absent(3);
    EXPECT_EQ(list.removeKey(&absent), nullptr);
    std::unique_ptr<MPersistentAssociation> removed(list.removeLike(one));
    EXPECT_EQ(removed.get(), one);
    EXPECT_EQ(removed->referenceCount(), -1);
    const GPersistableULong two(2);
    std::unique_ptr<MPersistentAssociation> second(list.removeKey(&two));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(list.entries(), 0u);
}

TEST(Association, CopyHoldsCopiesOfKeyAndValueWithIdZero) {
    MPersistentAssociation original(new GPersistableULong(1), new TestLeaf(2, 20), 8);
    std::unique_ptr<MPersistentAssociation> copy(original.copy());
    EXPECT_NE(copy->key(), original.key());
    EXPECT_NE(copy->value(), original.value());
    EXPECT_TRUE(copy->value()->equalContents(original.value()));
    EXPECT_EQ(copy->objectId(), 0u);
    EXPECT_NE(copy->stamp(), original.stamp());

    MPersistentAssociation assigned(new GPersistableULong(5), new TestLeaf(5), 1);
    assigned = original;
    EXPECT_NE(assigned.value(), original.value());
    EXPECT_TRUE(assigned.equalContents(&original));
}

TEST(Association, AKeyHeldElsewhereOutlivesTheAssociation) {
    MPersistentComposite holder;
    auto* key = new TestLeaf(1);
    holder.add(key);
    {
        MPersistentAssociation association(key, key, 0);
        EXPECT_EQ(key->referenceCount(), 2);
    }
    EXPECT_EQ(key->referenceCount(), 0);
    EXPECT_EQ(holder.findById(1), key);
}

TEST(Association, AKeyThatIsAlsoTheValueIsStoredOnceAndRestoredShared) {
    auto* key = new TestLeaf(1, 10);
    const MPersistentAssociation association(key, key, 4);
    auto restored = restoreFromBytes<MPersistentAssociation>(storeToBytes(&association));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->key(), restored->value());
    EXPECT_TRUE(restored->equalContents(&association));
}

TEST(Association, EqualityComparesIdKeyAndValue) {
    MPersistentAssociation a(new GPersistableULong(1), new TestLeaf(2), 3);
    const MPersistentAssociation same(new GPersistableULong(1), new TestLeaf(2), 3);
    const MPersistentAssociation otherKey(new GPersistableULong(9), new TestLeaf(2), 3);
    const MPersistentAssociation otherValue(new GPersistableULong(1), new TestLeaf(9), 3);
    const MPersistentAssociation otherId(new GPersistableULong(1), new TestLeaf(2), 4);
    const MPersistentAssociation empty;
    EXPECT_TRUE(a.equalContents(&same));
    EXPECT_FALSE(a.equalContents(&otherKey));
    EXPECT_FALSE(a.equalContents(&otherValue));
    EXPECT_FALSE(a.equalContents(&otherId));
    EXPECT_FALSE(a.equalContents(&empty));
    EXPECT_FALSE(empty.equalContents(&a));
}

}  // namespace
