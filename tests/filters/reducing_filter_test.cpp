/*
 * Drives GReducingFilter with solid rectangle commands and checks what it answers, and when.
 * Rectangles are held in the filter and answered with a no-command until a page end, another
 * command or a rectangle it cannot hold releases them, cut so that overlapping areas are sent
 * once. Each Solid is turned into a command by solid(), run through the fixture's filter, and the
 * answers are collected in an Output. The exact pieces are compared where they are known;
 * elsewhere RectanglePainter paints input and output on two pages that must match. The filter
 * keeps its held rectangles between calls, so a test that loops over cases has to call SetUp
 * before each.
 */
#include "filters/reducing_filter.h"

#include "framework/settings/setting_ids.h"
#include "graphics/fill_mode.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_paint.h"
#include "graphics/rendering_value_attribute.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/null_command.h"
#include "pipeline/state_commands.h"
#include "tests/filters/content_filter_support.h"
#include "tests/filters/rectangle_painter.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

// With no source, RectanglePainter reads only bits 0, 1, 4 and 5 of the code, at index pattern * 4
// + destination. 0xF0 has bits 4 and 5 set, so the result is the pattern; 0x5A has bits 1 and 4,
// so it is 1 where pattern and destination differ.
constexpr WORD kCopy = 0xF0;
constexpr WORD kXor = 0x5A;

// A plain description of one rectangle command, kept as a value so that the same rectangle can be
// sent to the filter and later painted for comparison.
struct Solid {
    Solid(GRect area, std::array<BYTE, 3> paint, WORD operation = kCopy, std::optional<GRect> clipArea = {})
        : rect(area), colour(paint), rop(operation), clip(clipArea) {}

    GRect rect;
    std::array<BYTE, 3> colour;
    WORD rop;
    std::optional<GRect> clip;  // none: clipped to the page
    // 0 paints inside the clip, 1 outside it, as RectanglePainter::clipLets reads it. It has no
    // effect without a clip, and the constructor leaves it at 0.
    LONG region = 0;
};

// Builds a new command and bundle on every call, so what the filter does to one cannot reach the
// copy painted by expectSamePixels. The brush, its colour paint and the raster operation have to
// be set, because RectanglePainter::paint follows them directly.
GRectangleGraphic* solid(const Solid& s) {
    auto* bundle = new GGraphicBundle();
    bundle->setPen(new GNoPen());
    bundle->setBrush(new GBrush(new GColorPaint(new GRGBColor(s.colour[0], s.colour[1], s.colour[2], 255)), 0));
    bundle->setRasterOperation(new GRasterOperation(s.rop, 0, 0));
    if (s.clip)
        bundle->setClip(new GClipToSingleRectangle(*s.clip, s.region, 0, 177));
    else
        bundle->setClip(new GClipToPage(setting::clip));
    bundle->setFillMode(new GFillMode(1, 0));
    bundle->setJoint(new GJoint(2, 0));
    return new GRectangleGraphic(s.rect, bundle, 0);
}

/// What came out of the filter, the answers held.
struct Output {
    // These references keep alive the commands that the raw pointers below point to, so an Output
    // must outlive any use of its commands.
    std::vector<GCountedRef> answers;
    std::vector<GCommand*> commands;  // laid flat, no-commands left out

    void take(GCountedRef answer) {
        for (GCommand* command : flatten(answer.get())) {
            if (command->isA() != GNoCommand::kClassNumber)
                commands.push_back(command);
        }
        // Moved only after the loop, which still reads the answer.
        answers.push_back(std::move(answer));
    }
};

class Reducing : public ::testing::Test {
protected:
    // Also called by hand at the top of each table case and random run, so that nothing held from
    // the one before leaks into the next.
    void SetUp() override {
        fFilter.reset();
        runThrough(fFilter, new GDocumentStart(u"doc", u"LPT1:", nullptr, nullptr, 0));
    }

    /// Sends the rectangles, then a page end; answers what came out.
    Output send(const std::vector<Solid>& rectangles) {
        Output out;
        for (const Solid& s : rectangles)
            out.take(runThrough(fFilter, solid(s)));
        out.take(runThrough(fFilter, new GPageEnd(0)));
        return out;
    }

