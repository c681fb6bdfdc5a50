/*
 * Checks the rules for text placed inside PJL, first for single strings and then for complete
 * lines, and the checksum against known values.
 */
#include "pjl/pjl_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PjlText, PassesTabAndHighBytesRefusesOtherControlsAndQuotes) {
    const struct {
        // A std::string, so that the case with an embedded NUL keeps its three characters.
        std::string text;
        bool passes;
    } cases[] = {
        {"", true},
        {"Report 7\tfinal", true},
        {"caf\xE9 \x80\xFF", true},
        {std::string("a\0b", 3), false},
        {"a\x08", false},
        {"a\nb", false},
        {"a\rb", false},
        {"a\x1F", false},
        {"say \"hi\"", false},
    };
    for (const auto& item : cases)
        EXPECT_EQ(isPjlText(item.text), item.passes) << item.text;
}

TEST(PjlText, LinesStartWithThePrefixAndPairTheirQuotes) {
    EXPECT_TRUE(isPjlLine("@PJL SET A=\"b\""));
    EXPECT_TRUE(isPjlLine("@PJL"));
    EXPECT_FALSE(isPjlLine("SET A=1"));
    EXPECT_FALSE(isPjlLine("@PJL SET A=\"b"));
    EXPECT_FALSE(isPjlLine("@PJL SET A=1\r\n@PJL SET B=2"));
    EXPECT_FALSE(isPjlLine("@PJL \x1B%-12345X"));
}

TEST(PjlText, ChecksumIsCrc16ArcWithZeroAnsweredAsFfff) {
    // The usual check value of this CRC for the nine digits.
    EXPECT_EQ(pjlChecksum("123456789"), 0xBB3D);
    EXPECT_EQ(pjlChecksum(""), 0xFFFF);
    EXPECT_EQ(pjlChecksum("A"), 0x30C0);
}

}  // namespace
