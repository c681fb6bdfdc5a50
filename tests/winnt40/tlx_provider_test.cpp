/*
 * Checks the persistent side of the provider and its descriptors: a stored object comes back
 * equal, the size it announces is the size it writes, and truncated images restore to null.
 * Objects are stored and restored through their MPersistent base, so the type has to come out of
 * the image itself. The round trip is judged by equalContents, so separate tests pin down what
 * that method compares.
 */
#include "winnt40/tlx_provider.h"

#include "tests/support/stored_bytes.h"
#include "winnt40/pml_descriptor.h"

#include <gtest/gtest.h>

namespace {

GTLXProvider sampleProvider() {
    GTLXProvider provider;
    provider.descriptors().add(new GPMLDescriptor(u"Duplex", 7, "on"));
    provider.descriptors().add(new GPMLDescriptor(u"Trays", 8, ""));
    provider.secondList().add(new GPMLDescriptor(u"Other", 9, "x"));
    return provider;
}

TEST(AgentClasses, StoreAndRestoreEqualWithTheSizeTheyWrite) {
    const GTLXProvider provider = sampleProvider();
    const GPMLDescriptor descriptor(u"Name", 0x12345678, "value");
    for (const MPersistent* object : {static_cast<const MPersistent*>(&provider),
                                      static_cast<const MPersistent*>(&descriptor)}) {
        SCOPED_TRACE(object->isA());
        const auto bytes = storeToBytes(object);
        const auto restored = restoreFromBytes<MPersistent>(bytes);
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(restored->equalContents(object));
        EXPECT_EQ(restored->isA(), object->isA());
        // The announced size covers the guts alone, so it is compared with a separate saveGuts run
        // and not with the full stored image.
        RWMemoryBuffer guts;
        {
            RWbostream out(guts);
            object->saveGuts(out);
        }
        EXPECT_EQ(object->binaryStoreSize(), guts.bytes().size());
    }
}

TEST(AgentClasses, DescriptorStoresItsFieldsAfterTheAttribute) {
    const GPMLDescriptor descriptor(u"Ab", 5, "xyz");
    EXPECT_EQ(descriptor.binaryStoreSize(), GPMLDescriptor().binaryStoreSize() + 2 * 2 + 3);
    const auto bytes = storeToBytes(&descriptor);
    // Little-endian DWORDs: the length 2 precedes the two UTF-16 units, then comes the id 5, then
    // the length 3 precedes the value's bytes.
    const std::vector<BYTE> fields = {1, 0, 0, 0, 2, 0, 0, 0, 'A', 0, 'b', 0, 5, 0, 0, 0, 3, 0, 0, 0, 'x', 'y', 'z'};
    ASSERT_GE(bytes.size(), fields.size());
    EXPECT_TRUE(std::equal(fields.begin(), fields.end(), bytes.end() - static_cast<long>(fields.size())));
}

TEST(AgentClasses, DescriptorsAreEqualByName) {
    // Id and value both differ from the compared descriptor, so only the name can make the two
    // equal.
    const GPMLDescriptor same(u"A", 2, "y");
    const GPMLDescriptor other(u"B", 1, "x");
    EXPECT_TRUE(GPMLDescriptor(u"A", 1, "x").equalContents(&same));
    EXPECT_FALSE(GPMLDescriptor(u"A", 1, "x").equalContents(&other));
}

TEST(AgentClasses, ProvidersDifferByTheirLists) {
    GTLXProvider other = sampleProvider();
    EXPECT_TRUE(other.equalContents(&other));
    other.secondList().add(new GPMLDescriptor(u"More", 1, "m"));
    const GTLXProvider provider = sampleProvider();
    EXPECT_FALSE(provider.equalContents(&other));
}

TEST(AgentClasses, TruncatedImagesFailCleanly) {
    const GTLXProvider provider = sampleProvider();
    const auto image = storeToBytes(&provider);
    // Takes each proper prefix, from no bytes at all up to one byte short.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<MPersistent>(std::span(image).first(cut)), nullptr);
    }
}

}  // namespace
