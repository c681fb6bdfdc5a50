// The n-up filter: the layout it chooses for each page count, the cells in
// each page order, where each page lands, the borders and sheet ends it
// adds, and what it makes of settings and media it cannot lay out.
#include "filters/nup_filter.h"

#include "filter_test_support.h"
#include "filters/filters_classes.h"
#include "framework/core/framework_classes.h"
#include "graphics/clip.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphics_classes.h"
#include "graphics/pen.h"
#include "pipeline/job_commands.h"
#include "pipeline/null_command.h"
#include "pipeline/pipeline_classes.h"
#include "tests/support/class_registration.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace filtertest;

// The storing test below restores a filter from bytes, which needs the classes registered. The
// constant's initialiser does this before the tests run.
const auto* const gNupFilterRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerFiltersClasses, unregisterFiltersClasses},
});

// Each ratio is 1000 times a cell's width over its height, cut to a whole number. For two pages on
// 5100 x 6600 the grid is 1 by 2: 5100 x 3300 gives 1545, 2550 x 6600 gives 386, and on the turned
// sheet 6600 x 2550 gives 2588 and 3300 x 5100 gives 647. The page's own ratio is 772, so 647 is
// nearest, which agrees with the turned sheet of two columns expected further down. A square grid
// keeps the page's ratio, hence the equal rows for 4, 9 and 16.
TEST(NupLayout, CandidateRatiosOfAPortraitLetterSheet) {
    const struct {
        LONG pages;
        std::array<LONG, 4> ratios;
    } cases[] = {
        {2, {1545, 386, 2588, 647}},
        {6, {1159, 515, 1941, 862}},
        {4, {772, 772, 1294, 1294}},
        {9, {772, 772, 1294, 1294}},
        {16, {772, 772, 1294, 1294}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        EXPECT_EQ(nupLayoutRatios(c.pages, 5100, 6600, 0, 0), c.ratios);
    }
    EXPECT_EQ(nupGrid(2).a, 1);
    EXPECT_EQ(nupGrid(2).b, 2);
    EXPECT_EQ(nupGrid(6).a, 2);
    EXPECT_EQ(nupGrid(6).b, 3);
    // A count without an exact grid gets one with cells to spare: 3 by 4 has 12 cells for 10
    // pages.
    EXPECT_EQ(nupGrid(10).a, 3);
    EXPECT_EQ(nupGrid(10).b, 4);
}

class NupFilterTest : public ::testing::Test {
protected:
    // With no gaps the expected cell positions follow from the sheet size alone.
    NupFilterTest() { fFilter.setGaps(0, 0); }

    /// Sends `command` through the filter; the answer, held.
    GCountedRef send(GCommand* command) {
        // Holds the command during the call and lets go on return. The answer's reference is made
        // before that, so a command the filter hands back unchanged survives.
        const GCountedRef entered(command);
        return GCountedRef(fFilter.process(command));
    }

    /// Resets the filter as the device does and sends a document start on
    /// `media` with the n-up group and `values`.
    GCountedRef startDocument(const GMedia& media, MPersistent* group,
                              std::initializer_list<std::pair<DWORD, SHORT>> values = {},
                              GRenderDevice* device = nullptr) {
        // The tests run several documents through the same filter, so the state of the last one
        // has to go first.
        fFilter.reset();
        GState* state = documentState(media, values);
        if (group)
            state->add(group);
        return send(new GDocumentStart(u"doc", u"port", device ? device : &fDevice, state, 0));
    }

    /// The placement each page start of `pages` pages on `media` leaves in
    /// its null command.
    std::vector<GTransformAttribute> placements(const GMedia& media, int pages) {
        // Holds copies, because the answer that owns each transform is freed at the end of its
        // round.
        std::vector<GTransformAttribute> placed;
        for (int page = 0; page < pages; ++page) {
            const GCountedRef answer = send(pageStart(media));
            const auto commands = leaving(static_cast<GCommand*>(answer.get()));
            // EXPECT instead of ASSERT, since ASSERT can be used only in functions returning void;
            // the size is checked again below before commands[1] is read.
            EXPECT_EQ(commands.size(), 2u);
            const GTransformAttribute* transform = commands.size() == 2 ? transformOf(commands[1]) : nullptr;
            EXPECT_NE(transform, nullptr);
            if (transform)
                placed.push_back(*transform);
            // The page end moves the filter on to the next cell. Without it the next page would
            // not get its own place.
            send(new GPageEnd(0));
        }
        return placed;
    }

    // Declared before the filter, which takes its address on construction and is destroyed first.
    FilterTestDevice fDevice;
    GNupFilter fFilter{"nup", nullptr, nullptr, 1101, &fDevice};
};

// The expected grids are those whose cells come closest to the page's own shape. Two portrait
// pages fit best side by side on a turned sheet, with cells of ratio 647 against 772. Two
// landscape pages, ratio 1294, fit best one above the other on an upright sheet, ratio 1545.
// Square grids keep the document's orientation.
TEST_F(NupFilterTest, ChoosesTheGridAndSheetThatWasteTheLeastPaper) {
    const struct {
        SHORT pages;
        LONG documentOrientation;
        SHORT rows, columns;
        LONG sheetOrientation;
    } cases[] = {
        {2, 0, 1, 2, 90}, {6, 0, 2, 3, 90}, {4, 0, 2, 2, 0}, {9, 0, 3, 3, 0},
        {16, 0, 4, 4, 0}, {2, 90, 2, 1, 0}, {4, 90, 2, 2, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " at " << c.documentOrientation);
        startDocument(mediaOf(kLetter, c.documentOrientation), nupGroup(c.pages));
        EXPECT_TRUE(fFilter.isActive());
        EXPECT_EQ(fFilter.rows(), c.rows);
        EXPECT_EQ(fFilter.columns(), c.columns);
        EXPECT_EQ(fFilter.sheetOrientation(), c.sheetOrientation);
        EXPECT_EQ(fFilter.sheetMedia().orientation(), c.sheetOrientation) << "the sheet is turned";
        EXPECT_EQ(fFilter.cells().size(), static_cast<size_t>(c.rows * c.columns));
        EXPECT_EQ(fFilter.featureFlags(), 42u);
    }
}

// A cell is half the sheet less 4 units: 5100 / 2 - 4 = 2546 wide and 6600 / 2 - 4 = 3296 high.
// The second column starts at 2 + 2546 = 2548 and the second row at 2 + 3296 = 3298. Orders 0 and
// 2 fill rows first, from the left and from the right; orders 1 and 3 fill columns first,
// likewise.
TEST_F(NupFilterTest, CellsFollowThePageOrder) {
    using Origins = std::vector<std::pair<SHORT, SHORT>>;
    const struct {
        SHORT order;
        Origins origins;
    } cases[] = {
        {0, {{2, 2}, {2548, 2}, {2, 3298}, {2548, 3298}}},
        {1, {{2, 2}, {2, 3298}, {2548, 2}, {2548, 3298}}},
        {2, {{2548, 2}, {2, 2}, {2548, 3298}, {2, 3298}}},
        {3, {{2548, 2}, {2548, 3298}, {2, 2}, {2, 3298}}},
        // An order the filter does not know takes the first.
        {9, {{2, 2}, {2548, 2}, {2, 3298}, {2548, 3298}}},
        {-1, {{2, 2}, {2548, 2}, {2, 3298}, {2548, 3298}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        startDocument(mediaOf(kLetter, 0), nupGroup(4, 0, c.order));
        Origins origins;
        for (const GPlacementFrame& cell : fFilter.cells()) {
            origins.emplace_back(cell.x, cell.y);
            EXPECT_EQ(cell.width, 2546);
            EXPECT_EQ(cell.height, 3296);
        }
        EXPECT_EQ(origins, c.origins);
    }
}

// The smaller of the width and height ratios sets the scale. With two pages the cells are 3296 x
// 5096, so the scale is 3296 / 5100 = 0.6462745. The page is then about 4265 high, which leaves
// 831 units; half of that plus the margin of 2 gives the y offset 417. With four pages the width
// decides again, 2546 / 5100, and the height left over is too small to move the offset.
TEST_F(NupFilterTest, EachPageLandsCentredInItsCell) {
    const struct {
        SHORT pages;
        std::vector<GPoint> offsets;
        float scale;
    } cases[] = {
        {2, {{2, 417}, {3298, 417}}, 0.6462745F},
        {4, {{2, 2}, {2548, 2}, {2, 3298}, {2548, 3298}}, 0.4992157F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        startDocument(mediaOf(kLetter, 0), nupGroup(c.pages));
        const auto placed = placements(mediaOf(kLetter, 0), c.pages);
        ASSERT_EQ(placed.size(), c.offsets.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            GPoint offset;
            GScaleFactors scale;
            placed[i].offset(offset);
            placed[i].scale(scale);
            EXPECT_EQ(offset, c.offsets[i]) << "page " << i;
            EXPECT_FLOAT_EQ(scale.x, c.scale);
            EXPECT_FLOAT_EQ(scale.y, c.scale);
            EXPECT_EQ(placed[i].rotation(), 0);
        }
        // What the device asks before each page is the scale placing uses.
        LONG mode = 0;
        // This page start is only asked about and not sent, so the test owns it.
        std::unique_ptr<GPageStart> page(pageStart(mediaOf(kLetter, 0)));
        const GScaleFactors asked =
            fFilter.pageScale(nullptr, static_cast<GState*>(page->peekAttributes()), 1, &mode);
        EXPECT_FLOAT_EQ(asked.x, c.scale);
    }
}

// The first page's start leaves as the sheet's page start and a null command that carries the
// placement. The sheet's state must describe the turned paper: 265 is 90, the media is 6600 x
// 5100, and binding 1 becomes 2.
TEST_F(NupFilterTest, APageStartOpensASheetOnlyForTheFirstPageOfIt) {
    startDocument(mediaOf(kLetter, 0), nupGroup(2), {{253, 1}});
    const GCountedRef first = send(pageStart(mediaOf(kLetter, 0), {{253, 1}}));
    auto commands = leaving(static_cast<GCommand*>(first.get()));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0]->isA(), GPageStart::kClassNumber);
    EXPECT_EQ(valueIn(commands[0], 265), 90) << "the sheet's orientation";
    const auto* sheet = asMedia(commands[0]->peekAttributes()->findById(259));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->orientation(), 90);
    EXPECT_EQ(sheet->size(), GShortPair(6600, 5100));
    EXPECT_EQ(valueIn(commands[0], 253), 2) << "the binding turns with the sheet";
    EXPECT_EQ(transformOf(commands[0]), nullptr) << "the page's own transform goes";
    EXPECT_EQ(commands[1]->isA(), GNullCommand::kClassNumber);
    send(new GPageEnd(0));

    const GCountedRef second = send(pageStart(mediaOf(kLetter, 0)));
    commands = leaving(static_cast<GCommand*>(second.get()));
    ASSERT_EQ(commands.size(), 2u);
    // A null command stands where the page start was, so the answer still has two parts while the
    // sheet is not opened twice.
    EXPECT_EQ(commands[0]->isA(), GNullCommand::kClassNumber) << "no page start for the second page";
    EXPECT_EQ(commands[1]->isA(), GNullCommand::kClassNumber);
}

// At two and six pages the upright document goes on a turned sheet, so bindings 1 and 2 change
// places. A value of 0 has nothing to swap, and at four pages the sheet is not turned.
TEST_F(NupFilterTest, TheDocumentStartsBindingTurnsWithTheSheetAtTwoAndSixOnly) {
    const struct {
        SHORT pages;
        SHORT binding;
        SHORT expected;
    } cases[] = {{2, 1, 2}, {2, 2, 1}, {6, 1, 2}, {2, 0, 0}, {4, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " " << c.binding);
        const GCountedRef start = startDocument(mediaOf(kLetter, 0), nupGroup(c.pages), {{253, c.binding}});
        EXPECT_EQ(valueIn(static_cast<GCommand*>(start.get()), 253), c.expected);
    }
}

TEST_F(NupFilterTest, DrawingsArePlacedAndAPageClipBecomesThePagesPrintableArea) {
    startDocument(mediaOf(kLetter, 0), nupGroup(4));
    // The drawing is placed by the current page's transform, so a page has to be open first.
    send(pageStart(mediaOf(kLetter, 0)));
    auto* bundle = new GGraphicBundle;
    bundle->setClip(new GClipToPage);
    bundle->add(new GTransformAttribute(0, GPoint{10, 20}, GScaleFactors{}));
    const GCountedRef drawn = send(new GRectangleGraphic(GRect{0, 0, 100, 100}, bundle, 0));
    const auto* drawing = static_cast<GCommand*>(drawn.get());
    const auto* clip = dynamic_cast<const GClipToSingleRectangle*>(drawing->peekAttributes()->findById(177));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->rectangle(), (GRect{0, 0, 5100, 6600}));
    EXPECT_EQ(clip->region(), 0);
    const GTransformAttribute* transform = transformOf(drawing);
    ASSERT_NE(transform, nullptr);
    GPoint offset;
    // Fractions are cut, not rounded: 2 + 10 x 0.4992 = 6.99 gives 6, and 2 + 20 x 0.4992 = 11.98
    // gives 11.
    transform->offset(offset);
    // Cell 0 at (2, 2), scale 0.4992157: (2 + 10 x s, 2 + 20 x s).
    EXPECT_EQ(offset, (GPoint{6, 11}));
}

