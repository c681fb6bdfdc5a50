#include <gtest/gtest.h>

#include "pclxl/xl_attribute_writers.h"
#include "pclxl/xl_graphics_state_operators.h"
#include "pclxl/xl_path_operators.h"
#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_session_operators.h"
#include "pclxl/xl_stream.h"
#include "pclxl/xl_text_operators.h"
#include "tests/pclxl/xl_operator_cases.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/pclxl/xl_test_support.h"

namespace {

TEST(XLOperators, ArcPathWritesBoxPointsAndDirectionBeforeItsByte) {
    EXPECT_EQ(hexWritten([](XLStream* s) {
                  xlArcPathS16(s, {0, 0, 100, 50}, {100, 25}, {0, 25}, 1);
              }),
              "E3 00 00 00 00 64 00 32 00 F8 42 "
              "D3 64 00 19 00 F8 4F "
              "D3 00 00 19 00 F8 45 "
              "C0 01 F8 41 "
              "91");
}

TEST(XLOperators, EndPageWithCopies) {
    EXPECT_EQ(hexWritten([](XLStream* s) { xlEndPageCopies(s, 1); }), "C1 01 00 F8 31 44");
}

TEST(XLOperators, BeginSessionAndOpenDataSourceAsAJobStartsThem) {
    EXPECT_EQ(hexWritten([](XLStream* s) {
                  xlBeginSessionErrorReport(s, 600, 600, 0, 3);
                  xlOpenDataSourceDataOrg(s, 0, 1);
              }),
              "D1 58 02 58 02 F8 89 C0 00 F8 86 C0 03 F8 8F 41 C0 00 F8 88 C0 01 F8 82 48");
}

TEST(XLOperators, ALoneSpacingArrayGoesAsBytesOnlyWhenEveryValueFitsOne) {
    static const uint8_t text[] = {'A', 'B'};
    static const int16_t small[] = {10, 20};
    static const int16_t large[] = {10, 300};
    static const int16_t negative[] = {10, -1};
    EXPECT_EQ(hexWritten([](XLStream* s) { xlTextX(s, text, small, 2); }),
              "C8 C1 02 00 41 42 F8 AB C8 C1 02 00 0A 14 F8 AF A8");
    EXPECT_EQ(hexWritten([](XLStream* s) { xlTextX(s, text, large, 2); }),
              "C8 C1 02 00 41 42 F8 AB CB C1 02 00 0A 00 2C 01 F8 AF A8");
    EXPECT_EQ(hexWritten([](XLStream* s) { xlTextPathY(s, text, negative, 2); }),
              "C8 C1 02 00 41 42 F8 AB CB C1 02 00 0A 00 FF FF F8 B0 A9");
}

TEST(XLOperators, BothSpacingArraysAlwaysGoAsSInt16) {
    static const uint16_t text[] = {0x0141};
    static const int16_t x[] = {5};
    static const int16_t y[] = {6};
    EXPECT_EQ(hexWritten([](XLStream* s) { xlTextWideXY(s, text, x, y, 1); }),
              "C9 C1 01 00 41 01 F8 AB CB C1 01 00 05 00 F8 AF CB C1 01 00 06 00 F8 B0 A8");
}

TEST(XLOperators, EveryFunctionReadsBackAsItsOperatorWithItsAttributesInOrder) {
    Rand rand(1);
    for (const OperatorCase& c : allOperatorCases()) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(c.name);
            const OperatorSample sample = c.make(rand);
            const std::vector<uint8_t> bytes = bytesWritten(sample.write);
            const XLReadResult read = readXL(bytes);
            ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
            ASSERT_EQ(read.ops.size(), 1u);
            EXPECT_EQ(read.ops[0], sample.expected);
        }
    }
}

TEST(XLOperators, RandomOperatorSequencesSurviveASmallBuffer) {
    const auto& cases = allOperatorCases();
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        Rand rand(seed);
        std::vector<XLOp> expected;
        const int32_t bufferSize = static_cast<int32_t>(4 + rand.below(60));
        CapturedStream captured(bufferSize);
        xlWriteStreamHeader(captured.stream(), 2, 1, " test", 5);
        for (int i = 0; i < 200; ++i) {
            const OperatorSample sample = cases[rand.below(cases.size())].make(rand);
            sample.write(captured.stream());
            expected.push_back(sample.expected);
        }
        ASSERT_EQ(captured.stream()->error, kXLErrorNone);
        const XLReadResult read = readXL(captured.flushed());
        ASSERT_EQ(read.fault, "") << "at " << read.faultOffset;
        EXPECT_EQ(read.header, ") ZQ-PCL XL;2;1;Comment test");
        EXPECT_EQ(read.ops, expected);
    }
}

