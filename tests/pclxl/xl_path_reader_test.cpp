#include "tests/pclxl/xl_path_reader.h"

#include "tests/pclxl/xl_protocol.h"

#include <gtest/gtest.h>

namespace {

XLPathReading readPathBytes(std::initializer_list<uint8_t> bytes) {
    const std::vector<uint8_t> data(bytes);
    const XLReadResult read = readXL(data);
    EXPECT_EQ(read.fault, "");
    return readPaths(read.ops);
}

XLPathSegment line(XLPathPoint to) {
    return {false, {to}};
}

XLPathSegment curve(XLPathPoint c1, XLPathPoint c2, XLPathPoint end) {
    return {true, {c1, c2, end}};
}

// The reader judges the writer's curves, so it is checked against streams
// written by hand from the operators' description.
TEST(XLPathReader, TakesEachCurveSegmentFromItsStartAndEachLinePointFromTheOneBefore) {
    const XLPathReading paths = readPathBytes({
        0xD3, 0xE8, 0x03, 0xE8, 0x03, 0xF8, 0x4C, 0x6B,  // SetCursor 1000, 1000
        // BezierRelPath of one segment in sint16: 600,0  600,600  0,600.
        0xC1, 0x03, 0x00, 0xF8, 0x4D, 0xC0, 0x03, 0xF8, 0x50, 0x95, 0xFB, 0x0C,
        0x58, 0x02, 0x00, 0x00, 0x58, 0x02, 0x58, 0x02, 0x00, 0x00, 0x58, 0x02,
        // LineRelPath of two points in sbyte: 10,0  0,-10.
        0xC1, 0x02, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x9D, 0xFB, 0x04, 0x0A, 0x00, 0x00, 0xF6,
        0x84, 0x86,  // CloseSubPath, PaintPath
    });
    ASSERT_EQ(paths.fault, "");
    ASSERT_EQ(paths.paths.size(), 1u);
    EXPECT_EQ(paths.paths[0].useCode, xlop::kPaintPath);
    ASSERT_EQ(paths.paths[0].subPaths.size(), 1u);
    const XLSubPath& drawn = paths.paths[0].subPaths[0];
    EXPECT_EQ(drawn.start, (XLPathPoint{1000, 1000}));
    EXPECT_TRUE(drawn.closed);
    EXPECT_EQ(drawn.segments, (std::vector<XLPathSegment>{curve({1600, 1000}, {1600, 1600}, {1000, 1600}),
                                                          line({1010, 1600}), line({1010, 1590})}));
}

TEST(XLPathReader, MovesTheCursorToEachSegmentsEnd) {
    const XLPathReading paths = readPathBytes({
        0xD3, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x4C, 0x6B,  // SetCursor 0, 0
        // BezierRelPath of two segments in sbyte: 10,0 20,10 20,20 | 0,10 -10,20 -20,20.
        0xC1, 0x06, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x95, 0xFB, 0x0C,
        0x0A, 0x00, 0x14, 0x0A, 0x14, 0x14, 0x00, 0x0A, 0xF6, 0x14, 0xEC, 0x14,
    });
    ASSERT_EQ(paths.fault, "");
    ASSERT_EQ(paths.pending.size(), 1u);
    EXPECT_EQ(paths.pending[0].segments,
              (std::vector<XLPathSegment>{curve({10, 0}, {20, 10}, {20, 20}), curve({20, 30}, {10, 40}, {0, 40})}));
}

TEST(XLPathReader, ReadsAbsolutePointsAndSinglePointAttributes) {
    const XLPathReading paths = readPathBytes({
        0xD3, 0x64, 0x00, 0x64, 0x00, 0xF8, 0x4C, 0x6B,  // SetCursor 100, 100
        // BezierPath through 200,100 and 200,200 to 100,200.
        0xD3, 0xC8, 0x00, 0x64, 0x00, 0xF8, 0x51, 0xD3, 0xC8, 0x00, 0xC8, 0x00, 0xF8, 0x52,
        0xD3, 0x64, 0x00, 0xC8, 0x00, 0xF8, 0x45, 0x93,
        // BezierRelPath through 10,0 and 10,10 to 0,10.
        0xD3, 0x0A, 0x00, 0x00, 0x00, 0xF8, 0x51, 0xD3, 0x0A, 0x00, 0x0A, 0x00, 0xF8, 0x52,
        0xD3, 0x00, 0x00, 0x0A, 0x00, 0xF8, 0x45, 0x95,
        // LinePath of one uint16 point: 300, 400.
        0xC1, 0x01, 0x00, 0xF8, 0x4D, 0xC0, 0x02, 0xF8, 0x50, 0x9B, 0xFB, 0x04, 0x2C, 0x01, 0x90, 0x01,
    });
    ASSERT_EQ(paths.fault, "");
    ASSERT_EQ(paths.pending.size(), 1u);
    EXPECT_EQ(paths.pending[0].segments,
              (std::vector<XLPathSegment>{curve({200, 100}, {200, 200}, {100, 200}),
                                          curve({110, 200}, {110, 210}, {100, 210}), line({300, 400})}));
}

TEST(XLPathReader, RefusesPointsItCannotPlace) {
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"a relative line before any cursor", {0xD3, 0x0A, 0x00, 0x00, 0x00, 0xF8, 0x45, 0x9D}},
        {"a relative curve after an ellipse",
         {0xE3, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0xF8, 0x42, 0x99, 0xC1, 0x03, 0x00, 0xF8, 0x4D,
          0xC0, 0x01, 0xF8, 0x50, 0x95, 0xFB, 0x06, 0x01, 0x01, 0x02, 0x02, 0x03, 0x03}},
        {"curve data of four points",
         {0xD3, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x4C, 0x6B, 0xC1, 0x04, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x95,
          0xFB, 0x08, 1, 1, 2, 2, 3, 3, 4, 4}},
        {"data shorter than its points",
         {0xD3, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x4C, 0x6B, 0xC1, 0x02, 0x00, 0xF8, 0x4D, 0xC0, 0x03, 0xF8, 0x50, 0x9D,
          0xFB, 0x04, 1, 0, 1, 0}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const XLReadResult read = readXL(bytes);
        ASSERT_EQ(read.fault, "");
        EXPECT_NE(readPaths(read.ops).fault, "");
    }
}

TEST(XLPathReader, FlattensCurvesThroughTheirEndsAndLinesToTheirPoints) {
    const XLSubPath subPath{{0, 0}, {curve({0, 100}, {100, 100}, {100, 0}), line({50, -50})}, false, 0, {}};
    const std::vector<XLFlatPoint> flat = flatten(subPath, 4);
    ASSERT_EQ(flat.size(), 6u);
    EXPECT_DOUBLE_EQ(flat[2].x, 50);  // the middle of the curve
    EXPECT_DOUBLE_EQ(flat[2].y, 75);
    EXPECT_DOUBLE_EQ(flat[4].x, 100);
    EXPECT_DOUBLE_EQ(flat[4].y, 0);
    EXPECT_DOUBLE_EQ(flat[5].x, 50);
    EXPECT_DOUBLE_EQ(flat[5].y, -50);
}

}  // namespace
