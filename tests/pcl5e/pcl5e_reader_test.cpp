// The test-side PCL 5e reader itself: what it splits, decodes and refuses.
#include "tests/support/pcl5e_reader.h"

#include "pcl5e/pcl_template_engine.h"
#include "tests/pcl5e/pcl5e_test_support.h"

#include <gtest/gtest.h>

namespace {

// The summary lists tokens in stream order. A combined command is split back into single ones that
// each repeat the shared prefix: ESC&l0u0Z gives ESC&l0U and ESC&l0Z. A data block shows only its
// length, as in [3], so its bytes are checked separately below.
TEST(Pcl5eReader, SplitsEscapesWithTheirDataAndGl2Instructions) {
    // The literal is broken after "\x1b" because a hex escape takes in the hex digits that follow
    // it, and E is one. The three data bytes need an explicit length, since the first is zero and
    // would end the string at once.
    const std::string stream = std::string("\x1b" "E\x1b&l0u0Z\x1b*c3W") + std::string("\x00\x01\x02", 3) +
                               "\x1b%BIN;SP1PU10,20RR100,50.0\x1b%0A\f";
    const PclReadResult read = readPcl5e(stream);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.summary(), "ESCE ESC&l0U ESC&l0Z ESC*c3W[3] ESC%B IN SP1 PU10,20 RR100,50.0 ESC%0A BYTE 0C");
    EXPECT_EQ(read.escapes('*', 'c', 'W')[0]->data, std::string("\x00\x01\x02", 3));
    EXPECT_FALSE(read.endsInGl2);
}

// The engine's output goes straight into the reader, in 8-bit and then in 7-bit encoding, so
// writer and reader must agree on both. The 7 after PE in the second pass tells the reader which
// digits to expect.
TEST(Pcl5eReader, DecodesEncodedPolylinesAsTheEngineWritesThem) {
    GPclTemplateEngine engine;
    for (BOOL sevenBit : {FALSE, TRUE}) {
        SCOPED_TRACE(sevenBit);
        engine.setSevenBit(sevenBit);
        std::string stream = sevenBit ? "PE7=<" : "PE=<";
        // The = makes only the next pair absolute; the later pairs are offsets. So x runs 1000,
        // then 1000 - 1000 = 0, then 32767, and y runs -20, -20, then -20 - 32768 = -32788. That
        // last sum no longer fits 16 bits, so positions have to be added up in a wider type. Only
        // the last template ends with a semicolon, which keeps the three pairs in one PE
        // instruction.
        stream += expandThroughBuffer(engine, "%fA%G0%fB%G0", {{1000, -20}});
        stream += expandThroughBuffer(engine, "%fA%G0%fB%G0", {{-1000, 0}});
        stream += expandThroughBuffer(engine, "%fA%G0%fB%G0;", {{32767, -32768}});
        // The second argument starts the reader inside GL/2, as this stream has no ESC%B to enter
        // it.
        const PclReadResult read = readPcl5e(stream, true);
        ASSERT_TRUE(read.ok) << read.error;
        const auto lines = read.instructions("PE");
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0]->points.size(), 3u);
        EXPECT_TRUE(lines[0]->points[0].penUp);
        EXPECT_TRUE(lines[0]->points[0].absolute);
        EXPECT_EQ(lines[0]->points[0].atX, 1000);
        EXPECT_EQ(lines[0]->points[0].atY, -20);
        EXPECT_EQ(lines[0]->points[1].atX, 0);
        EXPECT_EQ(lines[0]->points[2].atX, 32767);
        EXPECT_EQ(lines[0]->points[2].atY, -32788);
    }
}

TEST(Pcl5eReader, KeepsThePenOfEveryLineDrawnOutsidePolygonMode) {
    GPclTemplateEngine engine;
    // PU only moves, and PD with two pairs draws two strokes. PW without a number goes back to
    // 0.35. The PE moves pen up to (100, 100) and then draws the offset (5, 0), one stroke to
    // (105, 100). The PD between PM0 and PM2 belongs to a polygon and must leave no stroke. IN
    // resets both pen and position, so PD1,1 starts at (0, 0).
    const std::string stream = "SV1,100PW0.5LA1,4,2,5PU10,20PD30,20,30,40IW0,0,99,99SV22,3PWPE=<" +
                               expandThroughBuffer(engine, "%fA%G0%fB%G0", {{100, 100}}) +
                               expandThroughBuffer(engine, "%fA%G0%fB%G0;", {{5, 0}}) + "PM0PD0,0PM2INPD1,1";
    const PclReadResult read = readPcl5e(stream, true);
    ASSERT_TRUE(read.ok) << read.error;
    // The fields are width, line end, line join, the two SV numbers and the IW window as text.
    // LA1,4,2,5 is read as key and value pairs, which gives end 4 and join 5.
    const PclPen first{0.5, 4, 5, 1, 100, ""};
    const PclPen second{0.35, 4, 5, 22, 3, "0,0,99,99"};
    const struct {
        PclPen pen;
        std::vector<std::int64_t> line;
    } expected[] = {
        {first, {10, 20, 30, 20}},
        {first, {30, 20, 30, 40}},
        {second, {100, 100, 105, 100}},
        {PclPen{}, {0, 0, 1, 1}},
    };
    ASSERT_EQ(read.strokes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const PclStroke& stroke = read.strokes[i];
        EXPECT_EQ(stroke.pen, expected[i].pen);
        EXPECT_EQ((std::vector<std::int64_t>{stroke.fromX, stroke.fromY, stroke.toX, stroke.toY}), expected[i].line);
    }
}