    GReducingFilter fFilter{1112};
};

GRect rectOf(const GCommand* command) {
    return const_cast<GRectangleGraphic*>(static_cast<const GRectangleGraphic*>(command))->boundingBox();
}

const GGraphicBundle* bundleOf(const GCommand* command) {
    return static_cast<const GGraphicBundle*>(command->peekAttributes());
}

WORD ropOf(const GCommand* command) {
    return static_cast<const GRasterOperation*>(bundleOf(command)->rasterOperation())->rop();
}

// Valid only for a brush with a colour paint, which is what solid() makes; the fourth colour
// component is left out.
std::array<BYTE, 3> colourOf(const GCommand* command) {
    const auto* brush = static_cast<const GBrush*>(bundleOf(command)->brush());
    const GRGBColor colour = static_cast<const GColorPaint*>(brush->paint())->color()->toRGBColor();
    return {colour.red(), colour.green(), colour.blue()};
}

/// Paints `rectangles` and what the filter made of them on one page each.
void expectSamePixels(const std::vector<Solid>& rectangles, const Output& out) {
    // Covers x from -20 to 99 and y from -20 to 79. Anything outside is not compared, so new cases
    // must stay within it. Both pages need the same origin and size, since firstDifference
    // compares them index by index.
    RectanglePainter given(-20, -20, 120, 100);
    for (const Solid& s : rectangles) {
        GCountedRef command(solid(s));
        given.paint(static_cast<GCommand*>(command.get()));
    }
    RectanglePainter sent(-20, -20, 120, 100);
    // The page end and other commands in the output need no filtering here, as the painter ignores
    // all but rectangle graphics.
    for (GCommand* command : out.commands)
        sent.paint(command);
    EXPECT_EQ(given.firstDifference(sent), "");
}

// Each held rectangle goes out with every part it came with.
TEST_F(Reducing, SeparateRectanglesWaitForThePageEndAndGoOutInDrawingOrder) {
    const std::vector<Solid> rectangles = {
        {{0, 0, 10, 10}, {255, 0, 0}},
        {{20, 0, 30, 10}, {0, 255, 0}, kCopy, GRect{18, 0, 28, 8}},
        {{40, 0, 50, 10}, {0, 0, 255}, kXor},
    };
    Output out;
    for (const Solid& s : rectangles) {
        const GCountedRef answer = runThrough(fFilter, solid(s));
        EXPECT_EQ(static_cast<GCommand*>(answer.get())->isA(), GNoCommand::kClassNumber);
    }
    out.take(runThrough(fFilter, new GPageEnd(0)));
    ASSERT_EQ(classesOf(out.commands), (std::vector<RWClassID>{659, 659, 659, GPageEnd::kClassNumber}));
    EXPECT_EQ(rectOf(out.commands[0]), (GRect{0, 0, 10, 10}));
    // The area {20, 0, 30, 10} meets the clip {18, 0, 28, 8} in {20, 0, 28, 8}. The clip itself
    // goes out unchanged, as checked further down.
    EXPECT_EQ(rectOf(out.commands[1]), (GRect{20, 0, 28, 8})) << "cut to its clip";
    EXPECT_EQ(rectOf(out.commands[2]), (GRect{40, 0, 50, 10}));
    EXPECT_EQ(colourOf(out.commands[1]), (std::array<BYTE, 3>{0, 255, 0}));
    EXPECT_EQ(ropOf(out.commands[2]), kXor);
    const auto* clip = static_cast<const GClip*>(bundleOf(out.commands[1])->clip());
    ASSERT_TRUE(clip->isKindOf(GClipToSingleRectangle::kClassNumber));
    EXPECT_EQ(static_cast<const GClipToSingleRectangle*>(clip)->rectangle(), (GRect{18, 0, 28, 8}));
    EXPECT_TRUE(bundleOf(out.commands[0])->clip()->isKindOf(GClipToPage::kClassNumber));
    for (const GCommand* command : {out.commands[0], out.commands[1], out.commands[2]}) {
        EXPECT_TRUE(bundleOf(command)->pen()->isKindOf(GNoPen::kClassNumber));
        EXPECT_EQ(static_cast<const GFillMode*>(bundleOf(command)->fillMode())->fillRule(), 1);
        EXPECT_NE(bundleOf(command)->joint(), nullptr);
    }
    EXPECT_EQ(fFilter.heldCount(), 0u);
}

