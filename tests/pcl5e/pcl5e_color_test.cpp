// The colour output of the PCL 5e writer: pen and brush colours in the
// monochrome and colour modes, grey patterns, palettes and the logical
// operation.
#include "framework/core/framework_classes.h"
#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "graphics/brush.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphics_classes.h"
#include "graphics/hatch_pattern.h"
#include "graphics/huewise_attribute.h"
#include "graphics/pen.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_operation.h"
#include "graphics/raster_paint.h"
#include "graphics/rgb_color.h"
#include "pcl5e/pcl5e_classes.h"
#include "pcl5e/pcl_pattern_table.h"
#include "pipeline/pipeline_classes.h"
#include "tests/pcl5e/writer_fixture.h"
#include "tests/support/class_registration.h"
#include "tests/support/owned_bitmap.h"

#include <cstdio>
#include <functional>
#include <utility>

namespace {

// The initialiser runs before the tests do, so the classes are registered by the time a test
// builds a writer or a setting; nothing here reads the pointer itself.
const auto* const gPcl5eColorRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerPcl5eClasses, unregisterPcl5eClasses},
});

/// 16 x 16 thresholds that depend on the column alone: 0, 32, ..., 224.
GDitherMatrix* stepMatrix() {
    // Sixteen rows of sixteen. As i % 8 repeats twice within a row, columns 3 and 11 both hold 96.
    std::vector<BYTE> thresholds(256);
    for (size_t i = 0; i < thresholds.size(); ++i)
        thresholds[i] = static_cast<BYTE>(i % 8 * 32);
    return new GDitherMatrix(16, 16, thresholds.data(), 600, 600, 1, 0, 0, 0);
}