// Taking int lets callers list values such as 0xFF in braces, which would be a narrowing error for
// a signed char. Appending one by one also keeps zero bytes, at which a plain literal would be
// cut.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values)
        out += static_cast<char>(value);
    return out;
}

// Joining at run time keeps a command that begins with a hex digit, such as E, from being read as
// part of the "\x1b" escape.
std::string escape(const std::string& command) {
    return "\x1b" + command;
}

// An ignored command does not make the stream invalid: it is listed in stream order while reading
// goes on. Each part of the combined ESC*v255a0b0c1I is listed for itself. SP, SV, ESC*v1T and
// ESC*c1G stay off the list because a monochrome printer acts on them.
TEST(Pcl5eReader, ListsTheColourCommandsAMonochromePrinterIgnores) {
    const std::string stream = escape("&p1S") + escape("*v255a0b0c1I") + escape("*v1S") + escape("*v6W") +
                               bytes({2, 3, 8, 8, 8, 8}) + escape("%B") + "PC1,255,0,0;NP2;SP1;SV1,100" +
                               escape("%0A") + escape("*r1U") + escape("&b1M") + escape("*t48H") +
                               escape("*v1T") + escape("*c1G") + escape("*c8W") +
                               bytes({1, 0, 8, 0, 0, 1, 0, 1});
    const PclReadResult read = readPcl5e(stream);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.ignored,
              (std::vector<std::string>{"ESC&p1S", "ESC*v255A", "ESC*v0B", "ESC*v0C", "ESC*v1I", "ESC*v1S",
                                        "ESC*v6W[6]", "PC1,255,0,0", "NP2", "ESC*r1U", "ESC&b1M", "ESC*t48H",
                                        "ESC*c8W[8] (colour pattern)"}));
    // The first byte of the ESC*c8W block is 1, which marks a colour pattern, so nothing may be
    // stored under id 1 although the command was read whole.
    EXPECT_TRUE(read.patterns.empty());
    EXPECT_EQ(read.instructions("SV").size(), 1u) << "screened vectors are the printer's own";
}

// Each area takes the fill in force when it is drawn, a user-defined
// pattern as it was then.
TEST(Pcl5eReader, KeepsTheFillOfEveryAreaWithItsPattern) {
    // A format 20 header has 12 bytes: depth 1, height 2, width 8 and a resolution of 0x0258 = 600
    // both ways. The rows FF and 0F set 8 + 4 of 16 pixels, an ink share of 0.75.
    const std::string threeQuarters = bytes({20, 0, 1, 0, 0, 2, 0, 8, 2, 0x58, 2, 0x58, 0xFF, 0x0F});
    // A format 0 header stops after the width, at 8 bytes. Its single row 0x81 sets 2 of 8 pixels,
    // an ink share of 0.25.
    const std::string quarter = bytes({0, 0, 1, 0, 0, 1, 0, 8, 0x81});
    // Pattern 3 is replaced by the quarter pattern after RR10,10 was drawn with it. That first
    // fill must still report 0.75, so a fill has to keep the rows it was drawn with and not just
    // the id.
    const std::string stream = escape("*c3G") + escape("*c14W") + threeQuarters + escape("*c4G") +
                               escape("*c9W") + quarter + escape("%B") + "FT22,3;RR10,10;FT10,30;RA5,5;FT;FP;" +
                               escape("%0A") + escape("*c3G") + escape("*c9W") + quarter + escape("*c4G") +
                               escape("*v4T") + escape("*c5P") + escape("*c25G") + escape("*c2P") + escape("*c1P") +
                               escape("*c0P");
    const PclReadResult read = readPcl5e(stream);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.ignored, std::vector<std::string>{});
    ASSERT_EQ(read.patterns.size(), 2u);
    EXPECT_EQ(read.patterns.at(4).rows, (std::vector<std::vector<unsigned char>>{{0x81}}));
    using Kind = PclAreaFill::Kind;
    // The value is the pattern id or shading percentage in force. White and solid PCL fills ignore
    // it for their ink but still report the last ESC*c#G, here 25, while a GL/2 solid fill reports
    // 0.
    const struct {
        const char* area;
        Kind kind;
        std::int64_t value;
        double ink;
    } expected[] = {
        {"RR10,10", Kind::UserPattern, 3, 0.75}, {"RA5,5", Kind::Shading, 30, 0.3}, {"FP", Kind::Solid, 0, 1.0},
        {"ESC*c5P", Kind::UserPattern, 4, 0.25}, {"ESC*c2P", Kind::Shading, 25, 0.25},
        {"ESC*c1P", Kind::White, 25, 0.0},       {"ESC*c0P", Kind::Solid, 25, 1.0},
    };
    ASSERT_EQ(read.fills.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].area);
        EXPECT_EQ(read.fills[i].area, expected[i].area);
        EXPECT_EQ(read.fills[i].kind, expected[i].kind);
        EXPECT_EQ(read.fills[i].value, expected[i].value);
        EXPECT_DOUBLE_EQ(read.fills[i].inkShare(), expected[i].ink);
    }
}