struct CutCase {
    const char* name;
    std::vector<Solid> rectangles;
    // In the order they go out, without the closing page end; sentRops runs parallel to it.
    std::vector<GRect> sentRects;
    std::vector<WORD> sentRops;
};

TEST_F(Reducing, OverlappingAreasAreSentOnce) {
    const std::array<BYTE, 3> red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
    // In the first case the 40 x 40 red square is split around the blue one into a left piece, a
    // right piece, a top strip of full width and a bottom piece only as wide as the hole: 300 +
    // 600 + 400 + 200, plus 100 for the blue, is 1600. As no two pieces overlap, blue may go out
    // second. In the XOR case, red over black gives 255 ^ 0, 0 ^ 0, 0 ^ 0, which is red itself, so
    // a copy does the same.
    const CutCase cases[] = {
        {"opaque inside a held one: the held one is cut around it",
         {{{0, 0, 40, 40}, red}, {{10, 10, 20, 20}, blue}},
         {{0, 10, 10, 40}, {10, 10, 20, 20}, {20, 10, 40, 40}, {0, 0, 40, 10}, {10, 20, 20, 40}},
         {kCopy, kCopy, kCopy, kCopy, kCopy}},
        {"opaque over part of a held one: the held one is cut, the new one whole after",
         {{{0, 0, 40, 40}, red}, {{30, 10, 50, 20}, blue}},
         {{0, 10, 30, 40}, {0, 0, 40, 10}, {30, 20, 40, 40}, {30, 10, 50, 20}},
         {kCopy, kCopy, kCopy, kCopy}},
        {"opaque covering a held one: the held one goes",
         {{{10, 10, 20, 20}, red}, {{0, 0, 40, 40}, blue}},
         {{0, 0, 40, 40}},
         {kCopy}},
        {"two equal XORs of one colour: both vanish",
         {{{0, 0, 10, 10}, red, kXor}, {{0, 0, 10, 10}, red, kXor}},
         {},
         {}},
        {"XOR inside opaque black: an opaque copy there, black cut around",
         {{{0, 0, 30, 30}, black}, {{10, 10, 20, 20}, red, kXor}},
         {{0, 10, 10, 30}, {10, 10, 20, 20}, {20, 10, 30, 30}, {0, 0, 30, 10}, {10, 20, 20, 30}},
         {kCopy, kCopy, kCopy, kCopy, kCopy}},
        {"rectangles that touch are not cut",
         {{{0, 0, 10, 10}, red}, {{10, 0, 20, 10}, blue}},
         {{0, 0, 10, 10}, {10, 0, 20, 10}},
         {kCopy, kCopy}},
        {"a rectangle without a clip keeps its area in negative coordinates",
         {{{-15, -10, 5, 5}, red}},
         {{-15, -10, 5, 5}},
         {kCopy}},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const Output out = send(c.rectangles);
        // One more for the page end. The assertion must stop the test here, since the loop indexes
        // the commands by the expected count.
        ASSERT_EQ(out.commands.size(), c.sentRects.size() + 1);
        for (size_t i = 0; i < c.sentRects.size(); ++i) {
            EXPECT_EQ(rectOf(out.commands[i]), c.sentRects[i]) << i;
            // Only the low byte holds the ternary code that the painter applies, so the rest of
            // the word is not compared.
            EXPECT_EQ(ropOf(out.commands[i]) & 0xFF, c.sentRops[i]) << i;
        }
        expectSamePixels(c.rectangles, out);
    }
}

