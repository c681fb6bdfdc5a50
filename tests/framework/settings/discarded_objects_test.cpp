// Objects a restore reads but does not keep (a display-string attribute's
// name, an enumeration's stray current choice) can be named again later in
// the same stream, or taken by a later holder that a failed restore frees.
// Each must stay alive exactly as long as somebody needs it and be freed
// once. Streams are written field by field; objects are numbered as read.
#include "framework/core/composite.h"
#include "framework/settings/display_string.h"
#include "framework/settings/enum_attribute.h"
#include "framework/settings/value_attribute.h"
#include "tests/framework/test_objects.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

namespace {

using namespace stored;

/// A composite's head, version and child count.
std::vector<std::uint8_t> compositeHead(DWORD objectId, DWORD children) {
    return objectHead(MPersistentComposite::kClassNumber, objectId) + bytesOf(DWORD{1}, children);
}

/// A display-string attribute whose name is `name` (an object or a reference).
std::vector<std::uint8_t> displayAttribute(DWORD objectId, const std::vector<std::uint8_t>& name) {
    return attributeHead(GDisplayStringAttribute::kClassNumber, objectId) + bytesOf(DWORD{1}) + name;
}

/// An enumeration with one 16-bit choice (id 30) whose stored current choice
/// is `current` (an object or a reference).
std::vector<std::uint8_t> enumeration(DWORD objectId, const std::vector<std::uint8_t>& current) {
    const auto choice = attributeHead(GValueAttribute::kClassNumber, 30) + bytesOf(DWORD{1}, SHORT{4});
    return attributeHead(GEnumAttribute::kClassNumber, objectId) + bytesOf(DWORD{1}, DWORD{1}) + choice +
           bytesOf(DWORD{1}) + current + bytesOf(WORD{GValueAttribute::kClassNumber});
}

std::vector<std::uint8_t> strayLeaf(DWORD value) {
    return objectHead(TestLeaf::kClassNumber, 9) + bytesOf(DWORD{1}, value);
}

TEST(DiscardedObjects, TwoDisplayStringAttributesMayNameOneName) {
    // O(752,1) 1 2 | A(787,10) 1 <name "x", object 2> | A(787,11) 1 R(2)
    const auto image = compositeHead(1, 2) + displayAttribute(10, displayNameBytes("x")) +
                       displayAttribute(11, bytesOf(kRef, DWORD{2}));
    auto restored = restoreFromBytes<MPersistentComposite>(image);
    ASSERT_NE(restored, nullptr);
    for (DWORD id : {10u, 11u}) {
        auto* attribute = static_cast<GDisplayStringAttribute*>(restored->findById(id));
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->displayString().text(), "x");
    }
}

TEST(DiscardedObjects, TwoEnumerationsMayNameOneStrayCurrentChoice) {
    // Objects: composite 0, first enumeration 1, its choice 2, the stray
    // current choice 3, second enumeration 4, its choice 5.
    const int liveBefore = TestLeaf::sLive;
    const auto image =
        compositeHead(1, 2) + enumeration(20, strayLeaf(7)) + enumeration(21, bytesOf(kRef, DWORD{3}));
    {
        auto restored = restoreFromBytes<MPersistentComposite>(image);
        ASSERT_NE(restored, nullptr);
        for (DWORD id : {20u, 21u}) {
            auto* restoredEnum = static_cast<GEnumAttribute*>(restored->findById(id));
            EXPECT_EQ(restoredEnum->current(), restoredEnum->children()[0].get());
        }
    }
    EXPECT_EQ(TestLeaf::sLive, liveBefore);
}

TEST(DiscardedObjects, ADiscardedObjectTakenByALaterHolderOutlivesAFailedRestore) {
    // Objects: composite 0, enumeration 1, its choice 2, the stray current
    // choice 3, then a composite 4 that takes object 3 as its child, then a
    // corrupt tag that fails the whole restore.
    const int liveBefore = TestLeaf::sLive;
    const auto holder = compositeHead(3, 1) + bytesOf(kRef, DWORD{3});
    const auto image = compositeHead(1, 3) + enumeration(20, strayLeaf(7)) + holder + bytesOf(std::uint8_t{9});
    EXPECT_EQ(restoreFromBytes<MPersistentComposite>(image), nullptr);
    EXPECT_EQ(TestLeaf::sLive, liveBefore);

    // The same holder in a stream that ends well keeps the object.
    const auto good = compositeHead(1, 2) + enumeration(20, strayLeaf(7)) + holder;
    auto restored = restoreFromBytes<MPersistentComposite>(good);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(TestLeaf::sLive, liveBefore + 1);
    auto* taken = static_cast<TestLeaf*>(restored->findById(9));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->fValue, 7u);
    EXPECT_EQ(taken->referenceCount(), 0);  // its holder alone
}

}  // namespace
