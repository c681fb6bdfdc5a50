// The test-side PCL XL page painter on streams made here: a bitmap
// character lands at its offsets through the page transform, a code its
// font lacks prints the font's 0xFFFF character and is reported, a
// landscape page is read from its own upper left corner, a reversed page
// as it is read, a clip by path keeps paint to its interior or exterior,
// and what the painter does not understand is refused rather than guessed.
#include "tests/pclxl/xl_page_painter.h"
#include "tests/pclxl/xl_protocol.h"

#include <gtest/gtest.h>

namespace {

XLAttr attr(uint8_t id, uint8_t tag, std::vector<double> elements) {
    return {id, XLValue{tag, std::move(elements)}};
}

XLAttr text(uint8_t id, const std::string& value) {
    return attr(id, xltype::kUByteArray, std::vector<double>(value.begin(), value.end()));
}

XLOp op(uint8_t code, std::vector<XLAttr> attributes = {}, std::vector<uint8_t> data = {}) {
    const bool hasData = !data.empty();
    return {code, std::move(attributes), hasData, std::move(data)};
}

/// A bitmap font "F" of 600 dpi whose character 65 is 8 x 2 pixels, 2 right
/// of the origin and its top 4 above, rows 0xFF and 0x81, and whose 0xFFFF
/// character is one pixel 1 right of the origin on the baseline, then
/// `page`'s operators on a Letter page moved to (100, 100) and doubled.
std::vector<XLOp> stream(const std::vector<XLOp>& page, uint8_t orientation = 0) {
    const std::vector<uint8_t> header = {0, 0, 0, 2, 254, 0, 0, 2, 'B', 'R', 0, 0, 0, 4, 2, 0x58, 2, 0x58,
                                         0xFF, 0xFF, 0, 0, 0, 0};
    std::vector<XLOp> ops = {
        op(xlop::kBeginSession, {attr(xlattr::kUnitsPerMeasure, xltype::kUInt16XY, {600, 600}),
                                 attr(xlattr::kMeasure, xltype::kUByte, {0})}),
        op(xlop::kBeginFontHeader, {text(xlattr::kFontName, "F"), attr(xlattr::kFontFormat, xltype::kUByte, {0})}),
        op(xlop::kReadFontHeader,
           {attr(xlattr::kFontHeaderLength, xltype::kUInt16, {static_cast<double>(header.size())})}, header),
        op(xlop::kEndFontHeader),
        op(xlop::kBeginChar, {text(xlattr::kFontName, "F")}),
        op(xlop::kReadChar,
           {attr(xlattr::kCharCode, xltype::kUInt16, {65}), attr(xlattr::kCharDataSize, xltype::kUInt32, {12})},
           {0, 0, 0, 2, 0, 4, 0, 8, 0, 2, 0xFF, 0x81}),
        op(xlop::kReadChar,
           {attr(xlattr::kCharCode, xltype::kUInt16, {0xFFFF}), attr(xlattr::kCharDataSize, xltype::kUInt32, {11})},
           {0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0x80}),
        op(xlop::kEndChar),
        op(xlop::kBeginPage, {attr(xlattr::kOrientation, xltype::kUByte, {static_cast<double>(orientation)}),
                              text(xlattr::kMediaSize, "LETTER")}),
        op(xlop::kSetPageOrigin, {attr(xlattr::kPageOrigin, xltype::kSInt16XY, {100, 100})}),
        op(xlop::kSetPageScale, {attr(xlattr::kPageScale, xltype::kReal32XY, {2, 2})}),
        op(xlop::kSetFont, {text(xlattr::kFontName, "F"), attr(xlattr::kCharSize, xltype::kReal32, {100}),
                            attr(xlattr::kSymbolSet, xltype::kUInt16, {2})}),
        op(xlop::kSetCursor, {attr(xlattr::kPoint, xltype::kSInt16XY, {1000, 2000})}),
    };
    ops.insert(ops.end(), page.begin(), page.end());
    ops.push_back(op(xlop::kEndPage));
    return ops;
}

bool inked(const GreyPage& page, int x, int y) { return page.at(x, y) < 128; }

/// The ink of a page as "x,y" for each inked pixel.
std::vector<std::string> inkOf(const GreyPage& page) {
    std::vector<std::string> ink;
    // A row at a time through a plain pointer: the test's own code is not
    // optimised, and a call a pixel over a whole page is most of a test.
    for (int y = 0; y < page.height; ++y) {
        const BYTE* row = page.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.width);
        for (int x = 0; x < page.width; ++x)
            if (row[x] < 128)
                ink.push_back(std::to_string(x) + "," + std::to_string(y));
    }
    return ink;
}

