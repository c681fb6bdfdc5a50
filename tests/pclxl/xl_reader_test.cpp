#include "tests/pclxl/xl_operator_cases.h"
#include "tests/pclxl/xl_reader.h"

#include "tests/pclxl/xl_protocol.h"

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
    EXPECT_EQ(read.ops[0], (XLOp{xlop::kEndPage, {{xlattr::kPageCopies, {xltype::kUInt16, {1}}}}, false, {}}));
    EXPECT_EQ(read.ops[1], (XLOp{xlop::kReadImage, {}, true, {0xAA, 0xBB}}));
}

TEST(XLTestReader, TakesAnArrayCountedByAUbyte) {
    const XLReadResult read = readHex({0xC8, 0xC0, 0x02, 0x41, 0x42, 0xF8, 0x81, 0x47});
    ASSERT_EQ(read.fault, "");
    ASSERT_EQ(read.ops.size(), 1u);
    EXPECT_EQ(read.ops[0],
              (XLOp{xlop::kComment, {{xlattr::kCommentData, {xltype::kUByteArray, {0x41, 0x42}}}}, false, {}}));
}

TEST(XLTestReader, RefusesMalformedStreams) {
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"truncated value", {0xC2, 0x01, 0x02}},
        {"value without identifier", {0xC0, 0x01, 0x44}},
        {"two values", {0xC0, 0x01, 0xC0, 0x02, 0xF8, 0x31, 0x44}},
        {"identifier without value", {0xF8, 0x31, 0x44}},
        {"attributes at the end", {0xC0, 0x01, 0xF8, 0x31}},
        {"array count neither ubyte nor uint16", {0xC8, 0xC2, 0x01, 0x00, 0x00, 0x00, 0x41, 0xF8, 0x81, 0x47}},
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

TEST(XLTestReader, NestingCheckTakesAWellFormedJob) {
    const std::vector<XLOp> job = {
        op(xlop::kBeginSession),    op(xlop::kOpenDataSource), op(xlop::kBeginRastPattern), op(xlop::kReadRastPattern),
        op(xlop::kEndRastPattern),  op(xlop::kBeginPage),      op(xlop::kNewPath),          op(xlop::kRectanglePath),
        op(xlop::kPaintPath),       op(xlop::kBeginImage),     op(xlop::kReadImage),        op(xlop::kEndImage),
        op(xlop::kBeginScan),       op(xlop::kScanLineRel),    op(xlop::kEndScan),          op(xlop::kEndPage),
        op(xlop::kCloseDataSource), op(xlop::kEndSession),     op(xlop::kComment)};
    EXPECT_EQ(checkNesting(job), "");
}

TEST(XLTestReader, NestingCheckFindsOperatorsOutOfOrder) {
    const std::vector<std::pair<const char*, std::vector<XLOp>>> cases = {
        {"session closed inside a page",
         {op(xlop::kBeginSession), op(xlop::kOpenDataSource), op(xlop::kBeginPage), op(xlop::kCloseDataSource),
          op(xlop::kEndSession)}},
        {"page left open", {op(xlop::kBeginSession), op(xlop::kOpenDataSource), op(xlop::kBeginPage)}},
        {"page before the data source", {op(xlop::kBeginSession), op(xlop::kBeginPage), op(xlop::kEndPage)}},
        {"painting outside a page",
         {op(xlop::kBeginSession), op(xlop::kOpenDataSource), op(xlop::kPaintPath), op(xlop::kCloseDataSource),
          op(xlop::kEndSession)}},
        {"page ended inside a scan",
         {op(xlop::kBeginSession), op(xlop::kOpenDataSource), op(xlop::kBeginPage), op(xlop::kBeginScan),
          op(xlop::kEndPage)}},
        {"image data outside an image",
         {op(xlop::kBeginSession), op(xlop::kOpenDataSource), op(xlop::kBeginPage), op(xlop::kReadImage),
          op(xlop::kEndPage), op(xlop::kCloseDataSource), op(xlop::kEndSession)}},
        {"two sessions at once", {op(xlop::kBeginSession), op(xlop::kBeginSession)}},
        {"data source closed twice",
         {op(xlop::kBeginSession), op(xlop::kOpenDataSource), op(xlop::kCloseDataSource), op(xlop::kCloseDataSource),
          op(xlop::kEndSession)}},
    };
    for (const auto& [name, ops] : cases)
        EXPECT_NE(checkNesting(ops), "") << name;
}

TEST(XLTestReader, DecodesPointRunsOfBothPointTypes) {
    const XLReadResult read = readHex({0xC1, 0x02, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x9D, 0xFB, 0x04,
                                       0x05, 0xFB, 0x80, 0x7F, 0xC1, 0x01, 0x00, 0xF8, 0x4D, 0xC0, 0x03, 0xF8,
                                       0x50, 0x95, 0xFB, 0x04, 0xF4, 0x01, 0x00, 0x80});
    ASSERT_EQ(read.fault, "");
    ASSERT_EQ(read.ops.size(), 2u);
    const XLPointRun small = decodePointRun(read.ops[0]);
    ASSERT_TRUE(small.ok);
    EXPECT_EQ(small.pointType, 1);
    EXPECT_EQ(small.steps, (std::vector<XLStep>{{5, -5}, {-128, 127}}));
    const XLPointRun large = decodePointRun(read.ops[1]);
    ASSERT_TRUE(large.ok);
    EXPECT_EQ(large.pointType, 3);
    EXPECT_EQ(large.steps, (std::vector<XLStep>{{500, -32768}}));
}

TEST(XLTestReader, PointRunOfTheWrongLengthIsRefused) {
    const XLReadResult read =
        readHex({0xC1, 0x02, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x9D, 0xFB, 0x03, 0x05, 0xFB, 0x80});
    ASSERT_EQ(read.fault, "");
    EXPECT_FALSE(decodePointRun(read.ops[0]).ok);
}

}  // namespace