// A page turned by 180 extends left and up from its origin, so the origin moves to the cell's far
// corner: 2 + 2546 = 2548 and 2 + 3296 = 3298.
TEST_F(NupFilterTest, APageTurnedHalfWayLandsAtTheCellsFarCornerAndTurnsTheSheet) {
    startDocument(mediaOf(kLetter, 0), nupGroup(4));
    const GCountedRef answer = send(pageStart(mediaOf(kLetter, 180)));
    const auto commands = leaving(static_cast<GCommand*>(answer.get()));
    ASSERT_EQ(commands.size(), 2u);
    const GTransformAttribute* placed = transformOf(commands[1]);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->rotation(), 180);
    GPoint offset;
    placed->offset(offset);
    // Cell 0 is (2, 2) 2546 x 3296; the page 5100 x 6600 at 0.4992157.
    EXPECT_EQ(offset, (GPoint{2548, 3298}));
    EXPECT_EQ(valueIn(commands[0], 265), 180);
    EXPECT_EQ(fFilter.sheetOrientation(), 180) << "for the rest of the job";
}

// The border lies 1 unit outside the cell on each side, half the pen's width of 2: the cell from
// (2, 2) to (2548, 3298) gives the rectangle 1, 1, 2549, 3299. Without borders a null command
// takes its place, so the page end still leaves in two parts. The second part is a null command as
// long as the sheet has free cells.
TEST_F(NupFilterTest, EachPageEndBringsItsBorderAndOnlyAFullSheetEnds) {
    for (SHORT borders : {1, 0}) {
        SCOPED_TRACE(borders);
        startDocument(mediaOf(kLetter, 0), nupGroup(4, borders));
        send(pageStart(mediaOf(kLetter, 0)));
        const GCountedRef end = send(new GPageEnd(0));
        const auto commands = leaving(static_cast<GCommand*>(end.get()));
        ASSERT_EQ(commands.size(), 2u);
        EXPECT_EQ(commands[1]->isA(), GNullCommand::kClassNumber) << "the sheet is not full";
        const auto* bundle = static_cast<const GGraphicBundle*>(commands[0]->peekAttributes());
        ASSERT_NE(bundle, nullptr);
        const auto* clip = dynamic_cast<const GClipToSingleRectangle*>(bundle->clip());
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->rectangle(), (GRect{0, 0, 5100, 6600}));
        if (borders) {
            ASSERT_EQ(commands[0]->isA(), GRectangleGraphic::kClassNumber);
            EXPECT_EQ(static_cast<GRectangleGraphic*>(commands[0])->boundingBox(), (GRect{1, 1, 2549, 3299}));
            const auto* pen = dynamic_cast<const GPen*>(bundle->pen());
            ASSERT_NE(pen, nullptr);
            EXPECT_EQ(pen->width(), 2);
            EXPECT_FALSE(pen->isKindOf(GNoPen::kClassNumber));
        } else {
            EXPECT_EQ(commands[0]->isA(), GNullCommand::kClassNumber);
            EXPECT_TRUE(bundle->pen()->isKindOf(GNoPen::kClassNumber));
        }
    }
}