// Bytes as pairs of hex digits parted by single spaces, so that unprintable output can be compared
// and read in a failure.
std::string hexOf(const std::string& bytes) {
    std::string text;
    // Two digits, the space and the closing null fill this exactly.
    char pair[4];
    // The unsigned type matters: a signed byte such as 0x80 would widen to FFFFFF80 and be cut
    // short by the buffer.
    for (unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X ", byte);
        text += pair;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

// Puts the matrix into a list under the id the writer's settings use, and returns the same
// configuration so that the call can stand inside startJob's arguments.
GConfiguration* withMatrix(GConfiguration* configuration, GDitherMatrix* matrix) {
    auto* matrices = new GConfiguration(setting::ditherMatrixList);
    matrices->add(matrix);
    configuration->add(matrices);
    return configuration;
}

// Feeds pens, brushes and figures straight to the writer's handlers. What was written is fetched
// with take or takeRead, which also empty the output; tests call them once after the set-up to
// drop what they do not check.
class Pcl5eColor : public WriterTest {
protected:
    void setPen(BYTE red, BYTE green, BYTE blue) {
        GCountedRef paint(colourPaint(red, green, blue));
        fWriter->setPenColor(static_cast<GColorPaint*>(paint.get()));
    }

    void fillRectangle() {
        GRectangleGraphic rectangle({0, 0, 10, 10}, nullptr, 0);
        fWriter->handleRectangleGraphic(&rectangle);
    }

    // The pen is taken away first, so that a rectangle drawn afterwards is a fill without an
    // outline.
    void useBrushOnly(BYTE red, BYTE green, BYTE blue) {
        GNoPen pen;
        fWriter->handleNoPen(&pen);
        GBrush brush(colourPaint(red, green, blue), 0);
        fWriter->handleBrush(&brush);
    }

    /// A black cross hatch on white that honours the pattern transparency.
    void useHatchBrushOnly() {
        GNoPen pen;
        fWriter->handleNoPen(&pen);
        const GHatchPattern cross(GHatchPattern::kCross, GRGBColor(0, 0, 0, 255), GRGBColor(255, 255, 255, 255));
        GBrush hatch(new GRasterPaint(cross, 1, 1), 0);
        fWriter->handleBrush(&hatch);
    }
};

TEST_F(Pcl5eColor, MonochromePensAreShadingsOrOneGreyPattern) {
    startJob(withMatrix(configurationWithCapabilities({}), stepMatrix()));
    fWriter->enterGl2Mode(0);
    take();
    // Black and white need no pattern: SV1 is a plain shading, at 100 and at 0 percent.
    setPen(0, 0, 0);
    EXPECT_EQ(take(), "SV1,100");
    setPen(255, 255, 255);
    EXPECT_EQ(take(), "SV1,0");

    // Grey 127: the columns of thresholds 128 and up are set, so rows 4 to 7
    // and 12 to 15 of the turned pattern are black.
    setPen(128, 128, 128);
    // Sixteen dots pack into two bytes a row. The white rows are built by count, because a literal
    // of null bytes would end at the first one.
    std::string rows;
    for (int row = 0; row < 16; ++row)
        rows += row % 8 >= 4 ? std::string("\xff\xff") : std::string(2, '\0');
    // Patterns are defined in PCL, so the writer leaves GL/2, names pattern 1, sends it and
    // returns to select it with SV22,1. The 44 bytes announced are a header of 12 and 16 rows of
    // 2. The length 27 keeps the header's null bytes in the string: 4, 5 and 6 for the three
    // escapes, then the 12.
    EXPECT_EQ(take(), std::string("\x1b%0A"
                                  "\x1b*c1G"
                                  "\x1b*c44W"
                                  "\x14\x00\x01\x00"
                                  "\x00\x10\x00\x10"
                                  "\x02\x58\x02\x58", 27) +
                          rows + "\x1b%BSV22,1");
    ASSERT_NE(fWriter->patternTable(), nullptr);
    EXPECT_EQ(fWriter->patternTable()->usedCount(), 1);

    // Grey 119 lies in the same range, 96 up to 128: no new pattern, and
    // the printer's screen is already that pattern.
    setPen(120, 120, 120);
    EXPECT_EQ(take(), "");
    // The pattern has replaced the shading in the printer, so black goes out again although it was
    // sent before.
    setPen(0, 0, 0);
    EXPECT_EQ(take(), "SV1,100");
}

TEST_F(Pcl5eColor, WhiteIsGrey253WithTheFixedConversion) {
    startJob();
    // White does not reach 255 while black is exactly 0, so a comparison with 255 would not
    // recognise white in a converted grey.
    EXPECT_EQ(fWriter->patternGrey({255, 255, 255}), 253);
    EXPECT_EQ(fWriter->patternGrey({0, 0, 0}), 0);
}

TEST_F(Pcl5eColor, ADitherMatrixOfNoSizeMakesGreysFillSolid) {
    // With no rows or columns there are no thresholds to read; the byte only gives the constructor
    // an address to take.
    const BYTE none = 0;
    startJob(withMatrix(configurationWithCapabilities({}), new GDitherMatrix(0, 0, &none, 600, 600, 1, 0, 0, 0)));
    // The matrix has to be there, or the solid fill below would show the effect of a missing
    // matrix and not of an empty one.
    ASSERT_NE(fWriter->ditherMatrix(), nullptr);
    fWriter->enterGl2Mode(0);
    take();
    setPen(128, 128, 128);
    EXPECT_EQ(take(), "SV1,100");
}

/// A colour job whose text and vector graphics have other colour maps, so
/// vector colours need palette 2.
GConfiguration* separatePalettes() {
    GConfiguration* configuration = configurationWithCapabilities({});
    // Text looks up key 15 and vector graphics key 21. The values 1 and 2 matter here because they
    // differ: equal ones would give no reason for a palette of their own.
    configuration->add(
        mapOf(setting::colorMapChoiceMap, {{15, new GValueAttribute(1, 0)}, {21, new GValueAttribute(2, 0)}}));
    return configuration;
}

// A document with the given colour setting and colour control switched on. The setting and the
// writer's colorMode() are numbered differently: 0 passed here reads back as 1 in the tests below.
GState* colourDocument(SHORT mode) {
    auto* document = new GState(setting::documentState);
    document->add(new GValueAttribute(mode, setting::colorMode));
    document->add(new GValueAttribute(1, setting::colorControlMode));
    document->add(new GHuewiseAttribute(300));
    return document;
}

TEST_F(Pcl5eColor, AColourPenSelectsPaletteTwoAroundALeaveOfGl2) {
    startJob(separatePalettes(), colourDocument(0));
    fWriter->configurePalettes();
    EXPECT_EQ(fWriter->colorMode(), 1);
    fWriter->enterGl2Mode(0);
    // Palette 1 is put in force by hand, so that the red pen has to change it.
    fWriter->selectPalette(1);
    take();
    setPen(255, 0, 0);
    // Palettes are selected by a PCL escape, so the writer steps out of GL/2, sends ESC&p2S and
    // comes back. Pen 1 is then selected and given its colour.
    EXPECT_EQ(take(), "\x1b%0A\x1b&p2S\x1b%BSP1PC1,255,0,0");
    setPen(255, 0, 0);
    // Palette, pen and colour are all in force already, so the same pen costs no output.
    EXPECT_EQ(take(), "");
}

// A pen colour went once: data that gave the printer's pens other colours
// left the next pen of the same colour in the data's.
TEST_F(Pcl5eColor, AfterApplicationDataThePenColourGoesAgain) {
    startJob(separatePalettes(), colourDocument(0));
    fWriter->configurePalettes();
    fWriter->enterGl2Mode(0);
    setPen(255, 0, 0);
    take();
    // The data enters GL/2 by itself, turns pens 1 and 2 blue and ends without going back to PCL.
    const std::string data = "\x1b%1BPC1,0,0,255;PC2,0,0,255;";
    auto* raw = new GPassThroughCommand(reinterpret_cast<const BYTE*>(data.data()), static_cast<WORD>(data.size()),
                                        GPcl5e::kClassNumber, 0);
    raw->ownData();
    ASSERT_EQ(send(raw), 0);
    // The data goes out byte for byte. The ESC%0A after it puts the printer into PCL, whichever
    // language the data ended in.
    EXPECT_EQ(take(), data + "\x1b%0A");
    fWriter->enterGl2Mode(0);
    setPen(255, 0, 0);
    const std::string again = take();
    // Only the colour is looked for, since entering GL/2 again may bring other commands with it.
    EXPECT_NE(again.find("PC1,255,0,0"), std::string::npos) << hexOf(again);
}

TEST_F(Pcl5eColor, BlackAndWhiteStayInPaletteOneWhileItIsInForce) {
    startJob(separatePalettes(), colourDocument(0));
    fWriter->configurePalettes();
    fWriter->enterGl2Mode(0);
    fWriter->selectPalette(1);
    take();
    setPen(0, 0, 0);
    // Unlike the red pen above, black does not ask for palette 2: pen and colour go out without a
    // step out of GL/2.
    EXPECT_EQ(take(), "SP1PC1,0,0,0");
}

TEST_F(Pcl5eColor, AGl2PenFillBeforeAnyWidthSendsTheSmallestWidth) {
    startJob(separatePalettes(), colourDocument(0));
    fWriter->configurePalettes();
    fWriter->enterGl2Mode(0);
    take();
    fWriter->applyFill(0, 1, false);
    // FT1 is a solid fill and PC1 the colour of the pen that fills. No width has been sent yet, so
    // PW0.001 goes along.
    EXPECT_EQ(take(), "FT1PC1,0,0,0PW0.001");
    // The width just sent serves a width of -1 as well, so there is no second PW.
    fWriter->setPenWidth(-1);
    EXPECT_EQ(take(), "");
}

TEST_F(Pcl5eColor, ALogicalOperationIgnoringThePatternMakesFillsSolidBlack) {
    startJob(withMatrix(configurationWithCapabilities({}), stepMatrix()));
    fWriter->enterGl2Mode(0);
    useBrushOnly(128, 128, 128);
    take();
    fillRectangle();
    PclReadResult read = takeRead();
    ASSERT_EQ(read.instructions("FT").size(), 1u);
    // Fill type 22 uses a downloaded pattern, here number 1, made for the grey.
    EXPECT_EQ(read.instructions("FT")[0]->parameters, "22,1");

    // An operation depends on the pattern when the two hex digits of its code differ. In 0x55 they
    // are equal, as it only inverts the destination; in 0xF0, which copies the pattern, they are
    // not.
    GRasterOperation ignoring(0x55, 0, 0);
    fWriter->handleRasterOperation(&ignoring);
    fillRectangle();
    read = takeRead();
    ASSERT_EQ(read.instructions("FT").size(), 1u);
    // Fill type 10 is a shading, here at 100 percent: the grey brush is still the current one, but
    // its colour no longer counts.
    EXPECT_EQ(read.instructions("FT")[0]->parameters, "10,100");

    // The brush is not handed over again, so the writer must have kept the grey while it filled
    // solid.
    GRasterOperation usingIt(0xF0, 0, 0);
    fWriter->handleRasterOperation(&usingIt);
    fillRectangle();
    read = takeRead();
    ASSERT_EQ(read.instructions("FT").size(), 1u);
    EXPECT_EQ(read.instructions("FT")[0]->parameters, "22,1");
}

// The engine lays a hatch from the brush origin, the page's corner, where
// the user units start; a dithered grey keeps the set-up's anchor.
TEST_F(Pcl5eColor, AHatchFillIsAnchoredAtThePageCornerAndAGreyAfterItAtTheSetUpsAnchor) {
    startJob(withMatrix(configurationWithCapabilities({}), stepMatrix()));
    fWriter->enterGl2Mode(0);
    PclReadResult read = takeRead();
    ASSERT_EQ(read.instructions("AC").size(), 1u);
    const std::string setUpAnchor = read.instructions("AC")[0]->parameters;
    // The set-up's anchor is read from the output and must not be 0,0, or the checks below could
    // not tell the two anchors apart.
    ASSERT_NE(setUpAnchor, "0,0");

    useHatchBrushOnly();
    fillRectangle();
    fillRectangle();
    read = takeRead();
    ASSERT_EQ(read.instructions("AC").size(), 1u) << "once for both fills";
    EXPECT_EQ(read.instructions("AC")[0]->parameters, "0,0");
    // The second rectangle finds its fill type in force, just as it finds the anchor.
    ASSERT_EQ(read.instructions("FT").size(), 1u);
    EXPECT_TRUE(read.instructions("FT")[0]->parameters.starts_with("22,"));

    useBrushOnly(128, 128, 128);
    fillRectangle();
    read = takeRead();
    ASSERT_EQ(read.instructions("AC").size(), 1u);
    // The hatch moved the anchor, so the grey has to send the set-up's anchor again and cannot
    // rely on its having gone out once.
    EXPECT_EQ(read.instructions("AC")[0]->parameters, setUpAnchor);
}

TEST_F(Pcl5eColor, WithCapabilityTwoTheLogicalOperationReachesBothLanguages) {
    startJob(configurationWithCapabilities({2}));
    // The low byte 0xCC is 204, the number expected in both languages; the high byte 0xA0 does not
    // show in it.
    GRasterOperation operation(0xA0CC, 1, 0);
    fWriter->handleRasterOperation(&operation);
    take();
    GRectangleGraphic rectangle({0, 0, 10, 10}, nullptr, 0);
    fWriter->handleRectangleGraphic(&rectangle);
    const PclReadResult read = takeRead();
    ASSERT_EQ(read.instructions("MC").size(), 1u);
    EXPECT_EQ(read.instructions("MC")[0]->parameters, "1,204");
    // The MC command does not serve PCL, which holds an operation of its own: on entry the same
    // 204 goes out once more as ESC*l204O.
    fWriter->enterPclMode(0x7, false);
    EXPECT_NE(take().find("\x1b*l204O"), std::string::npos);
}

// The printer holds one pattern transparency in each language and the
// source transparency: each goes out when the drawing asks for another,
// once, and after a page start or application data the job's first
// transparency, which the printer no longer holds, goes out again. A GL/2
// fill wants a transparent source, an image the drawing state's. TR0,
// ESC*v1O and ESC*v1N are opaque.
TEST_F(Pcl5eColor, ATransparencyGoesOutWhereThePrinterHoldsAnother) {
    // Two events after which the values sent earlier no longer count as held. The loop below runs
    // the same steps around each.
    const std::pair<const char*, std::function<WORD()>> resets[] = {
        {"page start", [this] { return startPage(); }},
        {"application data", [this] {
             auto* raw = new GPassThroughCommand(reinterpret_cast<const BYTE*>("[raw]"), 5, GPcl5e::kClassNumber, 0);
             raw->ownData();
             return send(raw);
         }}};
    const DWORD both = GPcl5e::kSourceTransparency | GPcl5e::kPatternTransparency;
    // Joins the values of all matching commands, so that one comparison checks number and value
    // together: "0" is one command with 0, "00" would be two, and an empty string is none. GL/2
    // tokens carry the value in their parameters, escapes in value.
    auto sent = [](const std::vector<const PclToken*>& tokens) {
        std::string values;
        for (const PclToken* token : tokens)
            values += token->kind == PclToken::Kind::Gl2 ? token->parameters : token->value;
        return values;
    };
    startJob();
    useHatchBrushOnly();
    fillRectangle();
    EXPECT_EQ(sent(takeRead().instructions("TR")), "") << "the job's reset leaves the printer transparent";
    // Both operations have the same low byte, 0xF0; only the high byte, 0x00 or 0xA0, makes one
    // opaque and the other transparent.
    GRasterOperation opaque(0x00F0, 1, 0);
    GRasterOperation transparent(0xA0F0, 1, 0);
    for (const auto& [name, reset] : resets) {
        SCOPED_TRACE(name);
        fWriter->handleRasterOperation(&opaque);
        // Two fills, and below two entries into PCL, must yield one command of each kind: the
        // second finds the value held.
        fillRectangle();
        fillRectangle();
        EXPECT_EQ(sent(takeRead().instructions("TR")), "0");
        fWriter->enterPclMode(both, false);
        fWriter->enterPclMode(both, false);
        PclReadResult read = takeRead();
        EXPECT_EQ(sent(read.escapes('*', 'v', 'O')), "1");
        EXPECT_EQ(sent(read.escapes('*', 'v', 'N')), "1");

        ASSERT_EQ(reset(), 0);
        fWriter->handleRasterOperation(&transparent);
        fillRectangle();
        EXPECT_EQ(sent(takeRead().instructions("TR")), "1");
        fWriter->enterPclMode(both, false);
        read = takeRead();
        EXPECT_EQ(sent(read.escapes('*', 'v', 'O')), "0");
        // The source stays opaque throughout, so this command repeats the value sent before the
        // reset. It goes out only because the writer no longer counts that value as held.
        EXPECT_EQ(sent(read.escapes('*', 'v', 'N')), "1");
    }
}

// Application data may leave the printer another transparency or logical
// operation in either language, as the data's ESC*v0N, ESC*v1O,
// ESC*l102O, TR0 and MC1,102 do. The writer kept taking the values it had
// sent before the data as held: the image and the hatch fill after the
// data combined with the page as the data left the printer.
TEST_F(Pcl5eColor, DrawingsAfterApplicationDataCombineWithThePageAsBeforeIt) {
    const std::string cases[] = {"\x1b*v0N", "\x1b*v1O", "\x1b*l102O", "\x1b%0BTR0;\x1b%0A",
                                 "\x1b%0BMC1,102;\x1b%0A"};
    // A small grey image, drawn in PCL, where the hatch fill is drawn in GL/2; between them they
    // use the transparencies and the operation of both languages.
    const auto drawImage = [this] {
        const std::vector<BYTE> grey(8 * 2 * 3, 0x80);
        GRasterGraphic image(bitmapOf(grey, 8, 2, 24), nullptr, {0, 0, 8, 2}, {300, 300, 308, 302}, GBitmap());
        EXPECT_EQ(fWriter->handleRasterGraphic(&image), 0);
    };
    GConfiguration* configuration = withMatrix(configurationWithCapabilities({2}), stepMatrix());
    configuration->add(mapOf(setting::mediaSizeMap, {{2, new GSelectionString("#1B&l2A", 2, 0)}}));
    startJob(configuration);
    useHatchBrushOnly();
    GRasterOperation sourceCopy(0xA0CC, 1, 0);
    // Brush and operation are handed over once for all pages. Whatever goes out again later comes
    // from the writer's own record.
    fWriter->handleRasterOperation(&sourceCopy);
    for (const std::string& data : cases) {
        // Each case has its own page, and a page start makes the writer send its transparencies
        // afresh, so the drawings before the data do not rest on the case before.
        auto* page = new GState(setting::pageState);
        page->add(new GMedia("Letter", {5100, 6600}, {4800, 6360}, {150, 120}, 0, 2, 600, 600, 259, 0, "", "Plain"));
        ASSERT_EQ(startPage(page), 0);
        // Both rounds draw the same things, and the data goes out between them. An image on each
        // side of the fill makes every round cross from PCL to GL/2 and back.
        for (int round = 0; round < 2; ++round) {
            drawImage();
            fillRectangle();
            drawImage();
            if (round == 0) {
                auto* raw = new GPassThroughCommand(reinterpret_cast<const BYTE*>(data.data()),
                                                    static_cast<WORD>(data.size()), GPcl5e::kClassNumber, 0);
                raw->ownData();
                ASSERT_EQ(send(raw), 0);
            }
        }
    }
    // The whole stream as the printer reads it, the data in it. Every image
    // copies its source, its white opaque as after any raster operation,
    // through a transparent pattern; every fill its transparent hatch.
    const PclReadResult read = takeRead();
    // Each case draws two rounds of one fill and two images: with five cases, 10 fills and 20
    // rasters. The indices below rely on these counts.
    ASSERT_EQ(read.fills.size(), 2 * std::size(cases));
    ASSERT_EQ(read.rasters.size(), 4 * std::size(cases)) << read.summary();
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Starts after the escape byte, which would not print in the trace.
        SCOPED_TRACE(cases[i].substr(1));
        // Case i owns fills 2i and 2i + 1 and rasters 4i to 4i + 3. Case 3 has fills 6 and 7 and
        // rasters 12 to 15, of which 12 and 13 were drawn before the data.
        for (size_t fill = 2 * i; fill < 2 * i + 2; ++fill) {
            SCOPED_TRACE(fill % 2 ? "after the data" : "before the data");
            EXPECT_EQ(read.fills[fill].rop, 204);
            EXPECT_TRUE(read.fills[fill].transparent);
        }
        for (size_t raster = 4 * i; raster < 4 * i + 4; ++raster) {
            SCOPED_TRACE(raster % 4 < 2 ? "before the data" : "after the data");
            EXPECT_EQ(read.rasters[raster].rop, 204);
            EXPECT_FALSE(read.rasters[raster].transparent);
            EXPECT_TRUE(read.rasters[raster].patternTransparent);
        }
    }
}

TEST_F(Pcl5eColor, PalettesGoOutPlainOrNotAtAll) {
    GConfiguration* configuration = configurationWithCapabilities({});
    configuration->add(new GValueAttribute(1, setting::deviceColorKind));
    auto* document = new GState(setting::documentState);
    document->add(new GValueAttribute(1, setting::colorMode));
    startJob(configuration, document);
    fWriter->configurePalettes();
    const PclReadResult read = takeRead();
    ASSERT_FALSE(read.tokens.empty());
    // The colour mode command comes before the first palette.
    EXPECT_EQ(read.tokens[0].text(), "ESC&b1M");
    EXPECT_EQ(fWriter->colorMode(), 0);
    const auto defined = read.escapes('*', 'v', 'W');
    ASSERT_EQ(defined.size(), 9u);
    // The palettes are not all alike: the first and the fourth definition differ in their second
    // and third bytes.
    EXPECT_EQ(defined[0]->data, std::string("\x02\x03\x08\x08\x08\x08", 6));
    EXPECT_EQ(defined[3]->data, std::string("\x02\x01\x01\x08\x08\x08", 6));
    // This document has no colour control settings, so the palettes carry no adjustments.
    EXPECT_EQ(read.escapes('*', 'o', 'W').size(), 0u);
    // Nine palettes, then palette 1 selected.
    const auto selected = read.escapes('&', 'p', 'S');
    ASSERT_EQ(selected.size(), 10u);
    EXPECT_EQ(selected.back()->number(), 1);
}

TEST_F(Pcl5eColor, MonochromeJobsSendNoPalettes) {
    auto* document = new GState(setting::documentState);
    document->add(new GValueAttribute(3, setting::colorMode));
    startJob(configurationWithCapabilities({}), document);
    fWriter->configurePalettes();
    EXPECT_EQ(take(), "");
    // The mode is settled even though nothing was written: setting 3 reads back as 2.
    EXPECT_EQ(fWriter->colorMode(), 2);
}

TEST_F(Pcl5eColor, ColourChoicesExtendEachPalette) {
    startJob(separatePalettes(), colourDocument(0));
    fWriter->configurePalettes();
    const PclReadResult read = takeRead();
    const auto adjustments = read.escapes('*', 'o', 'W');
    ASSERT_EQ(adjustments.size(), 9u);
    // Palette 1 serves text (colour map 15 gives 1), palette 2 vectors (2).
    EXPECT_EQ(adjustments[0]->data, std::string("\x06\x04\x01", 3));
    EXPECT_EQ(adjustments[1]->data, std::string("\x06\x04\x02", 3));
    // With the plain hue-wise attribute each palette gets one ESC*o and one ESC*t command; the
    // enhanced attribute in the next test does without ESC*t.
    EXPECT_EQ(read.escapes('*', 't', 'J').size(), 9u);
}

TEST_F(Pcl5eColor, EnhancedChoicesFollowThePalettes) {
    GConfiguration* configuration = configurationWithCapabilities({});
    // The eight values in the four maps all differ, so each can be traced to its place in the
    // output below.
    configuration->add(
        mapOf(setting::neutralGreysChoiceMap,
              {{70, new GValueAttribute(5, 0)}, {80, new GValueAttribute(6, 0)}, {91, new GValueAttribute(7, 0)}}));
    configuration->add(
        mapOf(setting::halftoneChoiceMap,
              {{41, new GValueAttribute(1, 0)}, {51, new GValueAttribute(2, 0)}, {61, new GValueAttribute(3, 0)}}));
    configuration->add(mapOf(setting::edgeControlChoiceMap, {{95, new GValueAttribute(9, 0)}}));
    configuration->add(mapOf(setting::srgbColorChoiceMap, {{98, new GValueAttribute(4, 0)}}));
    auto* document = new GState(setting::documentState);
    document->add(new GValueAttribute(0, setting::colorMode));
    document->add(new GValueAttribute(1, setting::colorControlMode));
    document->add(new GHuewiseEnhancedAttribute(301));
    startJob(configuration, document);
    fWriter->configurePalettes();
    const PclReadResult read = takeRead();
    EXPECT_TRUE(read.escapes('*', 'o', 'W').size() == 9u);
    EXPECT_TRUE(read.escapes('*', 't', 'J').empty());
    std::string choices;
    for (const PclToken* token : read.escapes('*', 'o', 'W'))
        choices += token->data;
    // Nine commands of four bytes, the last byte being the chosen value. The neutral greys 5, 6
    // and 7 follow a second byte of 04, the halftones 1, 2 and 3 one of 00, the edge control 9 one
    // of 03 and the sRGB colour 4 one of 01.
    EXPECT_EQ(hexOf(choices), "09 04 00 05 09 00 00 01 09 04 01 06 09 00 01 02 09 04 02 07 "
                              "09 00 02 03 09 02 03 01 09 03 03 09 09 01 03 04");
    // The adjustments come after palette 9.
    size_t lastPalette = 0, firstChoice = read.tokens.size();
    // Keeps the last selection of palette 9 and the first adjustment, so the comparison covers
    // every pair of them.
    for (size_t i = 0; i < read.tokens.size(); ++i) {
        if (read.tokens[i].text() == "ESC&p9S")
            lastPalette = i;
        if (read.tokens[i].parameter == '*' && read.tokens[i].group == 'o')
            firstChoice = std::min(firstChoice, i);
    }
    EXPECT_LT(lastPalette, firstChoice);
    // Vector graphics have their own neutral greys: palette 2 serves them.
    fWriter->enterGl2Mode(0);
    take();
    GCountedRef paint(colourPaint(0, 0, 255));
    fWriter->setPenColor(static_cast<GColorPaint*>(paint.get()));
    // Palette 1 was not selected by hand here, so the blue pen sends its colour alone, without a
    // step out of GL/2.
    EXPECT_EQ(take(), "PC1,0,0,255");
}

TEST(Pcl5ePatternTable, IdsAreUsedAgainAfter256Definitions) {
    GPcl5e writer;
    GPclPatternTable& table = *writer.patternTable();
    WORD index = 0;
    for (int i = 0; i < 256; ++i)
        table.allocatePatternId(index);
    // Indices count from 0, so the 256th definition gets 255.
    EXPECT_EQ(index, 255);
    EXPECT_EQ(table.usedCount(), 256);
    table.allocatePatternId(index);
    // The table is full, so the next definition takes over the first entry, and the count stays
    // where it was.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(table.usedCount(), 256);
}

TEST(Pcl5ePatternTable, AGreyIsFoundOnlyInsideItsBounds) {
    GPcl5e writer;
    GPclPatternTable& table = *writer.patternTable();
    WORD index = 0;
    table.allocatePatternId(index);
    GPclPatternTable::Entry entry;
    entry.kind = GPclPatternTable::kGrey;
    entry.data[0] = 2;
    // The entry covers greys from data[1] up to but not including data[2]: 96 and 127 are found,
    // 95 and 128 are not. In the query data[1] is the grey itself.
    entry.data[1] = 96;
    entry.data[2] = 128;
    table.storePattern(index, entry);
    GPclPatternTable::Entry query;
    query.kind = GPclPatternTable::kGrey;
    for (const auto& [grey, found] : {std::pair{95, 0}, {96, 1}, {127, 1}, {128, 0}}) {
        query.data[1] = static_cast<BYTE>(grey);
        EXPECT_EQ(table.findGreyPattern(query, index), found) << grey;
    }
    // Grey 100 lies inside the bounds, so it is the query's kind alone that makes the search fail.
    query.kind = GPclPatternTable::kRaster;
    query.data[1] = 100;
    EXPECT_EQ(table.findGreyPattern(query, index), 0);
}

// A grey found once is remembered, but an entry defined again, or freed for
// the next definition, no longer answers for it.
TEST(Pcl5ePatternTable, AGreyIsNotFoundInAnEntryDefinedAgain) {
    GPcl5e writer;
    GPclPatternTable& table = *writer.patternTable();
    GPclPatternTable::Entry grey;
    grey.kind = GPclPatternTable::kGrey;
    grey.data[1] = 96;
    grey.data[2] = 128;
    GPclPatternTable::Entry query;
    query.kind = GPclPatternTable::kGrey;
    query.data[1] = 100;
    WORD index = 0;
    table.allocatePatternId(index);
    table.storePattern(index, grey);
    // This search succeeds first, so that there is a remembered answer for the next step to make
    // stale.
    ASSERT_EQ(table.findGreyPattern(query, index), 1);
    GPclPatternTable::Entry raster;
    raster.kind = GPclPatternTable::kRaster;
    // The entry changes its kind in place, without a new allocation.
    table.storePattern(0, raster);
    EXPECT_EQ(table.findGreyPattern(query, index), 0) << "defined again as a raster pattern";
    // The grey is stored and found once more, so that the second way of losing it also starts from
    // a remembered answer.
    table.storePattern(0, grey);
    ASSERT_EQ(table.findGreyPattern(query, index), 1);
    // One entry is in use. The first 255 calls take 1 to 255, and the last comes round to 0, the
    // grey's own entry.
    for (int i = 0; i < 256; ++i)
        table.allocatePatternId(index);
    EXPECT_EQ(index, 0);
    // The allocation alone is enough: nothing has been stored over the grey yet.
    EXPECT_EQ(table.findGreyPattern(query, index), 0) << "freed for the next definition";
}

}  // namespace
