// Where the PCL 5e writer's characters go: through the cursor inside the
// printable area or the clip, as GL/2 labels across its edge, nowhere
// outside; fixed-pitch runs in one piece; the page fonts of the per-glyph
// path.

#include "graphics/clip.h"
#include "graphics/graphic_bundle.h"
#include "graphics/transform_attribute.h"
#include "pipeline/null_command.h"
#include "tests/pcl5e/text_fixture.h"

#include <cstdint>
#include <string>

namespace {

size_t textCountOf(const std::string& all, const std::string& text) {
    size_t count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
        ++count;
    return count;
}

}  // namespace

class Pcl5ePlacement : public TextTest {
protected:
    /// A printer font double in the symbol set, fixed pitch or not.
    GFont& courier(bool fixedPitch) {
        return fontDouble("Courier", 83, [&](GFontCreationRecord& r) {
            r.description.charSet = 3;
            r.description.fixedPitch = fixedPitch ? 1 : 0;
        });
    }

    void startCourierJob() {
        startTextJob(false, {residentFont("Courier", "#1B(s#HEIGHTV", {3, 4})});
    }
};

TEST_F(Pcl5ePlacement, AFixedPitchRunGoesAfterOneCursorCommand) {
    startCourierJob();
    const PclReadResult read = print(byteRun(courier(true), std::string("A\tB"), 3, {600, 600}, 50));
    EXPECT_EQ(read.escapes('*', 'p', 'X').size(), 1u) << read.summary();
    const auto data = read.escapes('&', 'p', 'X');
    ASSERT_EQ(data.size(), 1u) << read.summary();
    EXPECT_EQ(data[0]->data, "A\tB");
}

TEST_F(Pcl5ePlacement, AProportionalRunPlacesEachCharacterAndShieldsControls) {
    startCourierJob();
    const PclReadResult read = print(byteRun(courier(false), std::string("A\tB"), 3, {600, 600}, 50));
    const std::string all = read.summary();
    EXPECT_NE(all.find("ESC*p450X ESC*p600Y BYTE 41 ESC*p500X ESC&p1X[1] ESC*p550X BYTE 42"), std::string::npos)
        << all;
}

// A TrueType character across the printable area's edge prints as the part
// of its bitmap inside the area, a picture between the characters the
// cursor places, the one after it placed afresh.
TEST_F(Pcl5ePlacement, ATrueTypeCharacterAcrossTheEdgeIsAPictureBetweenCursorCharacters) {
    startTextJob(true);
    GTTFont& font = dejaVu();
    const PclReadResult read = print(run(font, unicode(u"AWB"), kUnicodeCodes, {}, 0, 1,
                                         {{1000, 600}, {4930, 600}, {1100, 600}}));
    const std::string all = read.summary();
    EXPECT_EQ(all.find("LO21"), std::string::npos) << all;
    const size_t picture = all.find("ESC*r1A");
    ASSERT_NE(picture, std::string::npos) << all;
    EXPECT_LT(all.find("BYTE 41"), picture);
    const size_t end = all.find("ESC*rC", picture);
    ASSERT_NE(end, std::string::npos);
    // The picture's columns end at the printable area's right edge, 4950.
    const auto across = read.escapes('*', 'p', 'X');
    const auto widths = read.escapes('*', 'r', 'S');
    ASSERT_EQ(widths.size(), 1u) << all;
    ASSERT_GE(across.size(), 3u) << all;
    EXPECT_EQ(across[1]->number() + 150 + widths[0]->number(), 4950) << all;
    EXPECT_LT(end, all.find("ESC*p950X", end));
    EXPECT_LT(all.find("ESC*p950X", end), all.find("BYTE 42", end));
}