// Over green the red XOR gives (255, 255, 0), over blue (255, 0, 255) and over the white page
// between them (0, 255, 255), so no single opaque colour could stand in for it. No page end is
// sent: the answer to the XOR command alone must carry all three.
TEST_F(Reducing, AnXorOverAnotherColourReleasesEverythingInPlaceOfTheCommand) {
    runThrough(fFilter, solid({{0, 0, 30, 30}, {0, 255, 0}}));
    runThrough(fFilter, solid({{40, 0, 50, 10}, {0, 0, 255}}));
    Output out;
    out.take(runThrough(fFilter, solid({{20, 0, 45, 10}, {255, 0, 0}, kXor})));
    ASSERT_EQ(out.commands.size(), 3u) << "the two held ones and the new one, whole";
    EXPECT_EQ(rectOf(out.commands[2]), (GRect{20, 0, 45, 10}));
    EXPECT_EQ(ropOf(out.commands[2]), kXor);
    EXPECT_EQ(fFilter.heldCount(), 0u);
    expectSamePixels({{{0, 0, 30, 30}, {0, 255, 0}}, {{40, 0, 50, 10}, {0, 0, 255}}, {{20, 0, 45, 10}, {255, 0, 0}, kXor}},
                     out);
}

struct RefusedCase {
    const char* name;
    // Changes one part of the bundle before the filter sees it. The take calls hand the part over
    // to the caller, hence the delete in the cases that remove one.
    std::function<void(GGraphicBundle&)> spoil;
};

TEST_F(Reducing, ARectangleItCannotHoldReleasesTheHeldOnesAndFollowsThemUnchanged) {
    const RefusedCase cases[] = {
        {"a visible pen", [](GGraphicBundle& b) { b.setPen(new GPen(2, new GColorPaint(new GRGBColor()), 0)); }},
        {"a raster-paint brush", [](GGraphicBundle& b) { b.setBrush(new GBrush(new GRasterPaint(), 0)); }},
        {"no brush", [](GGraphicBundle& b) { delete b.takeBrush(); }},
        {"no raster operation", [](GGraphicBundle& b) { delete b.takeRasterOperation(); }},
        {"a path clip", [](GGraphicBundle& b) { b.setClip(new GClipToPath(new GPathGraphic(), 0, 0, 177)); }},
        {"a rectangle-list clip",
         [](GGraphicBundle& b) { b.setClip(new GClipToRectangle(GRect{0, 0, 5, 5}, 0, 0, 177)); }},
        {"the outside of its clip",
         [](GGraphicBundle& b) { b.setClip(new GClipToSingleRectangle(GRect{0, 0, 5, 5}, 1, 0, 177)); }},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        runThrough(fFilter, solid({{0, 0, 10, 10}, {255, 0, 0}}));
        GRectangleGraphic* refused = solid({{2, 2, 8, 8}, {0, 0, 255}});
        c.spoil(*static_cast<GGraphicBundle*>(refused->peekAttributes()));
        // Copied before the command is sent, so that a part taken out or replaced by the filter
        // shows up in the comparison.
        const GCountedRef expectedBundle(refused->peekAttributes()->deepCopy());
        Output out;
        out.take(runThrough(fFilter, refused));
        ASSERT_EQ(out.commands.size(), 2u);
        // The refused rectangle lies inside this one, yet the held one goes out whole: a refusal
        // must not have cut anything first.
        EXPECT_EQ(rectOf(out.commands[0]), (GRect{0, 0, 10, 10}));
        // Compares pointers: the very command that was sent comes out, not one rebuilt from its
        // parts.
        EXPECT_EQ(out.commands[1], refused);
        EXPECT_TRUE(refused->peekAttributes()->equalContents(expectedBundle.get())) << "its bundle is intact";
        EXPECT_EQ(fFilter.heldCount(), 0u);
    }
}