// Each language holds its own logical operation and pattern transparency;
// GL/2's IN and the printer's reset bring back the defaults.
TEST(Pcl5eReader, KeepsHowEveryAreaAndRasterCombinesInItsLanguage) {
    // The PCL settings 102 and opaque must survive the whole GL/2 section, including its IN,
    // because the raster after ESC%0A still expects them. In GL/2, TR without a number turns
    // transparency back on, and MC0 goes back to operation 252. The second raster has no ESC*rC,
    // so the end of the stream has to close it.
    const std::string stream = escape("*l102O") + escape("*v1O") + escape("*c0P") + escape("%B") +
                               "RR1,1;MC1,136;TR0;RR1,1;IN;RR1,1;MC1,85;TR0;TR;RR1,1;MC0;RR1,1;" + escape("%0A") +
                               escape("*r8S") + escape("*r1A") + escape("*b1W") + bytes({0xF0}) + escape("*rC") +
                               escape("E") + escape("*c0P") + escape("*r1A") + escape("*b1W") + bytes({0xF0});
    const PclReadResult read = readPcl5e(stream);
    ASSERT_TRUE(read.ok) << read.error;
    const struct {
        int rop;
        bool transparent;
    } expected[] = {{102, false}, {252, true}, {136, false}, {252, true}, {85, true}, {252, true}, {252, true}};
    ASSERT_EQ(read.fills.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.fills[i].rop, expected[i].rop);
        EXPECT_EQ(read.fills[i].transparent, expected[i].transparent);
    }
    ASSERT_EQ(read.rasters.size(), 2u);
    EXPECT_EQ(read.rasters[0].rop, 102);
    EXPECT_FALSE(read.rasters[0].patternTransparent);
    EXPECT_EQ(read.rasters[1].rop, 252);
    EXPECT_TRUE(read.rasters[1].patternTransparent);
}

TEST(Pcl5eReader, LeavesAPatternItCannotTakeUndefined) {
    // Each block is complete as a command but unusable as a pattern. The first needs 12 header
    // bytes and two rows, 14 in all, and has 13. The second gives a depth of 8, and the third ends
    // inside its header. The stream therefore stays ok and each reason is listed in ignored.
    const std::string stream = escape("*c1G") + escape("*c13W") +
                               bytes({20, 0, 1, 0, 0, 2, 0, 8, 2, 0x58, 2, 0x58, 0xFF}) + escape("*c2G") +
                               escape("*c9W") + bytes({0, 0, 8, 0, 0, 1, 0, 1, 0xFF}) + escape("*c3G") +
                               escape("*c4W") + bytes({0, 0, 1, 0}) + escape("%B") + "FT22,1;RR1,1;";
    const PclReadResult read = readPcl5e(stream);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.ignored, (std::vector<std::string>{"ESC*c13W[13] (pattern data shorter than its size)",
                                                      "ESC*c9W[9] (more than one bit a pixel)",
                                                      "ESC*c4W[4] (pattern header cut short)"}));
    EXPECT_TRUE(read.patterns.empty());
    ASSERT_EQ(read.fills.size(), 1u);
    EXPECT_EQ(read.fills[0].inkShare(), -1.0) << "a fill with a pattern never defined";
}