// A character is judged by its ink, not its advance: a run whose last
// advance ends on the printable area's right edge (4950) lies inside it.
// The engine cuts its page at the printable area's top and bottom itself,
// and drops a character only when its cursor point lies off its logical
// page, which runs the paper's length: a run whose baseline lies on the
// bottom edge (6480), descenders and all, goes through the cursor too.
TEST_F(Pcl5ePlacement, RunsEndingOnTheRightOrBottomEdgeGoAsCursorCharacters) {
    startTextJob(true);
    const auto fixedPitch = [](GFontCreationRecord& r) { r.description.fixedPitch = 1; };
    GTTFont& mono = dejaVu(83, fixedPitch, 2);
    GTTFont& serif = dejaVu(83, [](GFontCreationRecord&) {}, 4);
    std::vector<GPoint> serifPositions;
    for (SHORT i = 0; i < 10; ++i)
        serifPositions.push_back(GPoint{static_cast<SHORT>(600 + 45 * i), 6480});
    const struct {
        const char* name;
        GTextStringGraphic* run;
        size_t characters;
    } cases[] = {
        {"right edge", run(mono, unicode(u"the"), kUnicodeCodes, {}, 0, 1, {{4800, 600}, {4850, 600}, {4900, 600}}),
         3},
        {"bottom edge", run(serif, unicode(u"toner page"), kUnicodeCodes, {}, 0, 1, serifPositions), 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PclReadResult read = print(c.run);
        const std::string all = read.summary();
        EXPECT_TRUE(read.escapes('*', 'r', 'A').empty()) << all;
        EXPECT_TRUE(read.rasters.empty()) << all;
        EXPECT_TRUE(read.instructions("LB").empty()) << all;
        EXPECT_GE(textCountOf(all, "BYTE "), c.characters) << all;
    }
}

TEST_F(Pcl5ePlacement, ACharacterWhollyOutsideSendsNothing) {
    startCourierJob();
    const PclReadResult read = print(byteRun(courier(false), std::string("ABC"), 3, {4900, 600}, 2000));
    const std::string all = read.summary();
    EXPECT_EQ(textCountOf(all, "BYTE 4"), 0u) << all;  // A crosses the edge, B and C lie outside
    EXPECT_EQ(read.instructions("LB").size(), 1u);
    const PclReadResult next = print(byteRun(courier(false), std::string("AB"), 3, {-2000, 600}, 2600));
    EXPECT_NE(next.summary().find("ESC*p450X ESC*p600Y BYTE 42"), std::string::npos) << next.summary();
}

TEST_F(Pcl5ePlacement, AnInsideClipNarrowsTheArea) {
    startCourierJob();
    GTextStringGraphic* graphic = byteRun(courier(false), std::string("AB"), 3, {1500, 600}, 600);
    auto* bundle = new GGraphicBundle();
    bundle->add(new GClipToSingleRectangle(GRect{1000, 0, 2000, 6000}, 0, 1, 177));
    graphic->setAttributes(bundle);
    const std::string all = print(graphic).summary();
    EXPECT_EQ(textCountOf(all, "BYTE 41"), 1u) << all;
    EXPECT_EQ(textCountOf(all, "BYTE 42"), 0u) << all;  // at 2100: outside the clip
}

// A printer cuts characters at no clip: under a clip of two rectangles the
// run goes once for each, its characters in the gap between them nowhere.
TEST_F(Pcl5ePlacement, ARunUnderAClipOfTwoRectanglesPrintsInEachAndNotBetween) {
    startCourierJob();
    GTextStringGraphic* graphic = byteRun(courier(false), std::string("ABC"), 3, {1100, 600}, 500);
    auto* bundle = new GGraphicBundle();
    bundle->add(new GClipToRectangle(std::vector<GRect>{{1000, 0, 1500, 6000}, {2000, 0, 2500, 6000}}, 0, 1, 177));
    graphic->setAttributes(bundle);
    const std::string all = print(graphic).summary();
    EXPECT_EQ(textCountOf(all, "BYTE 41"), 1u) << all;
    EXPECT_EQ(textCountOf(all, "BYTE 42"), 0u) << all;  // at 1600: between the rectangles
    EXPECT_EQ(textCountOf(all, "BYTE 43"), 1u) << all;
}

// A printer cuts labels at the picture frame only: a character across a
// clip's edge goes as the part of its bitmap inside the clip, a picture
// whose columns end at the clip's edge, and no label.
TEST_F(Pcl5ePlacement, ACharacterAcrossAClipsEdgePrintsAsThePartOfItsBitmapInside) {
    startTextJob(true);
    GTextStringGraphic* graphic = run(dejaVu(400), unicode(u"W"), kUnicodeCodes, {1900, 600});
    auto* bundle = new GGraphicBundle();
    bundle->add(new GClipToSingleRectangle(GRect{1000, 0, 2000, 6000}, 0, 1, 177));
    graphic->setAttributes(bundle);
    const PclReadResult read = print(graphic);
    EXPECT_TRUE(read.instructions("LB").empty()) << read.summary();
    const auto starts = read.escapes('*', 'r', 'A');
    const auto widths = read.escapes('*', 'r', 'S');
    const auto across = read.escapes('*', 'p', 'X');
    ASSERT_EQ(starts.size(), 1u) << read.summary();
    ASSERT_EQ(widths.size(), 1u) << read.summary();
    ASSERT_FALSE(across.empty()) << read.summary();
    // The cursor counts from the printable area's left edge, 150 dots in.
    const std::int64_t left = across.back()->number() + 150;
    EXPECT_GE(left, 1900);
    EXPECT_EQ(left + widths[0]->number(), 2000) << read.summary();
}

TEST_F(Pcl5ePlacement, TwoByteRunModeSendsChunksOf126) {
    startCourierJob();
    GFont& font = fontDouble("Courier", 83, [](GFontCreationRecord& r) {
        r.description.charSet = 4;
        r.description.fixedPitch = 1;
    });
    std::vector<WORD> codes(300, 'x');
    codes[7] = 9;
    const PclReadResult read = print(run(font, codes, 4, {600, 600}, 10));
    std::vector<size_t> chunks;
    for (const PclToken* token : read.escapes('&', 'p', 'X'))
        chunks.push_back(token->data.size());
    EXPECT_EQ(chunks, (std::vector<size_t>{126, 126, 48})) << read.summary();
}

TEST_F(Pcl5ePlacement, PageOnesHeaderGoesWithAnIdOfItsOwnBeforeItsCharacter) {
    startTextJob(false);
    GBitmapFont& font = dejaVuBitmap(83, [](GFontCreationRecord& r) { r.description.lastChar = 700; });
    const PclReadResult read = print(run(font, {36, 600, 37}, kGlyphIndexCodes));
    const auto headers = read.escapes(')', 's', 'W');
    ASSERT_EQ(headers.size(), 2u) << read.summary();
    const auto ids = read.escapes('*', 'c', 'D');
    const std::string all = read.summary();
    // The second header is page 1's; its character 256 goes as code 0.
    const size_t secondHeader = all.find("ESC)s68W", all.find("ESC)s68W") + 1);
    ASSERT_NE(secondHeader, std::string::npos);
    EXPECT_LT(secondHeader, all.find("ESC*c0E"));
    std::set<long> distinct;
    for (const PclToken* id : ids)
        distinct.insert(static_cast<long>(id->number()));
    EXPECT_EQ(distinct.size(), 2u);
    const auto selects = read.escapes('(', 0, 'X');
    ASSERT_EQ(selects.size(), 3u);
    EXPECT_EQ(selects[0]->number(), selects[2]->number());
    EXPECT_NE(selects[0]->number(), selects[1]->number());
    EXPECT_NE(all.find("ESC&p1X[1]"), std::string::npos);  // code 0 of page 1
}

// A control code's character across the edge goes in no label, where the
// printer would act on it: a TrueType font's goes as the picture of its
// glyph, as the others do.
TEST_F(Pcl5ePlacement, AControlCodeAcrossTheEdgeGoesAsAPictureNotInALabel) {
    startTextJob(true);
    GTTFont& font = dejaVu();
    const PclReadResult read = print(run(font, {'W', 3, 9}, kUnicodeCodes, {}, 0, 1,
                                         {{4930, 600}, {4935, 600}, {4940, 600}}));
    EXPECT_TRUE(read.instructions("LB").empty()) << read.summary();
    EXPECT_TRUE(read.escapes('&', 'p', 'X').empty()) << read.summary();
    EXPECT_EQ(read.escapes('*', 'r', 'A').size(), 3u) << read.summary();
}

// A page placed and scaled by a filter gets its transform from a command
// before its drawings, whose own bundles hold none: the text still lands
// where the transform puts it, x * s - the printable origin x (150) + the
// offset across and y * s + the offset down, and its TrueType font is
// selected at s times its height (83 dots, 9.96 points, to the quarter).
TEST_F(Pcl5ePlacement, TextFollowsThePageTransformAnEarlierCommandSent) {
    startTextJob(true);
    GTTFont& font = dejaVu();
    const struct {
        float scale;
        GPoint offset;
        const char* x;
        const char* y;
        const char* points;
    } cases[] = {
        {0.5f, {1000, 2000}, "1150", "2300", "5.00"},
        {1.0f, {150, 120}, "600", "720", "10.00"},
        {0.25f, {2000, 3000}, "2000", "3150", "2.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        auto* placement = new GGraphicBundle();
        placement->add(new GTransformAttribute(0, c.offset, GScaleFactors{c.scale, c.scale}));
        ASSERT_EQ(send(new GNullCommand(placement, 0)), 0);
        GTextStringGraphic* graphic = run(font, unicode(u"A"), kUnicodeCodes);
        graphic->setAttributes(new GGraphicBundle());
        const PclReadResult read = print(graphic);
        const auto across = read.escapes('*', 'p', 'X');
        const auto down = read.escapes('*', 'p', 'Y');
        const auto heights = read.escapes('(', 's', 'V');
        ASSERT_EQ(across.size(), 1u) << read.summary();
        ASSERT_EQ(down.size(), 1u) << read.summary();
        ASSERT_EQ(heights.size(), 1u) << read.summary();
        EXPECT_EQ(across[0]->value, c.x);
        EXPECT_EQ(down[0]->value, c.y);
        EXPECT_EQ(heights[0]->value, c.points);
    }
}