TEST_F(Reducing, AnyOtherCommandReleasesTheHeldOnesFirstAndNothingIsHeldWithoutNeed) {
    // With nothing held the answer is the command itself, not a composite around it.
    const GCountedRef alone = runThrough(fFilter, new GNullCommand(0));
    EXPECT_EQ(static_cast<GCommand*>(alone.get())->isA(), GNullCommand::kClassNumber);
    // There is no SetUp between the rounds, so each also shows that the filter holds again after
    // the release before it, even after a job abort.
    for (GCommand* next : std::initializer_list<GCommand*>{new GNullCommand(0), new GJobAbort(0),
                                                           new GDocumentEnd(u"doc", u"LPT1:", 0)}) {
        runThrough(fFilter, solid({{0, 0, 10, 10}, {255, 0, 0}}));
        // Read before the command is handed to the filter.
        const RWClassID kind = next->isA();
        Output out;
        out.take(runThrough(fFilter, next));
        EXPECT_EQ(classesOf(out.commands), (std::vector<RWClassID>{659, kind}));
    }
}

TEST_F(Reducing, AtAThousandHeldTheNextRectangleFollowsThemWithItsBundleIntact) {
    for (SHORT i = 0; i < 1000; ++i) {
        // A grid of 40 columns with squares of 2 at a step of 3, so none touch or overlap and each
        // counts as one held piece. The last, i = 999, lies at (117, 72).
        const SHORT x = static_cast<SHORT>((i % 40) * 3), y = static_cast<SHORT>((i / 40) * 3);
        runThrough(fFilter, solid({{x, y, static_cast<SHORT>(x + 2), static_cast<SHORT>(y + 2)}, {255, 0, 0}}));
    }
    ASSERT_EQ(fFilter.heldCount(), 1000u);
    // Well clear of the grid, so only the number held can decide what happens to it.
    GRectangleGraphic* next = solid({{200, 200, 210, 210}, {0, 0, 255}});
    Output out;
    out.take(runThrough(fFilter, next));
    ASSERT_EQ(out.commands.size(), 1001u);
    EXPECT_EQ(out.commands.back(), next);
    EXPECT_NE(bundleOf(next)->brush(), nullptr);
    EXPECT_NE(bundleOf(next)->pen(), nullptr);
}

// A rectangle wholly outside its clip paints nothing; held, it would still
// cut away the held ones under its area.
TEST_F(Reducing, ARectangleClippedAwayDoesNotCutTheHeldOnes) {
    const std::vector<Solid> rectangles = {
        {{0, 0, 20, 20}, {255, 0, 0}},
        {{5, 5, 15, 15}, {0, 0, 255}, kCopy, GRect{30, 30, 40, 40}},
    };
    const Output out = send(rectangles);
    // The clipped rectangle is not dropped: the red one, the clipped one and the page end make
    // three.
    ASSERT_EQ(out.commands.size(), 3u);
    EXPECT_EQ(rectOf(out.commands[0]), (GRect{0, 0, 20, 20})) << "not cut";
    expectSamePixels(rectangles, out);
}

// Held pieces overlapping by a band one unit wide would go out in a new
// order once one of them is cut, and the band would change colour.
TEST_F(Reducing, RectanglesOverlappingByOneUnitKeepTheirOrderWhereTheyMeet) {
    // Red and blue share the column x = 9, which has to end up blue, and the green square then
    // cuts red alone. Only pixels are compared, so the filter is free in how it divides the
    // pieces.
    const std::vector<Solid> rectangles = {
        {{0, 0, 10, 10}, {255, 0, 0}},
        {{9, 0, 20, 10}, {0, 0, 255}},
        {{3, 3, 6, 6}, {0, 255, 0}},
    };
    const Output out = send(rectangles);
    expectSamePixels(rectangles, out);
}

