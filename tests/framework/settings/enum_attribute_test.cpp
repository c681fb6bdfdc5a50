/*
 * Exercises an enumeration attribute, a container whose choices share one class and of which one
 * is current. The current choice is a pointer to a held child, so many checks compare it with an
 * entry of children() and not just by value. Adding, removing, replacing, stepping, copying and
 * clearing all have to keep that pointer in step with the children. The restore tests save, patch,
 * cut or hand-build a byte stream, and rely on objects being numbered in the order they appear in
 * it.
 */
#include "framework/settings/enum_attribute.h"

#include "framework/settings/configuration.h"
#include "tests/framework/test_objects.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

namespace {

// Each choice gets its id as its value too, and the first id listed ends up current, because the
// first accepted add selects its object.
std::unique_ptr<GEnumAttribute> enumOf(std::initializer_list<DWORD> ids) {
    auto enumeration = std::make_unique<GEnumAttribute>(100);
    for (DWORD id : ids)
        enumeration->add(new TestAttribute(id, id));
    return enumeration;
}

TEST(EnumAttribute, TheFirstChoiceBecomesCurrentAndFixesTheClass) {
    GEnumAttribute enumeration(1);
    auto* first = new TestAttribute(10);
    enumeration.add(first);
    EXPECT_EQ(enumeration.current(), first);
    EXPECT_EQ(enumeration.choiceClass(), TestAttribute::kClassNumber);

    // The four adds below are each refused for a different reason. The test keeps no pointer to
    // the refused leaf, so add has to delete it, which the live count confirms.
    const int live = TestLeaf::sLive;
    enumeration.add(new TestLeaf(11));               // not an attribute
    enumeration.add(new GEnumAttribute(12));         // another class
    enumeration.add(new TestAttribute(10));          // equal to a choice
    enumeration.add(first);                          // already a choice
    EXPECT_EQ(enumeration.entries(), 1u);
    EXPECT_EQ(TestLeaf::sLive, live);
    // Adding a held choice again must neither count it twice nor delete it; 0 is the count of an
    // object with a single holder.
    EXPECT_EQ(first->referenceCount(), 0);
}

TEST(EnumAttribute, ARefusedObjectDoesNotFixTheClass) {
    GEnumAttribute enumeration(1);
    enumeration.add(new TestLeaf(1));
    // Zero means that no class has been fixed yet, which is why the attribute added next is still
    // accepted.
    EXPECT_EQ(enumeration.choiceClass(), 0);
    enumeration.add(new TestAttribute(2));
    EXPECT_EQ(enumeration.entries(), 1u);
}

TEST(EnumAttribute, RemovingTheCurrentChoiceMovesToTheFirstRemaining) {
    auto enumeration = enumOf({1, 2, 3});
    enumeration->selectNext();
    // The remove methods hand the child back to the caller, so each result goes into a unique_ptr
    // that deletes it.
    std::unique_ptr<MPersistent> removed(enumeration->removeById(2));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(enumeration->current()->objectId(), 1u);
    // Takes out the first choice of that class, which is 1, the current one; with 2 already gone,
    // only 3 is left to become current.
    removed.reset(enumeration->removeByClass(TestAttribute::kClassNumber));
    EXPECT_EQ(enumeration->current()->objectId(), 3u);
    removed.reset(enumeration->remove(enumeration->current()));
    EXPECT_EQ(enumeration->current(), nullptr);
    // An emptied enumeration still remembers its class, so it does not start accepting another
    // one.
    EXPECT_EQ(enumeration->choiceClass(), TestAttribute::kClassNumber);
}

TEST(EnumAttribute, StepsStopAtEitherEnd) {
    auto enumeration = enumOf({1, 2, 3});
    enumeration->selectPrevious();
    EXPECT_EQ(enumeration->current()->objectId(), 1u);
    enumeration->selectNext();
    enumeration->selectNext();
    // One step more than there are choices: from 1 the steps reach 2, then 3, and the last one
    // stays at 3 instead of wrapping round.
    enumeration->selectNext();
    EXPECT_EQ(enumeration->current()->objectId(), 3u);
    // The model is only compared with the choices and never added, so it can live on the stack;
    // selectEqual returns the held choice that equals it.
    TestAttribute model(2, 2);
    EXPECT_EQ(enumeration->selectEqual(&model)->objectId(), 2u);
    EXPECT_EQ(enumeration->current()->objectId(), 2u);
    TestAttribute absent(9, 9);
    // Without a match the answer is null and the selection stays where it was, at 2.
    EXPECT_EQ(enumeration->selectEqual(&absent), nullptr);
    EXPECT_EQ(enumeration->current()->objectId(), 2u);
}

TEST(EnumAttribute, ReplacingTheCurrentChoiceFollowsTheReplacement) {
    auto enumeration = enumOf({1, 2});
    // Has the same id as the choice it replaces but value 50 instead of 1, so the value shows
    // which object is current. It lives on the stack, so the test looks at the held child and not
    // at this address.
    TestAttribute replacement(1, 50);
    EXPECT_EQ(enumeration->replaceById(1, &replacement), 1);
    ASSERT_NE(enumeration->current(), nullptr);
    EXPECT_EQ(enumeration->current(), enumeration->children()[0].get());
    EXPECT_EQ(static_cast<TestAttribute*>(enumeration->current())->fValue, 50u);

    auto it = enumeration->createIterator();
    // The iterator has to be advanced once before it stands on a child; this puts it on the first,
    // which is the current choice.
    ASSERT_TRUE(it->advance());
    auto* viaIterator = new TestAttribute(1, 60);
    it->replaceCurrent(viaIterator);
    // Here the very object passed in becomes the child, so current must be that address.
    EXPECT_EQ(enumeration->current(), viaIterator);
}

TEST(EnumAttribute, ClearKeepsTheChoiceClass) {
    auto enumeration = enumOf({1});
    enumeration->clear();
    EXPECT_EQ(enumeration->current(), nullptr);
    EXPECT_EQ(enumeration->choiceClass(), TestAttribute::kClassNumber);
}

TEST(EnumAttribute, DispatchCallsTheEnumerationHandlerAndClearsTheFlag) {
    auto enumeration = enumOf({1});
    RecordingHandlers handlers;
    // Makes the handlers answer 7 for id 100, the enumeration itself. That fSeen holds 100 alone
    // shows that the choice inside is not dispatched as well.
    handlers.fStatusById[100] = 7;
    EXPECT_EQ(enumeration->dispatchTo(&handlers), 7);
    EXPECT_EQ(handlers.fSeen, (std::vector<DWORD>{100}));
    EXPECT_EQ(enumeration->modified(), 0);
}

TEST(EnumAttribute, EqualityCountsTheCurrentChoice) {
    auto a = enumOf({1, 2});
    auto b = enumOf({1, 2});
    EXPECT_TRUE(a->equalContents(b.get()));
    // The choices are still equal in both; only the current one differs, 1 in a and 2 in b.
    b->selectNext();
    EXPECT_FALSE(a->equalContents(b.get()));
    std::unique_ptr<GEnumAttribute> copy(a->copy());
    // The same address in both shows that copy() shares the choices with the original, whereas
    // deepCopy() makes new ones.
    EXPECT_EQ(copy->current(), a->current());
}

TEST(EnumAttribute, RestoredCurrentIsTheVeryRestoredChild) {
    auto enumeration = enumOf({1, 2});
    enumeration->selectNext();
    auto restored = restoreFromBytes<GEnumAttribute>(storeToBytes(enumeration.get()));
    ASSERT_NE(restored, nullptr);
    // Index 1 is choice 2, selected before storing. Identity matters: an equal object outside the
    // children would be left behind by later removals and replacements.
    EXPECT_EQ(restored->current(), restored->children()[1].get());
    EXPECT_TRUE(restored->equalContents(enumeration.get()));
}

TEST(EnumAttribute, ACurrentStoredApartFromTheChoicesStandsForTheEqualChoice) {
    auto enumeration = enumOf({1, 2});
    enumeration->selectNext();
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    enumeration->saveGuts(out);  // children stored one by one: the current one is stored again
    RWMemoryReader source(buffer.bytes());
    RWbistream in(source);
    GEnumAttribute restored;
    restored.restoreGuts(in);
    ASSERT_TRUE(in.good());
    // The stream held choice 2 twice, as a child and as the current choice. The restore matches
    // the second by equality and points at the child, so no separate object stays current.
    EXPECT_EQ(restored.current(), restored.children()[1].get());
}

TEST(EnumAttribute, ACurrentThatIsNoChoiceFallsBackToTheFirstChoice) {
    // root = [A (5), enumeration (6) of B (7), C (8)]; the current choice is
    // made to name A, which the enumeration does not hold.
    GConfiguration root(1);
    root.add(new TestAttribute(5, 5));
    auto* enumeration = new GEnumAttribute(6);
    enumeration->add(new TestAttribute(7, 7));
    enumeration->add(new TestAttribute(8, 8));
    // Selects C, so that the stored reference carries number 4 and can be found in the bytes.
    enumeration->selectNext();
    root.add(enumeration);
    auto bytes = storeToBytes(&root);
    // Objects are numbered as written: root 0, A 1, enumeration 2, B 3, C 4;
    // the current choice is the reference to C.
    const std::uint8_t toC[] = {2, 4, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(toC), std::end(toC));
    ASSERT_NE(at, bytes.end());
    // A reference is a tag byte followed by the object number, low byte first, so at[1] is the low
    // byte of the number. Changing 4 to 1 makes the reference name A.
    at[1] = 1;

    auto restored = restoreFromBytes<GConfiguration>(bytes);
    ASSERT_NE(restored, nullptr);
    auto* restoredEnum = static_cast<GEnumAttribute*>(restored->findById(6));
    EXPECT_EQ(restoredEnum->current(), restoredEnum->children()[0].get());
    // A is held by the root alone. Rejecting it as current choice must leave no extra count, or A
    // would never be freed.
    EXPECT_EQ(restored->findById(5)->referenceCount(), 0);
}

TEST(EnumAttribute, WhatWasReadInsideADiscardedCurrentChoiceStaysReachable) {
    using namespace stored;
    // outer composite = [enumeration without choices whose stored current
    // choice is a composite holding attribute 8, a reference to attribute 8].
    // Objects are numbered as read: outer 0, enumeration 1, composite 2,
    // attribute 3.
    const auto attribute = attributeHead(TestAttribute::kClassNumber, 8) + bytesOf(DWORD{1}, DWORD{42});
    // The composite that gets discarded: its version, a child count of 1, and attribute 8 as that
    // child.
    const auto current = attributeHead(757, 7) + bytesOf(DWORD{1}, DWORD{1}) + attribute;
    // After the head come the version, a choice count of 0, a 1 announcing a stored current
    // choice, that choice, and a choice class of 0 because nothing was ever accepted.
    const auto enumeration =
        attributeHead(GEnumAttribute::kClassNumber, 6) + bytesOf(DWORD{1}, DWORD{0}, DWORD{1}) + current + bytesOf(WORD{0});
    // The second child is only a reference to object 3, which was read inside the discarded
    // composite. The restore therefore has to keep that attribute alive until the reference is
    // resolved.
    const auto outer = objectHead(MPersistentComposite::kClassNumber, 1) + bytesOf(DWORD{1}, DWORD{2}) + enumeration +
                       bytesOf(kRef, DWORD{3});

    auto restored = restoreFromBytes<MPersistentComposite>(outer);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(static_cast<GEnumAttribute*>(restored->findById(6))->current(), nullptr);
    auto* kept = static_cast<TestAttribute*>(restored->children()[1].get());
    EXPECT_EQ(kept->fValue, 42u);
    // By now the discarded composite has given up its hold, and the outer one is the only holder.
    EXPECT_EQ(kept->referenceCount(), 0);
}

TEST(EnumAttribute, ADeepCopyKeepsTheCurrentChoiceAndTheFlag) {
    auto enumeration = enumOf({1, 2, 3});
    enumeration->selectNext();
    // Both flag values are tried, since a copy that always set or always cleared the flag would
    // pass one round and fail the other.
    for (LONG flag : {0, 1}) {
        SCOPED_TRACE(flag);
        enumeration->setModified(flag);
        std::unique_ptr<GEnumAttribute> copy(static_cast<GEnumAttribute*>(enumeration->deepCopy()));
        ASSERT_NE(copy->current(), nullptr);
        EXPECT_EQ(copy->current(), copy->children()[1].get());
        // The copy must select its own child; a pointer into the original would dangle once the
        // original is gone.
        EXPECT_NE(copy->current(), enumeration->current());
        EXPECT_EQ(copy->modified(), flag);
        EXPECT_EQ(copy->choiceClass(), TestAttribute::kClassNumber);
        EXPECT_TRUE(copy->equalContents(enumeration.get()));
    }
    // So does the copy a counted pointer hands to a new holder.
    const GCountedPtr held(enumeration.release());
    // The original stays with held, which took it over from release(), while the copy belongs to
    // the caller.
    std::unique_ptr<GEnumAttribute> detached(static_cast<GEnumAttribute*>(held.detachedCopy()));
    EXPECT_EQ(detached->current(), detached->children()[1].get());
}

TEST(EnumAttribute, AFailedRestoreInPlaceLeavesNoCurrentChoiceBehind) {
    auto source = enumOf({7, 8});
    const auto image = storeToBytes(source.get());
    auto enumeration = enumOf({1, 2});
    // Selects choice 2, one of the objects the restore replaces, so a current pointer left
    // unchanged would point at a freed object.
    enumeration->selectNext();
    // Cut inside the second stored choice: the first has replaced the held
    // choices by then.
    RWMemoryReader bytes(std::span<const std::uint8_t>(image).first(image.size() - 20));
    RWbistream in(bytes);
    // restoreGuts expects the stream to stand just behind the tag and class number, so the test
    // reads those two off first.
    std::uint8_t tag = 0;
    RWClassID number = 0;
    in >> tag >> number;
    enumeration->restoreGuts(in);
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(enumeration->current(), nullptr);
    // Stepping has to cope with a null current choice while choice 7, read before the cut, is
    // already held.
    enumeration->selectNext();
    EXPECT_NE(enumeration->findById(7), nullptr);
    EXPECT_EQ(enumeration->findById(1), nullptr);
}

}  // namespace
