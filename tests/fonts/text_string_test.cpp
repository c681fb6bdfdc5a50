/*
 * Checks how a text string converts its codes between code types, when it borrows or owns them,
 * and what it compares and stores. Two helpers build strings of two-byte and one-byte codes, and
 * `codesOf` reads either kind back through `codeAt`, so that one kind of list serves for both. The
 * conversion tests run in a fixture that clears the shared converter, and the others do without
 * it.
 */
#include "fonts/text_string.h"

#include "fonts/char_code_allocator.h"
#include "fonts/code_types.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/stored_checks.h"
#include "tests/support/round_trip.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace stored;

/// Steps by one; a test stand-in for a writer's numbering.
class CountingAllocator : public GCharCodeAllocator {
protected:
    void advance() override { ++fNextCode; }
};

// The holder adopts the heap array, so nothing here deletes it.
GTextString wideTextOf(std::vector<WORD> codes, LONG type) {
    WORD* data = new WORD[codes.size()];
    std::copy(codes.begin(), codes.end(), data);
    GArrayHolder<WORD> holder;
    holder.adopt(data, static_cast<DWORD>(codes.size()));
    return GTextString(holder, static_cast<WORD>(codes.size()), type);
}

GTextString byteText(std::vector<BYTE> codes, LONG type) {
    BYTE* data = new BYTE[codes.size()];
    std::copy(codes.begin(), codes.end(), data);
    GArrayHolder<BYTE> holder;
    holder.adopt(data, static_cast<DWORD>(codes.size()));
    return GTextString(holder, static_cast<WORD>(codes.size()), type);
}

std::vector<WORD> codesOf(const GTextString& text) {
    std::vector<WORD> codes;
    for (DWORD i = 0; i < text.length(); ++i)
        codes.push_back(text.codeAt(i));
    return codes;
}

class TextConversion : public ::testing::Test {
protected:
    // Deleted before and after each test, so that no state of the shared converter passes from one
    // test to another.
    void SetUp() override { delete GUnicodeConverter::instance(); }
    void TearDown() override { delete GUnicodeConverter::instance(); }

    FontTestFactory& fFactory = FontTestFactory::make();
};

struct Conversion {
    const char* rule;
    bool bytes;  // the source has one-byte codes
    std::vector<WORD> source;
    LONG sourceType;
    LONG targetType;
    // The bytes per code expected in the result, which need not match the source.
    LONG width;
    std::vector<WORD> expected;
};

TEST_F(TextConversion, FollowsTheSixRulesInOrder) {
    // The same-type rule comes first, so those codes stay untouched. For allocator codes 0x41
    // stays as it is, 0x4E00 and 0x4E01 get the new numbers 256 and 257, and the repeated 0x4E00
    // gets 256 again. Conversions without a mapping give zeros in one-byte codes. A character the
    // target set lacks becomes 0, as 0x3042 does in type 4.
    const Conversion cases[] = {
        {"same type: a copy", false, {0x3042, 0x41}, 17, 17, 2, {0x3042, 0x41}},
        {"to allocator codes: bytes copied", true, {0x41, 0xE9}, 4, kAllocatorCodes, 1, {0x41, 0xE9}},
        {"to allocator codes: 16-bit codes mapped", false, {0x41, 0x4E00, 0x4E01, 0x4E00}, 16, kAllocatorCodes, 2,
         {0x41, 256, 257, 256}},
        {"to glyph indices: zeros", false, {0x41, 0x3042}, 16, kGlyphIndexCodes, 1, {0, 0}},
        {"from glyph indices: zeros", false, {7, 9}, kGlyphIndexCodes, 16, 1, {0, 0}},
        {"from allocator codes: zeros", false, {300}, kAllocatorCodes, 4, 1, {0}},
        {"Unicode to a single-byte set", false, {0xE9, 0x41, 0x3042}, 16, 4, 1, {0xE9, 0x41, 0}},
        {"to Unicode", false, {0x82A0, 0x41}, 17, 16, 2, {0x3042, 0x41}},
        {"Unicode to a double-byte set", false, {0x3042, 0x41}, 16, 18, 2, {0xA4A2, 0x41}},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.rule);
        // A new allocator for each case, so that numbering does not go on from the case before.
        CountingAllocator allocator;
        const GTextString source =
            c.bytes ? byteText(std::vector<BYTE>(c.source.begin(), c.source.end()), c.sourceType)
                    : wideTextOf(c.source, c.sourceType);
        const GTextString converted(source, c.targetType, &allocator);
        // Every rule keeps one code per source code, even where the result is zeros.
        EXPECT_EQ(converted.length(), source.length());
        EXPECT_EQ(converted.codeType(), c.targetType);
        EXPECT_EQ(converted.codeWidth(), c.width);
        EXPECT_EQ(codesOf(converted), c.expected);
    }
}