// The partial sheet's end carries what its last page's end carried, as a
// full sheet's own end does: the copies the driver makes of the sheet,
// which the later stages read there, among them.
TEST_F(NupFilterTest, APartialSheetGetsOnePageEndBeforeTheDocumentEnd) {
    // Five pages leave one full and one partial sheet, eight leave two full ones. Only the first
    // case may bring an extra page end with the document end.
    for (int pages : {5, 8}) {
        SCOPED_TRACE(pages);
        startDocument(mediaOf(kLetter, 0), nupGroup(4));
        int sheetEnds = 0;
        for (int page = 0; page < pages; ++page) {
            send(pageStart(mediaOf(kLetter, 0)));
            auto* pageEnd = new GPageEnd(0);
            auto* endState = new GState(setting::pageState);
            // Each page end carries its own page number as the copies value, so the extra sheet
            // end shows whose state it took: with five pages it must be 5.
            endState->add(new GValueAttribute(static_cast<SHORT>(page + 1), setting::driverCopies));
            pageEnd->setAttributes(endState);
            const GCountedRef end = send(pageEnd);
            for (GCommand* command : leaving(static_cast<GCommand*>(end.get())))
                sheetEnds += command->isA() == GPageEnd::kClassNumber;
        }
        EXPECT_EQ(sheetEnds, pages / 4);
        const GCountedRef end = send(new GDocumentEnd(0));
        const auto commands = leaving(static_cast<GCommand*>(end.get()));
        if (pages % 4) {
            ASSERT_EQ(commands.size(), 2u);
            EXPECT_EQ(commands[0]->isA(), GPageEnd::kClassNumber);
            EXPECT_EQ(valueIn(commands[0], setting::driverCopies), pages) << "the last page's end's state";
            EXPECT_EQ(commands[1]->isA(), GDocumentEnd::kClassNumber);
        } else {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0]->isA(), GDocumentEnd::kClassNumber);
        }
    }
}