// The parts of a bundle the filter has no use for (here a halftone and a
// cap) are state for the writer: they go out with the rectangle's first
// piece.
TEST_F(Reducing, AnAbsorbedRectanglesOtherPartsGoOutWithItsFirstPiece) {
    runThrough(fFilter, solid({{0, 0, 40, 10}, {255, 0, 0}}));
    GRectangleGraphic* covering = solid({{10, 0, 30, 10}, {255, 0, 0}, kXor});
    static_cast<GGraphicBundle*>(covering->peekAttributes())->add(new GHalftone(7, 0));
    static_cast<GGraphicBundle*>(covering->peekAttributes())->setCap(new GCap(1, 0));
    // Black replaces the held red rectangle completely. The XOR sent next turns black into (255,
    // 0, 0), so red in the output can only come from `covering`, which is what the colour check at
    // the end relies on.
    runThrough(fFilter, solid({{0, 0, 40, 10}, {0, 0, 0}}));
    const Output out = [&] {
        Output o;
        o.take(runThrough(fFilter, covering));
        o.take(runThrough(fFilter, new GPageEnd(0)));
        return o;
    }();
    int halftones = 0, caps = 0;
    // Starts past the end to mean "none found"; the ASSERT_LT below guards the indexing that
    // follows.
    size_t firstWith = out.commands.size();
    for (size_t i = 0; i < out.commands.size(); ++i) {
        const GAttributeComposite* bundle = out.commands[i]->peekAttributes();
        if (out.commands[i]->isA() != 659 || !bundle)
            continue;
        if (bundle->findByClass(GHalftone::kClassNumber)) {
            ++halftones;
            firstWith = std::min(firstWith, i);
        }
        if (bundle->findByClass(GCap::kClassNumber))
            ++caps;
    }
    // Exactly one each: the parts must neither be lost nor be repeated on other pieces.
    EXPECT_EQ(halftones, 1);
    EXPECT_EQ(caps, 1);
    ASSERT_LT(firstWith, out.commands.size());
    EXPECT_EQ(colourOf(out.commands[firstWith]), (std::array<BYTE, 3>{255, 0, 0})) << "a piece of the covering rectangle";
}

// Random runs of copies, inverts and other operations in a few colours,
// clipped to the page, into a rectangle, to its outside or away, with other
// commands between: the page the printer paints stays the same.
TEST_F(Reducing, RandomRunsPaintTheSamePixelsAsTheRectanglesGiven) {
    const std::array<std::array<BYTE, 3>, 4> colours = {{{0, 0, 0}, {255, 0, 0}, {0, 128, 255}, {255, 255, 255}}};
    // Copy and XOR are listed twice to come up more often. With no source, 0x00 paints black, 0xFF
    // white, 0xA0 is pattern AND destination, 0x1A acts as another XOR, and 0x50 keeps the pattern
    // where the destination is 0.
    const WORD rops[] = {kCopy, kCopy, kXor, kXor, 0x00, 0xFF, 0xA0, 0x1A, 0x50};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        // Names the failing run. The same seed repeats it within one build, but the standard does
        // not fix the values uniform_int_distribution yields, so another library may draw other
        // rectangles.
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        auto rect = [&] {
            const int x = pick(-10, 70), y = pick(-10, 50);
            // Sizes from -3 up include empty rectangles and ones with swapped edges. The
            // coordinates reach from -13 to 100 across and to 75 down, which fits the pages of
            // expectSamePixels.
            return GRect{static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x + pick(-3, 30)),
                         static_cast<SHORT>(y + pick(-3, 25))};
        };
        SetUp();
        std::vector<Solid> given;
        Output out;
        const int count = pick(1, 40);
        for (int i = 0; i < count; ++i) {
            // About one step in sixteen releases whatever is held, so runs of varying length are
            // reduced. The null command is not added to `given`, since it paints nothing.
            if (pick(0, 15) == 0) {
                out.take(runThrough(fFilter, new GNullCommand(0)));
                continue;
            }
            Solid s(rect(), colours[static_cast<size_t>(pick(0, 3))], rops[pick(0, 8)]);
            // Half of the rectangles keep the page clip, a third are clipped to the inside of a
            // random rectangle and a sixth to its outside.
            if (const int clip = pick(0, 5); clip >= 3) {
                s.clip = rect();
                s.region = clip == 5 ? 1 : 0;
            }
            given.push_back(s);
            out.take(runThrough(fFilter, solid(s)));
        }
        out.take(runThrough(fFilter, new GPageEnd(0)));
        EXPECT_EQ(out.commands.back()->isA(), GPageEnd::kClassNumber);
        expectSamePixels(given, out);
    }
}

}  // namespace
