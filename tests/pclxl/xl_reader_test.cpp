#include "tests/pclxl/xl_reader.h"

#include <gtest/gtest.h>

namespace {

XLReadResult readHex(std::initializer_list<uint8_t> bytes) {
    const std::vector<uint8_t> data(bytes);
    return readXL(data);
}

// The reader judges the writers, so it must itself refuse what is malformed.
TEST(XLTestReader, ReadsAttributesOperatorsAndEmbeddedData) {
    const XLReadResult read =
        readHex({0xC1, 0x01, 0x00, 0xF8, 0x31, 0x44, 0xB1, 0xFB, 0x02, 0xAA, 0xBB});
    ASSERT_EQ(read.fault, "");
    ASSERT_EQ(read.ops.size(), 2u);
    EXPECT_EQ(read.ops[0], (XLOp{0x44, {{0x31, {0xC1, {1}}}}, false, {}}));
    EXPECT_EQ(read.ops[1], (XLOp{0xB1, {}, true, {0xAA, 0xBB}}));
}

TEST(XLTestReader, RefusesMalformedStreams) {
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"truncated value", {0xC2, 0x01, 0x02}},
        {"value without identifier", {0xC0, 0x01, 0x44}},
        {"two values", {0xC0, 0x01, 0xC0, 0x02, 0xF8, 0x31, 0x44}},
        {"identifier without value", {0xF8, 0x31, 0x44}},
        {"attributes at the end", {0xC0, 0x01, 0xF8, 0x31}},
        {"array count not uint16", {0xC8, 0xC0, 0x01, 0x41, 0xF8, 0x81, 0x47}},
        {"array past the end", {0xC8, 0xC1, 0x05, 0x00, 0x41}},
        {"data past the end", {0xB1, 0xFA, 0x05, 0x00, 0x00, 0x00, 0x01}},
        {"data with no operator", {0xFB, 0x01, 0x00}},
        {"data after attributes", {0xC0, 0x01, 0xF8, 0x31, 0xFB, 0x00}},
        {"unknown byte", {0x20}},
        {"header without line feed", {')', ' ', 'X'}},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_NE(readXL(bytes).fault, "") << name;
}

}  // namespace