// Counts of 1 or less and sheets without height or width leave the filter off, the latter because
// no cell ratio can be formed from a zero side. A count as large as 30000 is still accepted.
TEST_F(NupFilterTest, SettingsItCannotLayOutLeaveItOffOrFallBack) {
    const GMedia letter = mediaOf(kLetter, 0);
    const GMedia flat("Flat", GShortPair(5100, 0), GShortPair(5100, 0), GShortPair(0, 0), 0, 1, 600, 600, 259, 0,
                      "", "Plain");
    const GMedia empty("Empty", GShortPair(0, 0), GShortPair(0, 0), GShortPair(0, 0), 0, 1, 600, 600, 259, 0, "",
                       "Plain");
    const struct {
        const char* name;
        GMedia media;
        SHORT pages;
        bool withGroup;
        bool on;
    } cases[] = {
        {"no group", letter, 4, false, false},
        {"one per sheet", letter, 1, true, false},
        {"none per sheet", letter, 0, true, false},
        {"negative", letter, -4, true, false},
        {"thirty thousand", letter, 30000, true, true},
        {"a sheet 0 high", flat, 4, true, false},
        {"a zero-size sheet", empty, 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startDocument(c.media, c.withGroup ? nupGroup(c.pages) : nullptr);
        EXPECT_EQ(fFilter.isActive(), c.on);
        EXPECT_EQ(fFilter.featureFlags(), c.on ? 42u : 0u);
        EXPECT_EQ(fFilter.pagesPerSheet() == 1, !c.on);
        // Every page passes; an inactive filter leaves it as it came.
        GPageStart* page = pageStart(letter);
        const GCountedRef answer = send(page);
        if (!c.on) {
            // Compares the pointers: the inactive filter must hand back the same command, not an
            // equal copy.
            EXPECT_EQ(answer.get(), page);
        }
        send(new GPageEnd(0));
        send(new GDocumentEnd(0));
    }
}

TEST_F(NupFilterTest, WithoutADeviceOrADocumentPaperItStaysOff) {
    fFilter.reset();
    GState* state = documentState(mediaOf(kLetter, 0));
    state->add(nupGroup(4));
    send(new GDocumentStart(u"doc", u"port", nullptr, state, 0));
    EXPECT_FALSE(fFilter.isActive());
    EXPECT_EQ(fFilter.featureFlags(), 0u);

    fFilter.reset();
    state = documentState(mediaOf(kLetter, 0));
    // Takes the media out of the document state, so that the sheet has no size although the group
    // asks for four pages. The removed object no longer belongs to the state and is freed here.
    deleteIfUnheld(state->removeById(259));
    state->add(nupGroup(4));
    send(new GDocumentStart(u"doc", u"port", &fDevice, state, 0));
    EXPECT_FALSE(fFilter.isActive()) << "a sheet of no size";
    LONG mode = 0;
    EXPECT_EQ(fFilter.pageScale(nullptr, nullptr, 1, &mode), (GScaleFactors{1.0F, 1.0F}));
}

// Mode 3 gives 0 even before a document has started, and the null state shows that neither answer
// here needs a page.
TEST_F(NupFilterTest, PageScaleIsZeroInModeThreeAndOneAtOnePerSheet) {
    LONG mode = 3;
    EXPECT_EQ(fFilter.pageScale(nullptr, nullptr, 1, &mode), (GScaleFactors{0.0F, 0.0F}));
    startDocument(mediaOf(kLetter, 0), nupGroup(1));
    mode = 0;
    EXPECT_EQ(fFilter.pageScale(nullptr, nullptr, 1, &mode), (GScaleFactors{1.0F, 1.0F}));
}

// Page order 2, borders and the gaps are set to values other than those of the other tests, so
// that a restored filter is compared on more than its defaults.
TEST_F(NupFilterTest, StoresItsSettingsAndMediaAndFailsCleanlyOnEveryCut) {
    startDocument(mediaOf(kLetter, 0, 120), nupGroup(4, 1, 2));
    fFilter.setGaps(12, 34);
    RWMemoryBuffer buffer;
    {
        // The stream lives in its own block so that it is finished before the buffer's size is
        // compared with binaryStoreSize.
        RWbostream out(buffer);
        fFilter.saveGuts(out);
    }
    EXPECT_EQ(fFilter.binaryStoreSize(), buffer.bytes().size());

    const auto image = storeToBytes(&fFilter);
    const auto restored = restoreFromBytes<GNupFilter>(image);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->equalContents(&fFilter));
    EXPECT_EQ(restored->pagesPerSheet(), 4);
    EXPECT_EQ(restored->pageOrder(), 2);
    EXPECT_TRUE(restored->sheetMedia().equalContents(&fFilter.sheetMedia()));
    EXPECT_EQ(restored->rows(), 0) << "the layout is made anew for each job";
    EXPECT_TRUE(restored->cells().empty());
    // Tries every proper prefix of the stored bytes, from none to one byte short; each must give
    // no object rather than a half-filled filter.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<GNupFilter>(std::span(image).first(cut)), nullptr);
    }
}

}  // namespace