// Whatever depth the writer meant, the printer takes one bit a pixel and
// the raster width's worth of each row: an 8-bit row of 4 pixels is its
// first half byte.
TEST(Pcl5eReader, ReadsRasterRowsAsOneBitPixelsCutToTheWidth) {
    // The first row is plain and loses its last 12 bits to the width. In the PackBits row, 0xFF
    // means -1, so 0x0F comes twice and the second is masked to 0x00. The delta rows change the
    // row before: 0x00 0xAA replaces byte 0, while 0x02 0x55 aims at byte 2, past the two bytes of
    // width, and so repeats the row. ESC*b1Y adds a blank one.
    const std::string stream = escape("*r12S") + escape("*r1A") + escape("*b0M") + escape("*b3W") +
                               bytes({0xFF, 0xFF, 0xFF}) + escape("*b2M") + escape("*b2W") + bytes({0xFF, 0x0F}) +
                               escape("*b3M") + escape("*b2W") + bytes({0x00, 0xAA}) + escape("*b2W") +
                               bytes({0x02, 0x55}) + escape("*b1Y") + escape("*rC") + escape("*r4S") +
                               escape("*r1A") + escape("*b0M") + escape("*b4W") + bytes({0xFF, 0, 0xFF, 0}) +
                               escape("*rC");
    const PclReadResult read = readPcl5e(stream);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.rasters.size(), 2u);
    EXPECT_EQ(read.rasters[0].width, 12u);
    EXPECT_EQ(read.rasters[0].rows, (std::vector<std::vector<unsigned char>>{
                                        {0xFF, 0xF0}, {0x0F, 0x00}, {0xAA, 0x00}, {0xAA, 0x00}, {0x00, 0x00}}));
    // The rows hold 12 + 4 + 4 + 4 + 0 set pixels out of 5 x 12 = 60. The next range begins at the
    // blank row and reaches past the last one, which must give 0 and not an error.
    EXPECT_DOUBLE_EQ(read.rasters[0].inkShare(0, 5), 24.0 / 60);
    EXPECT_DOUBLE_EQ(read.rasters[0].inkShare(4, 9), 0.0);
    EXPECT_EQ(read.rasters[1].rows, (std::vector<std::vector<unsigned char>>{{0xF0}}));
}

TEST(Pcl5eReader, RefusesWhatAPrinterCouldNotParse) {
    const struct {
        // The literals convert up to their first zero byte, so a case that needs one has to be
        // built with an explicit length, as bytes() does.
        std::string stream;
        bool inGl2;
    } cases[] = {
        {"\x1b*c9W12", false},          // data count beyond the end
        {"\x1b*cW", false},             // data without a count
        {"\x1b&l1", false},             // cut short
        {"\x1b&l1\x01", false},         // no terminator
        {"\x1b", false},                // escape at the end
        {"PE=<\xc1", true},             // no semicolon
        {"PE\x41;", true},              // a number without its last digit
        {"PE\xc2;", true},              // one coordinate
        {"PU1,2\x01", true},            // a stray byte in GL/2
        {"\x1b*b2m2W\x05\x07", false},   // a PackBits literal past its row's data
        {"\x1b*b70000Y", false},        // a row offset beyond the printer's
        {"\x1b*b9m1W\x01", false},       // a compression method not read here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        EXPECT_FALSE(readPcl5e(c.stream, c.inGl2).ok);
    }
}

}  // namespace

TEST(Pcl5eReader, ComposesRastersAtTheirPlaceByTheirLogicalOperation) {
    // An 8 x 2 raster of ink in its left half at (2, 1), copied; then one
    // at (4, 2) whose ink goes on with source AND destination (white
    // leaves the page) and one at (0, 0) that paints its white opaquely.
    const std::string stream =
        "\x1B*p2x1Y\x1B*l204O\x1B*r8s1A\x1B*b1W\xF0\x1B*b1W\xF0\x1B*rC"
        "\x1B*p4x2Y\x1B*l136O\x1B*r8s1A\x1B*b1W\x0F\x1B*b1W\x81\x1B*rC"
        "\x1B*p0x0Y\x1B*v1N\x1B*l204O\x1B*r2s1A\x1B*b1W\x40\x1B*rC";
    const PclReadResult read = readPcl5e(stream);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.rasters.size(), 3u);
    EXPECT_EQ((std::vector<std::int64_t>{read.rasters[1].x, read.rasters[1].y, read.rasters[1].rop}),
              (std::vector<std::int64_t>{4, 2, 136}));
    EXPECT_TRUE(read.rasters[1].transparent);
    EXPECT_FALSE(read.rasters[2].transparent);
    // The arguments are left, top, width and height. The second raster spans x from 4 to 11, so
    // its 0x0F lands on columns 8 to 11 and its 0x81 on columns 4 and 11, while the ink already in
    // columns 2 to 5 stays.
    const auto page = composeRasters(read, 0, 0, 14, 4);
    const std::vector<std::vector<unsigned char>> expected = {
        {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0},
        {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0},
    };
    EXPECT_EQ(page, expected);
    // Seen from (1, 1), the page moves up and left.
    EXPECT_EQ(composeRasters(read, 1, 1, 3, 1), (std::vector<std::vector<unsigned char>>{{0, 1, 1}}));
}
