/*
 * Exercises the settings tree: finding an id through nested containers, what add does with equal
 * or already held children, and the stored byte form of a whole tree. Children are created with
 * new and handed to a container, which owns them from then on; the raw pointers kept by the tests
 * serve only to compare identity or counts afterwards. The storage tests turn a tree into bytes
 * and then read it back whole, measure it, or read it back cut short.
 */
#include "framework/settings/configuration.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/enum_attribute.h"
#include "tests/framework/test_objects.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

namespace {

// The search goes depth first: both attributes carry id 249, and the one nested in composite 1 is
// met before the sibling added after it.
TEST(Configuration, FindsAnIdInsideTheFirstChildBeforeASibling) {
    GConfiguration configuration;
    auto* composite = new GAttributeComposite(1);
    auto* inner = new TestAttribute(249, 1);
    composite->add(inner);
    configuration.add(composite);
    configuration.add(new TestAttribute(249, 2));
    EXPECT_EQ(configuration.findById(249), inner);
}

TEST(Configuration, DropsAnEqualDuplicateButKeepsEqualConfigurations) {
    GConfiguration configuration;
    // Taken before the adds, so that live + 1 below proves add deleted the second, equal leaf
    // instead of leaking it.
    const int live = TestLeaf::sLive;
    configuration.add(new TestLeaf(247, 1));
    configuration.add(new TestLeaf(247, 1));
    EXPECT_EQ(configuration.entries(), 1u);
    EXPECT_EQ(TestLeaf::sLive, live + 1);
    configuration.add(new TestLeaf(247, 2));
    EXPECT_EQ(configuration.entries(), 2u);

    auto* child = configuration.children()[0].get();
    configuration.add(child);  // already a child: left alone
    EXPECT_EQ(configuration.entries(), 2u);
    // A count of 0 means exactly one holder. Had the repeated add counted the child again, it
    // would outlive its container.
    EXPECT_EQ(child->referenceCount(), 0);

    // Both have id 5 and no children, yet both are kept, so the count goes from 2 to 4.
    configuration.add(new GConfiguration(5));
    configuration.add(new GConfiguration(5));
    EXPECT_EQ(configuration.entries(), 4u);
}

TEST(Configuration, ASettingsTreeRoundTripsThroughTheKit) {
    GConfiguration root(353);
    auto* nested = new GConfiguration(1);
    auto* enumeration = new GEnumAttribute(2);
    enumeration->add(new TestAttribute(20, 1));
    enumeration->add(new TestAttribute(21, 2));
    // Moves the current choice from 20 to 21, so that a restore which merely picked the first
    // choice would fail the last check.
    enumeration->selectNext();
    nested->add(enumeration);
    auto* composite = new GAttributeComposite(3);
    composite->add(new TestAttribute(30, 3));
    nested->add(composite);
    root.add(nested);
    root.add(new TestAttribute(4, 4));

    auto restored = restoreFromBytes<GConfiguration>(storeToBytes(&root));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->equalContents(&root));
    EXPECT_TRUE(root.isEqual(restored.get()));
    auto* restoredEnum = static_cast<GEnumAttribute*>(restored->findById(2));
    EXPECT_EQ(restoredEnum->current(), restoredEnum->findById(21));
}

TEST(Configuration, StoredSizesMatchTheBytesWritten) {
    GConfiguration configuration(1);
    configuration.add(new TestAttribute(2));
    GAttributeComposite composite(3);
    composite.add(new TestAttribute(4));
    // One enumeration with a current choice and one without, since the stored form differs in
    // length between the two.
    GEnumAttribute withCurrent(5), withoutCurrent(6);
    withCurrent.add(new TestAttribute(7));
    TestAttribute attribute(8);
    const MPersistent* objects[] = {&configuration, &composite, &withCurrent, &withoutCurrent, &attribute};
    for (const MPersistent* object : objects) {
        SCOPED_TRACE(object->isA());
        RWMemoryBuffer buffer;
        RWbostream out(buffer);
        // saveGuts writes only the body, without the tag and class number that precede a stored
        // object, so binaryStoreSize is held to the body alone.
        object->saveGuts(out);
        EXPECT_EQ(object->binaryStoreSize(), buffer.bytes().size());
    }
}

TEST(Configuration, EveryTruncationOfATreeFailsCleanly) {
    GConfiguration root(1);
    auto* enumeration = new GEnumAttribute(2);
    enumeration->add(new TestAttribute(3));
    root.add(enumeration);
    auto* composite = new GAttributeComposite(4);
    composite->add(new TestAttribute(5));
    root.add(composite);
    const auto image = storeToBytes(&root);
    // Tries each proper prefix, from no bytes at all to one byte short of the full image.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<GConfiguration>(std::span(image).first(cut)), nullptr);
    }
}

}  // namespace
