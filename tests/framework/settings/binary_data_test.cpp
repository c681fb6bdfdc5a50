#include "framework/settings/binary_data.h"

#include "tests/framework/test_objects.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

BYTE* ownedBytes(const char* text) {
    const size_t length = std::strlen(text);
    BYTE* bytes = new BYTE[length];
    std::memcpy(bytes, text, length);
    return bytes;
}

TEST(BinaryData, CopyOwnsItsOwnBytesWithIdZeroAndANewStamp) {
    BYTE borrowed[] = {1, 2, 3};
    GBinaryData blob(borrowed, sizeof borrowed, 0, 9);
    std::unique_ptr<GBinaryData> copy(blob.copy());
    EXPECT_NE(copy->data(), blob.data());
    EXPECT_EQ(copy->length(), 3u);
    EXPECT_EQ(copy->ownsData(), 1);
    EXPECT_EQ(copy->objectId(), 0u);
    EXPECT_NE(copy->stamp(), blob.stamp());
    copy->setObjectId(9);
    EXPECT_TRUE(copy->equalContents(&blob));
}

TEST(BinaryData, ReleaseHandsTheBytesToTheCaller) {
    BYTE* bytes = ownedBytes("abc");
    {
        GBinaryData blob(bytes, 3, 1, 1);
        EXPECT_EQ(blob.release(), bytes);
        EXPECT_EQ(blob.data(), nullptr);
        EXPECT_EQ(blob.length(), 0u);
        EXPECT_EQ(blob.ownsData(), 0);
    }
    EXPECT_EQ(bytes[2], 'c');  // still ours: the blob did not free them
    delete[] bytes;
}

TEST(BinaryData, SetDataFreesOwnedBytesButNotTheOnesOfferedAgain) {
    GBinaryData blob(ownedBytes("first"), 5, 1, 1);
    blob.setData(ownedBytes("second"), 6, 1);
    EXPECT_EQ(blob.length(), 6u);
    BYTE* held = const_cast<BYTE*>(blob.data());
    blob.setData(held, 3, 1);
    EXPECT_EQ(blob.data()[2], 'c');
    blob.reset();
    EXPECT_EQ(blob.data(), nullptr);
    EXPECT_EQ(blob.length(), 0u);
}

TEST(BinaryData, NullDataHoldsNoLength) {
    GBinaryData blob(nullptr, 10, 1, 1);
    EXPECT_EQ(blob.length(), 0u);
    auto restored = restoreFromBytes<GBinaryData>(storeToBytes(&blob));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->length(), 0u);
}

TEST(BinaryData, RestoredBytesAreOwnedWhateverTheStoredFlag) {
    BYTE borrowed[] = {7, 8};
    GBinaryData blob(borrowed, sizeof borrowed, 0, 3);
    auto restored = restoreFromBytes<GBinaryData>(storeToBytes(&blob));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->ownsData(), 1);
    EXPECT_TRUE(restored->equalContents(&blob));
}

TEST(BinaryData, EqualityComparesLengthAndBytes) {
    BYTE a[] = {1, 2, 3}, b[] = {1, 2, 3}, c[] = {1, 2, 4};
    GBinaryData blob(a, 3, 0, 1);
    const GBinaryData sameBytes(b, 3, 0, 1), samePointer(a, 3, 0, 1), otherBytes(c, 3, 0, 1),
        shorter(a, 2, 0, 1), otherId(a, 3, 0, 2);
    EXPECT_TRUE(blob.equalContents(&sameBytes));
    EXPECT_TRUE(blob.equalContents(&samePointer));
    EXPECT_FALSE(blob.equalContents(&otherBytes));
    EXPECT_FALSE(blob.equalContents(&shorter));
    EXPECT_FALSE(blob.equalContents(&otherId));
}

}  // namespace