TEST_F(TextConversion, EmptyTextConvertsToEmptyText) {
    const GTextString converted(wideTextOf({}, 16), 4, nullptr);
    EXPECT_EQ(converted.length(), 0);
    // Empty text has no array at all, and reading a code from it gives 0.
    EXPECT_EQ(converted.bytes(), nullptr);
    EXPECT_EQ(converted.codeAt(0), 0);
}

TEST(TextString, BorrowedCodesBecomeOwnedAndCopiesOwnTheirs) {
    WORD platformCodes[] = {0x41, 0x42};
    // The final 0 of the holder leaves the array with the caller, so the text reads it in place
    // until `makeOwned`.
    GTextString text(GArrayHolder<WORD>(platformCodes, 2, 0), 2, 16);
    EXPECT_EQ(text.codes(), platformCodes);
    const GTextString copy(text);
    EXPECT_NE(copy.codes(), platformCodes);
    EXPECT_TRUE(copy.equalContents(&text));
    text.makeOwned();
    EXPECT_NE(text.codes(), platformCodes);
    // Changing the caller's array shows that the text no longer reads from it.
    platformCodes[0] = 0;
    EXPECT_EQ(text.codeAt(0), 0x41);
    EXPECT_EQ(text.codeAt(2), 0);  // past the codes
}

TEST(TextString, EqualityLooksAtEveryField) {
    const GTextString text = wideTextOf({1, 2}, 16);
    // After the equal pair, each comparison differs in one respect: a code, the code type, the
    // code width, and whether there are codes at all.
    EXPECT_TRUE(wideTextOf({1, 2}, 16).equalContents(&text));
    EXPECT_FALSE(wideTextOf({1, 3}, 16).equalContents(&text));
    EXPECT_FALSE(wideTextOf({1, 2}, 17).equalContents(&text));
    EXPECT_FALSE(byteText({1, 2}, 16).equalContents(&text));
    EXPECT_FALSE(GTextString(GArrayHolder<WORD>(), 2, 16).equalContents(&text));
}

TEST(TextString, RoundTripsEqualInEveryMediumAndStoresItsSize) {
    // The zero byte is an ordinary code and must not end the text; 0xFFFF and the empty text cover
    // the other limits.
    const GTextString samples[] = {wideTextOf({0x41, 0x3042, 0xFFFF}, 16), byteText({0, 0x7F, 0xFF}, 4),
                                   wideTextOf({}, 1)};
    for (const GTextString& text : samples) {
        expectSizeIsBytesWritten(text);
        for (const Medium& medium : kMedia) {
            SCOPED_TRACE(medium.name);
            const auto restored = medium.roundTrip(&text);
            ASSERT_NE(restored, nullptr);
            EXPECT_TRUE(restored->equalContents(&text));
        }
    }
}

TEST(TextString, StoredImageIsFieldByField) {
    GTextString text = wideTextOf({0x3042, 0x41}, 16);
    text.setStamp(77);
    // The length 2 comes before the width 2 and the type 16, and the codes follow without a count
    // of their own. The stamp 77 is not among the bytes.
    const auto expected = objectHead(802, 0) + bytesOf(DWORD{1}, WORD{2}, LONG{2}, LONG{16}, WORD{0x3042}, WORD{0x41});
    EXPECT_EQ(storeToBytes(&text), expected);
}

TEST(TextString, DamagedImagesFailCleanly) {
    // The cast makes the temporary something whose address can be taken; it lives until the
    // statement ends, when the bytes have already been copied out.
    const auto image = storeToBytes(&static_cast<const GTextString&>(wideTextOf({1, 2, 3}, 16)));
    expectEveryCutFails<GTextString>(image);
    const auto head = objectHead(802, 0);
    // All fields agree with each other except the leading value, which is 2 instead of 1.
    EXPECT_EQ(restoreFromBytes<GTextString>(head + bytesOf(DWORD{2}, WORD{1}, LONG{1}, LONG{4}, BYTE{1})), nullptr);
    // 65535 codes of two bytes are promised, but one is there.
    EXPECT_EQ(restoreFromBytes<GTextString>(head + bytesOf(DWORD{1}, WORD{0xFFFF}, LONG{2}, LONG{16}, WORD{1})),
              nullptr);
    // A width without codes stores none and comes back without any.
    const auto odd = restoreFromBytes<GTextString>(head + bytesOf(DWORD{1}, WORD{3}, LONG{4}, LONG{16}));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->codeWidth(), 4);
    EXPECT_EQ(odd->codeAt(0), 0);
}

}  // namespace