TEST(XLPagePainter, PutsABitmapCharacterAtItsOffsetsThroughThePageTransform) {
    const XLPaintedPages painted =
        paintXLPages(stream({op(xlop::kText, {attr(xlattr::kTextData, xltype::kUInt16Array, {65})})}));
    ASSERT_EQ(painted.fault, "");
    ASSERT_EQ(painted.pages.size(), 1u);
    ASSERT_EQ(painted.pages[0].width, 5100);
    // The character's corner (1002, 1996) lands at 100 + 2 x (1002, 1996);
    // each of its pixels is two device pixels either way.
    std::vector<std::string> expected;
    for (int y = 4092; y < 4096; ++y)
        for (int x = 2104; x < 2120; ++x)
            if (y < 4094 || x < 2106 || x >= 2118)
                expected.push_back(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(inkOf(painted.pages[0]), expected);
    EXPECT_TRUE(painted.bitmapDefaults.empty());
}

TEST(XLPagePainter, PaintsALandscapePageAsWideAsItsPaperIsLongFromItsUpperLeftCorner) {
    const XLPaintedPages portrait =
        paintXLPages(stream({op(xlop::kText, {attr(xlattr::kTextData, xltype::kUInt16Array, {65})})}));
    const XLPaintedPages landscape =
        paintXLPages(stream({op(xlop::kText, {attr(xlattr::kTextData, xltype::kUInt16Array, {65})})}, 1));
    ASSERT_EQ(landscape.fault, "");
    ASSERT_EQ(landscape.pages.size(), 1u);
    EXPECT_EQ(landscape.pages[0].width, 6600);
    EXPECT_EQ(landscape.pages[0].height, 5100);
    ASSERT_EQ(portrait.pages.size(), 1u);
    EXPECT_EQ(inkOf(landscape.pages[0]), inkOf(portrait.pages[0]));
}

TEST(XLPagePainter, PrintsTheDefaultCharacterForACodeABitmapFontLacksAndSaysSo) {
    const XLPaintedPages painted =
        paintXLPages(stream({op(xlop::kText, {attr(xlattr::kTextData, xltype::kUInt16Array, {66})})}));
    ASSERT_EQ(painted.fault, "");
    ASSERT_EQ(painted.pages.size(), 1u);
    EXPECT_EQ(inkOf(painted.pages[0]), (std::vector<std::string>{"2102,4098", "2103,4098", "2102,4099", "2103,4099"}));
    EXPECT_EQ(painted.bitmapDefaults, std::vector<std::string>{"page 1: code 66 of F"});
}

TEST(XLPagePainter, PaintsALandscapePageAsWideAsItsPaperIsLong) {
    const XLPaintedPages painted =
        paintXLPages(stream({op(xlop::kText, {attr(xlattr::kTextData, xltype::kUInt16Array, {65})})}, 1));
    ASSERT_EQ(painted.fault, "");
    ASSERT_EQ(painted.pages.size(), 1u);
    EXPECT_EQ(painted.pages[0].width, 6600);
    EXPECT_EQ(painted.pages[0].height, 5100);
    EXPECT_EQ(inkOf(painted.pages[0]).front(), "2104,4092");
}

TEST(XLPagePainter, PaintsAReversedPageAsThePageTheRightWayUp) {
    const XLOp textOp = op(xlop::kText, {attr(xlattr::kTextData, xltype::kUInt16Array, {65})});
    for (const uint8_t reversed : {2, 3}) {
        const XLPaintedPages upright = paintXLPages(stream({textOp}, static_cast<uint8_t>(reversed - 2)));
        const XLPaintedPages painted = paintXLPages(stream({textOp}, reversed));
        ASSERT_EQ(painted.fault, "") << int(reversed);
        ASSERT_EQ(painted.pages.size(), 1u) << int(reversed);
        ASSERT_EQ(upright.pages.size(), 1u) << int(reversed);
        EXPECT_EQ(painted.pages[0].width, upright.pages[0].width) << int(reversed);
        EXPECT_EQ(painted.pages[0].height, upright.pages[0].height) << int(reversed);
        EXPECT_EQ(inkOf(painted.pages[0]), inkOf(upright.pages[0])) << int(reversed);
    }
}

TEST(XLPagePainter, SizesThePageByItsPapersEnumerationNameOrCustomSize) {
    const struct {
        const char* what;
        XLAttr size;
        std::vector<XLAttr> custom;
        int width, height;
    } cases[] = {
        {"Ledger by enumeration", attr(xlattr::kMediaSize, xltype::kUByte, {4}), {}, 6600, 10200},
        {"A3 by name", text(xlattr::kMediaSize, "A3"), {}, 7016, 9921},
        {"COM10 by enumeration", attr(xlattr::kMediaSize, xltype::kUByte, {6}), {}, 2475, 5700},
        {"4 x 6 inches", attr(xlattr::kCustomMediaSize, xltype::kReal32XY, {4, 6}),
         {attr(xlattr::kCustomMediaSizeUnits, xltype::kUByte, {0})}, 2400, 3600},
        {"100 x 200 mm", attr(xlattr::kCustomMediaSize, xltype::kUInt16XY, {100, 200}),
         {attr(xlattr::kCustomMediaSizeUnits, xltype::kUByte, {1})}, 2362, 4724},
    };
    for (const auto& [what, size, custom, width, height] : cases) {
        std::vector<XLAttr> page = {attr(xlattr::kOrientation, xltype::kUByte, {0}), size};
        page.insert(page.end(), custom.begin(), custom.end());
        const XLPaintedPages painted = paintXLPages(
            {op(xlop::kBeginSession, {attr(xlattr::kUnitsPerMeasure, xltype::kUInt16XY, {600, 600}),
                                      attr(xlattr::kMeasure, xltype::kUByte, {0})}),
             op(xlop::kBeginPage, page), op(xlop::kEndPage)});
        ASSERT_EQ(painted.fault, "") << what;
        ASSERT_EQ(painted.pages.size(), 1u) << what;
        EXPECT_EQ(painted.pages[0].width, width) << what;
        EXPECT_EQ(painted.pages[0].height, height) << what;
    }
}

XLOp rectangle(double left, double top, double right, double bottom) {
    return op(xlop::kRectanglePath, {attr(xlattr::kBoundingBox, xltype::kUInt16Box, {left, top, right, bottom})});
}

/// The page after `clip`'s operators and then a black rectangle from
/// (900, 900) to (1200, 1200), filled and not stroked, on a page without
/// the transform's move and scale.
GreyPage clippedSquare(const std::vector<XLOp>& clip) {
    std::vector<XLOp> page = {op(xlop::kSetPageDefaultCTM),
                              op(xlop::kSetBrushSource, {attr(xlattr::kGrayLevel, xltype::kUByte, {0})}),
                              op(xlop::kSetPenSource, {attr(xlattr::kNullPen, xltype::kUByte, {0})})};
    page.insert(page.end(), clip.begin(), clip.end());
    for (const XLOp& paint : {op(xlop::kNewPath), rectangle(900, 900, 1200, 1200), op(xlop::kPaintPath)})
        page.push_back(paint);
    const XLPaintedPages painted = paintXLPages(stream(page));
    EXPECT_EQ(painted.fault, "");
    return painted.pages.empty() ? GreyPage{} : painted.pages[0];
}

/// A path of a square from (1000, 1000) to (1100, 1100) and one from
/// (1040, 1040) to (1060, 1060) inside it, both drawn the same way round,
/// made the clip's `region` (0 interior, 1 exterior) after SetClipMode
/// `mode`.
std::vector<XLOp> nestedSquaresClip(uint8_t mode, uint8_t region) {
    return {op(xlop::kNewPath), rectangle(1000, 1000, 1100, 1100), rectangle(1040, 1040, 1060, 1060),
            op(xlop::kSetClipMode, {attr(xlattr::kClipMode, xltype::kUByte, {static_cast<double>(mode)})}),
            op(xlop::kSetClipReplace, {attr(xlattr::kClipRegion, xltype::kUByte, {static_cast<double>(region)})})};
}

TEST(XLPagePainter, ClipsToAPathsInteriorOrExteriorByTheClipMode) {
    const struct {
        const char* what;
        uint8_t mode, region;
        bool inner, ring, outside;  // whether the inner square, the ring around it and the page beyond are painted
    } cases[] = {
        {"interior, non-zero", 0, 0, true, true, false},
        {"interior, even-odd", 1, 0, false, true, false},
        {"exterior, non-zero", 0, 1, false, false, true},
        {"exterior, even-odd", 1, 1, true, false, true},
    };
    for (const auto& [what, mode, region, inner, ring, outside] : cases) {
        const GreyPage page = clippedSquare(nestedSquaresClip(mode, region));
        ASSERT_GT(page.width, 0) << what;
        EXPECT_EQ(inked(page, 1050, 1050), inner) << what;
        EXPECT_EQ(inked(page, 1010, 1010) && inked(page, 1090, 1090), ring) << what;
        EXPECT_EQ(inked(page, 950, 950) && inked(page, 1150, 1050), outside) << what;
    }
}

TEST(XLPagePainter, NarrowsAPathClipByIntersectionAndLiftsItByPopGSOrSetClipToPage) {
    // The exterior of the inner square within the outer one: the ring.
    const GreyPage narrowed = clippedSquare(
        {op(xlop::kNewPath), rectangle(1000, 1000, 1100, 1100),
         op(xlop::kSetClipReplace, {attr(xlattr::kClipRegion, xltype::kUByte, {0})}), op(xlop::kNewPath),
         rectangle(1040, 1040, 1060, 1060),
         op(xlop::kSetClipIntersect, {attr(xlattr::kClipRegion, xltype::kUByte, {1})})});
    ASSERT_GT(narrowed.width, 0);
    EXPECT_TRUE(inked(narrowed, 1010, 1010) && !inked(narrowed, 1050, 1050) && !inked(narrowed, 950, 950));

    std::vector<XLOp> popped = {op(xlop::kPushGS)};
    for (const XLOp& clip : nestedSquaresClip(0, 0))
        popped.push_back(clip);
    popped.push_back(op(xlop::kPopGS));
    const GreyPage restored = clippedSquare(popped);
    ASSERT_GT(restored.width, 0);
    EXPECT_TRUE(inked(restored, 950, 950) && inked(restored, 1050, 1050));

    std::vector<XLOp> lifted = nestedSquaresClip(1, 0);
    lifted.push_back(op(xlop::kSetClipToPage));
    const GreyPage unclipped = clippedSquare(lifted);
    ASSERT_GT(unclipped.width, 0);
    EXPECT_TRUE(inked(unclipped, 950, 950) && inked(unclipped, 1050, 1050));
}

/// A path from (1000, 1000) to (1100, 1000) to (1100, 1050), stroked after
/// `style`'s operators, on a page without the transform's move and scale.
GreyPage strokedPath(const std::vector<XLOp>& style) {
    std::vector<XLOp> page = {op(xlop::kSetPageDefaultCTM),
                              op(xlop::kNewPath),
                              op(xlop::kSetCursor, {attr(xlattr::kPoint, xltype::kSInt16XY, {1000, 1000})}),
                              op(xlop::kLinePath, {attr(xlattr::kEndPoint, xltype::kSInt16XY, {1100, 1000})}),
                              op(xlop::kLinePath, {attr(xlattr::kEndPoint, xltype::kSInt16XY, {1100, 1050})}),
                              op(xlop::kSetBrushSource, {attr(xlattr::kNullBrush, xltype::kUByte, {0})})};
    page.insert(page.end(), style.begin(), style.end());
    page.push_back(op(xlop::kPaintPath));
    const XLPaintedPages painted = paintXLPages(stream(page));
    EXPECT_EQ(painted.fault, "");
    return painted.pages.empty() ? GreyPage{} : painted.pages[0];
}

TEST(XLPagePainter, StrokesAPathWithThePensWidthCapJoinAndDashes) {
    const XLOp width = op(xlop::kSetPenWidth, {attr(xlattr::kPenWidth, xltype::kUByte, {10})});
    // Butt caps and a miter join: the band runs from x 1000, 5 either side,
    // and the corner is square.
    const GreyPage butt = strokedPath({width});
    ASSERT_GT(butt.width, 0);
    EXPECT_TRUE(inked(butt, 1000, 995) && inked(butt, 1000, 1004) && inked(butt, 1104, 995));
    EXPECT_FALSE(inked(butt, 999, 1000) || inked(butt, 1000, 994) || inked(butt, 1000, 1005));
    EXPECT_TRUE(inked(butt, 1100, 1050 - 1) && !inked(butt, 1100, 1050));
    // Square caps reach half the width past the ends; a round join leaves
    // the corner's tip out.
    const GreyPage square =
        strokedPath({width, op(xlop::kSetLineCap, {attr(xlattr::kLineCapStyle, xltype::kUByte, {2})}),
                     op(xlop::kSetLineJoin, {attr(xlattr::kLineJoinStyle, xltype::kUByte, {1})})});
    EXPECT_TRUE(inked(square, 996, 1000) && !inked(square, 994, 1000));
    EXPECT_TRUE(inked(square, 1100, 1054) && !inked(square, 1100, 1056));
    EXPECT_FALSE(inked(square, 1104, 995));
    // Dashes of 20 on and 10 off from the start.
    const GreyPage dashed =
        strokedPath({width, op(xlop::kSetLineDash, {attr(xlattr::kLineDashStyle, xltype::kUByte, {20, 10})})});
    EXPECT_TRUE(inked(dashed, 1001, 1000) && inked(dashed, 1019, 1000) && !inked(dashed, 1021, 1000));
    EXPECT_TRUE(inked(dashed, 1031, 1000) && !inked(dashed, 1059, 1000) && inked(dashed, 1061, 1000));
    // A null pen strokes nothing.
    const GreyPage unstroked =
        strokedPath({width, op(xlop::kSetPenSource, {attr(xlattr::kNullPen, xltype::kUByte, {0})})});
    EXPECT_FALSE(inked(unstroked, 1050, 1000));
}

TEST(XLPagePainter, TilesAPatternBrushAtItsDestinationSizeFromThePageOrigin) {
    // A 2 x 2 grey checker, black at its upper left, printed 20 x 20: each
    // of its pixels 10 device pixels square, from the page's corner.
    const std::vector<XLOp> page = {
        op(xlop::kSetPageDefaultCTM),
        op(xlop::kBeginRastPattern,
           {attr(xlattr::kColorMapping, xltype::kUByte, {0}), attr(xlattr::kColorDepth, xltype::kUByte, {2}),
            attr(xlattr::kSourceWidth, xltype::kUInt16, {2}), attr(xlattr::kSourceHeight, xltype::kUInt16, {2}),
            attr(xlattr::kDestinationSize, xltype::kUInt16XY, {20, 20}),
            attr(xlattr::kPatternDefineID, xltype::kSInt16, {1}),
            attr(xlattr::kPatternPersistence, xltype::kUByte, {0})}),
        op(xlop::kReadRastPattern,
           {attr(xlattr::kStartLine, xltype::kUInt16, {0}), attr(xlattr::kBlockHeight, xltype::kUInt16, {2}),
            attr(xlattr::kCompressMode, xltype::kUByte, {0})},
           {0, 255, 0, 0, 255, 0, 0, 0}),
        op(xlop::kEndRastPattern),
        op(xlop::kSetBrushSource, {attr(xlattr::kPatternSelectID, xltype::kSInt16, {1})}),
        op(xlop::kSetPenSource, {attr(xlattr::kNullPen, xltype::kUByte, {0})}),
        op(xlop::kNewPath),
        op(xlop::kRectanglePath, {attr(xlattr::kBoundingBox, xltype::kUInt16Box, {1000, 1000, 1040, 1040})}),
        op(xlop::kPaintPath),
    };
    const XLPaintedPages painted = paintXLPages(stream(page));
    ASSERT_EQ(painted.fault, "");
    ASSERT_EQ(painted.pages.size(), 1u);
    const GreyPage& sheet = painted.pages[0];
    EXPECT_TRUE(inked(sheet, 1000, 1000) && inked(sheet, 1009, 1009) && inked(sheet, 1010, 1010));
    EXPECT_FALSE(inked(sheet, 1010, 1000) || inked(sheet, 1000, 1010) || inked(sheet, 1039, 1000));
    EXPECT_TRUE(inked(sheet, 1039, 1039) && !inked(sheet, 1040, 1039));
}

TEST(XLPagePainter, RefusesWhatItDoesNotUnderstand) {
    const XLOp textOp = op(xlop::kText, {attr(xlattr::kTextData, xltype::kUInt16Array, {65})});
    const struct {
        const char* what;
        std::vector<XLOp> ops;
    } refused[] = {
        {"a page of no orientation", stream({textOp}, 4)},
        {"text along a path", stream({op(xlop::kTextPath, {attr(xlattr::kTextData, xltype::kUInt16Array, {65})})})},
        {"scan lines", stream({op(xlop::kBeginScan)})},
        {"a custom paper 100 feet long",
         {op(xlop::kBeginSession, {attr(xlattr::kUnitsPerMeasure, xltype::kUInt16XY, {600, 600}),
                                   attr(xlattr::kMeasure, xltype::kUByte, {0})}),
          op(xlop::kBeginPage, {attr(xlattr::kOrientation, xltype::kUByte, {0}),
                                attr(xlattr::kCustomMediaSize, xltype::kUInt16XY, {8, 1200}),
                                attr(xlattr::kCustomMediaSizeUnits, xltype::kUByte, {0})}),
          op(xlop::kEndPage)}},
        {"an exterior clip rectangle",
         stream({op(xlop::kSetClipRectangle, {attr(xlattr::kClipRegion, xltype::kUByte, {1}),
                                              attr(xlattr::kBoundingBox, xltype::kUInt16Box, {0, 0, 100, 100})}),
                 textOp})},
        {"a bold value",
         stream({op(xlop::kSetCharBoldValue, {attr(xlattr::kCharBoldValue, xltype::kReal32, {0.015})}), textOp})},
        {"a turned bitmap font",
         stream({op(xlop::kSetCharAngle, {attr(xlattr::kCharAngle, xltype::kReal32, {30})}), textOp})},
        {"a font never downloaded",
         stream({op(xlop::kSetFont, {text(xlattr::kFontName, "G"), attr(xlattr::kCharSize, xltype::kReal32, {100})}),
                 textOp})},
    };
    for (const auto& [what, ops] : refused) {
        const XLPaintedPages painted = paintXLPages(ops);
        EXPECT_NE(painted.fault, "") << what;
        EXPECT_TRUE(painted.pages.empty()) << what;
    }
}

}  // namespace
