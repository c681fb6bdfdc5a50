/*
 * Checks conversion between Unicode and the code page chosen by a character kind, then the engine
 * calls themselves. The converter reports a missing code as 0, while the engine calls report
 * failure as -1.
 */
#include "winnt/services/unicode_converter_nt.h"

#include "platform/gdi/code_page_conversion.h"

#include <gtest/gtest.h>

namespace {

TEST(UnicodeConverterNT, ConvertsThroughTheKindsCodePage) {
    GUnicodeConverterNT converter;
    EXPECT_EQ(converter.fromUnicode(0x00E9, 4), 0xE9);
    // A double-byte result holds the lead byte in the high half.
    EXPECT_EQ(converter.fromUnicode(0x3042, 17), 0x82A0);
    EXPECT_EQ(converter.toUnicode(0xE9, 5), 0x00E9);
    // The kind's code page decides: 0xE9 is a different letter in Greek.
    EXPECT_EQ(converter.toUnicode(0xE9, 7), 0x03B9);
    // Only the low byte reaches the engine.
    EXPECT_EQ(converter.toUnicode(0x41E9, 4), 0x00E9);
}

TEST(UnicodeConverterNT, AValueTheCodePageLacksHasNoCode) {
    GUnicodeConverterNT converter;
    EXPECT_EQ(converter.fromUnicode(0x3042, 4), 0);
    // A real question mark must survive, so a substituted one cannot simply be read as failure.
    EXPECT_EQ(converter.fromUnicode(u'?', 4), u'?');
    // 0x81 is only a lead byte in code page 932 and forms no character alone.
    EXPECT_EQ(converter.toUnicode(0x81, 17), 0xFFFD);
}

TEST(UnicodeConverterNT, KindsWithoutACodePageUseCodePage0) {
    const struct {
        int kind;
        UINT codePage;
    } cases[] = {{4, 1252}, {5, 1250}, {6, 1254}, {7, 1253}, {8, 1255}, {9, 1256}, {12, 1257}, {14, 1251},
                 {15, 874}, {17, 932},  {18, 936},  {19, 936},  {20, 949}, {21, 949}, {22, 1361}, {23, 950},
                 {1, 0},    {16, 0},    {10, 0},    {99, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GUnicodeConverterNT::codePageOf(c.kind), c.codePage) << c.kind;
    GUnicodeConverterNT converter;
    EXPECT_EQ(converter.fromUnicode(0x00E9, 99), 0xE9);
}

TEST(EngineCodePages, SizesAreInBytesAndFailuresAnswerMinusOne) {
    WCHAR wide[2] = {};
    // The third argument counts bytes: two WCHARs need 4, and 2 is too small.
    EXPECT_EQ(EngMultiByteToWideChar(1252, wide, 4, "ab", 2), 4);
    EXPECT_EQ(wide[1], u'b');
    EXPECT_EQ(EngMultiByteToWideChar(1252, wide, 2, "ab", 2), -1);
    // A null buffer is a failure here, not a request for the needed size.
    EXPECT_EQ(EngMultiByteToWideChar(1252, nullptr, 2, "a", 1), -1);
    char bytes[2] = {};
    const WCHAR hiragana = 0x3042;
    EXPECT_EQ(EngWideCharToMultiByte(932, &hiragana, 2, bytes, 2), 2);
    EXPECT_EQ(EngWideCharToMultiByte(932, &hiragana, 2, bytes, 1), -1);
    EXPECT_EQ(EngWideCharToMultiByte(932, &hiragana, 0, bytes, 2), -1);
}

}  // namespace