// A real32 array goes to the next buffer whole when it does not fit the
// room left; every other piece is a tag or one scalar of at most 4 bytes.
bool sendsARealArray(const XLOp& op) {
    for (const XLAttr& attr : op.attributes)
        if (attr.value.tag == xltype::kReal32Array)
            return true;
    return false;
}

// Each operator is written after every number of lead bytes into small
// buffers, so that each of its pieces meets the end of a buffer: the bytes
// are those of one large buffer, and a buffer goes to the sink only when the
// next piece does not fit it (fewer than 4 bytes left unused).
TEST(XLOperators, AnOperatorCrossingTheBuffersEndIsCutOnlyWhereItsNextPieceDoesNotFit) {
    Rand rand(5);
    for (const OperatorCase& c : allOperatorCases()) {
        SCOPED_TRACE(c.name);
        const OperatorSample sample = c.make(rand);
        const std::vector<uint8_t> alone = bytesWritten(sample.write);
        for (const int32_t size : {16, 23, 40}) {
            for (int32_t lead = 0; lead < size; ++lead) {
                SCOPED_TRACE(testing::Message() << "buffer " << size << ", lead " << lead);
                const std::vector<uint8_t> newPaths(static_cast<size_t>(lead), xlop::kNewPath);
                CapturedStream captured(size);
                xlRawBytes(captured.stream(), newPaths.data(), newPaths.size());
                sample.write(captured.stream());
                ASSERT_EQ(captured.stream()->error, kXLErrorNone);
                std::vector<uint8_t> expected = newPaths;
                expected.insert(expected.end(), alone.begin(), alone.end());
                ASSERT_EQ(captured.flushed(), expected);
                const std::vector<int32_t>& flushes = captured.sink.flushSizes;
                const int32_t fewest = sendsARealArray(sample.expected) ? 0 : size - 3;
                for (size_t i = 0; i + 1 < flushes.size(); ++i) {
                    ASSERT_LE(flushes[i], size);
                    ASSERT_GE(flushes[i], fewest) << "flush " << i;
                }
            }
        }
    }
}

// An operator asks for room once, yet a code the protocol does not define
// still stops it where a lone writer would: what came before stays, nothing
// after, whether or not the operator fits the room left.
TEST(XLOperators, ARefusedCodeInsideAnOperatorStopsItWhereALoneWriterWould) {
    struct Case {
        const char* name;
        XLAttribute second;
        XLOperator op;
        std::string bytes;
        int16_t error;
    };
    const std::vector<Case> cases = {
        {"attribute 0x2E", static_cast<XLAttribute>(0x2E), XLOperator::SetROP, "C0 01 F8 2C C0 02",
         kXLErrorAttributeUndefined},
        {"operator 0x57", XLAttribute::TxMode, static_cast<XLOperator>(0x57), "C0 01 F8 2C C0 02 F8 2D",
         kXLErrorOperatorUndefined},
    };
    for (const Case& c : cases) {
        for (const int32_t size : {4, 5, 6, 7, 9, 8192}) {
            SCOPED_TRACE(testing::Message() << c.name << ", buffer " << size);
            CapturedStream captured(size);
            XLStream* s = captured.stream();
            xlOperatorWithAll(s, c.op, xlAttribute(XLAttribute::ROP3, uint8_t{1}), xlAttribute(c.second, uint8_t{2}));
            xlUByte(s, 3);
            EXPECT_EQ(s->error, c.error);
            EXPECT_EQ(s->errorCount, 1);
            EXPECT_EQ(hex(captured.flushed()), c.bytes);
        }
    }
}

TEST(XLOperators, NothingIsWrittenOnceTheStreamIsDead) {
    CapturedStream captured;
    XLStream* s = captured.stream();
    xlNewPath(s);
    xlWriteAttribute(s, 0x2E);
    xlArcPathS16(s, {0, 0, 1, 1}, {0, 0}, {1, 1}, 0);
    xlSetCursorR32(s, {1.0f, 2.0f});
    static const uint8_t text[] = {'x'};
    xlText(s, text, 1);
    xlEndPage(s);
    EXPECT_EQ(s->error, kXLErrorAttributeUndefined);
    EXPECT_EQ(s->errorCount, 1);
    EXPECT_EQ(hex(captured.flushed()), "85");
}

}  // namespace
