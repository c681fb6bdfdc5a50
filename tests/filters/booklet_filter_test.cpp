// The booklet filter: the imposition orders, the blank pages that fill the
// last sheet, the outer sheets agreeing on tray and media, the two-up
// sheets its private n-up filter makes, and what later stages see.
#include "filters/booklet_filter.h"
#include "framework/settings/setting_ids.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "pcl5e/pcl5e.h"
#include "pcl5e/pcl5e_classes.h"
#include "pipeline/peripheral_composite.h"
#include "pipeline/printer.h"
#include "filters/filter_settings.h"
#include "filters/filters_classes.h"
#include "fonts/download_table.h"
#include "framework/core/framework_classes.h"
#include "graphics/graphics_classes.h"
#include "pipeline/pipeline_classes.h"
#include "pipeline/spooling_lock.h"
#include "spooling_filter_support.h"
#include "tests/support/class_registration.h"
#include "tests/support/pcl5e_reader.h"
#include "tests/support/writer_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <thread>

namespace {

using namespace spooltest;

// Initialised at namespace scope, so the classes are registered before the tests run.
const auto* const gBookletFilterRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerFiltersClasses, unregisterFiltersClasses},
    {registerPcl5eClasses, unregisterPcl5eClasses},
});

using Positions = std::vector<DWORD>;

// Each pair of numbers is one sheet side, left then right, and its pages add up to the page count
// plus one: 1 and 8, 7 and 2. Binding 1 mirrors the pairs of binding 2. Middle out keeps the sides
// as they are but starts with the innermost sheet, so 3 6 5 4 comes ahead of 1 8 7 2.
TEST(BookletFilter, ImpositionOrdersPutEachSheetsPagesSideBySide) {
    EXPECT_EQ(GBookletFilter::outsideInOrder(8, 2), (Positions{1, 8, 7, 2, 3, 6, 5, 4}));
    EXPECT_EQ(GBookletFilter::outsideInOrder(8, 1), (Positions{8, 1, 2, 7, 6, 3, 4, 5}));
    EXPECT_EQ(GBookletFilter::middleOutOrder(8, 2), (Positions{3, 6, 5, 4, 1, 8, 7, 2}));
    EXPECT_EQ(GBookletFilter::middleOutOrder(8, 1), (Positions{6, 3, 4, 5, 8, 1, 2, 7}));
    EXPECT_EQ(GBookletFilter::outsideInOrder(4, 1), (Positions{4, 1, 2, 3}));
    // A binding other than 2 is treated as 1, and no pages give an empty order.
    EXPECT_EQ(GBookletFilter::middleOutOrder(4, 7), (Positions{4, 1, 2, 3}));
    EXPECT_EQ(GBookletFilter::outsideInOrder(0, 1), Positions{});
}

/// The sheets later stages see: per sheet side "left|right", each the mark
/// of the page placed there or "b" for a blank one, told apart by where
/// the page's placement puts it.
class Sheets {
public:
    void walk(const GCommand* command) {
        forEachLeaf(command, [this](const GCommand* leaf) { take(leaf); });
    }
    const std::string& line() const { return fLine; }
    const MPersistent* document() const { return fDocument.get(); }
    const std::vector<SHORT>& duplexes() const { return fDuplexes; }
    /// The tray each page came with, by mark.
    const std::map<DWORD, SHORT>& trays() const { return fTrays; }

private:
    // Works as a small state machine. A page start clears both halves, a placement sets where the
    // next mark goes, a mark fills that half, and the page end writes the side to the line. The
    // placement therefore has to arrive before the mark it belongs to.
    void take(const GCommand* command) {
        switch (command->isA()) {
        case GDocumentStart::kClassNumber:
            // A deep copy, so the settings can still be read after the answers that held the
            // command are gone.
            fDocument.reset(command->peekAttributes() ? command->peekAttributes()->deepCopy() : nullptr);
            break;
        case GPageStart::kClassNumber:
            fLeft = fRight = "b";
            // A missing duplex or tray is recorded as -1, so it shows up in the comparison.
            fDuplexes.push_back(settingValue(command->peekAttributes(), setting::duplex).value_or(-1));
            fTray = settingValue(command->peekAttributes(), setting::paperSource).value_or(-1);
            break;
        case GNullCommand::kClassNumber:
            if (command->objectId() != 0) {
                (fPlacedX < 2500 ? fLeft : fRight) = std::to_string(command->objectId());
                fTrays[command->objectId()] = fTray;
            } else if (const std::optional<SHORT> tray = settingValue(command->peekAttributes(), setting::paperSource)) {
                // The second page's start, carried on the sheet.
                fTray = *tray;
            } else if (const GTransformAttribute* placed = transformOf(command)) {
                GPoint offset;
                fPlacedX = placed->offset(offset).x;
            }
            break;
        case GPageEnd::kClassNumber:
            fLine += (fLine.empty() ? "" : " ") + fLeft + "|" + fRight;
            break;
        default: break;
        }
    }

    std::string fLine;
    std::string fLeft = "b";
    std::string fRight = "b";
    // The x of the latest placement. On a Letter side it is 2 or 3313, so the limit of 2500 tells
    // left from right.
    LONG fPlacedX = 0;
    // The tray for the next mark: the sheet's own from the page start, until the second page's
    // start replaces it.
    SHORT fTray = -1;
    std::map<DWORD, SHORT> fTrays;
    std::vector<SHORT> fDuplexes;
    std::unique_ptr<MPersistent> fDocument;
};

// Builds the commands without running them. The document start is first and the document end last,
// and tests rely on that when they insert a command or feed the job in parts. Pages beyond the end
// of perPage get no settings of their own.
std::vector<GCommand*> bookletJob(GRenderDevice& device, const Values& settings, int pages,
                                  const std::vector<Values>& perPage = {}) {
    auto* start = new GDocumentStart(u"doc", u"FILE:", &device, documentState(mediaOf(kLetter, 0)), 0);
    addValues(start, settings);
    std::vector<GCommand*> commands{start};
    for (int mark = 1; mark <= pages; ++mark) {
        const Values values = static_cast<size_t>(mark) <= perPage.size() ? perPage[mark - 1] : Values{};
        for (GCommand* command : page(static_cast<SHORT>(mark), values))
            commands.push_back(command);
    }
    commands.push_back(new GDocumentEnd(0));
    return commands;
}

struct BookletCase {
    const char* name;
    Values settings;
    int pages;
    const char* sheets;
};

// Page counts are filled up to a multiple of four. Six pages become eight, so 7 and 8 are blank:
// the order 8 1 2 7 6 3 4 5 reads b|1 2|b 6|3 4|5. The last case shows that an odd booklet value
// binds like 1 and an odd stacking value means outside in.
const BookletCase kBooklets[] = {
    {"one page", {{setting::booklet, 1}}, 1, "b|1 b|b"},
    {"six pages", {{setting::booklet, 1}}, 6, "b|1 2|b 6|3 4|5"},
    {"eight pages outside in", {{setting::booklet, 1}}, 8, "8|1 2|7 6|3 4|5"},
    {"eight pages outside in, other binding", {{setting::booklet, 2}}, 8, "1|8 7|2 3|6 5|4"},
    {"eight pages middle out", {{setting::booklet, 1}, {setting::bookletStacking, 1}}, 8, "6|3 4|5 8|1 2|7"},
    {"eight pages middle out, other binding", {{setting::booklet, 2}, {setting::bookletStacking, 1}}, 8, "3|6 5|4 1|8 7|2"},
    {"any other 279", {{setting::booklet, -7}, {setting::bookletStacking, 99}}, 4, "4|1 2|3"},
};

class BookletReplay : public ::testing::TestWithParam<BookletCase> {};

TEST_P(BookletReplay, LaterStagesSeeTwoUpSheetsInFoldingOrder) {
    const BookletCase& sample = GetParam();
    SpoolDirectory directory;
    FilterTestDevice device;
    GBookletFilter filter(1105);
    {
        // The inner block drops the answers, and with them the commands they hold, before the
        // downloads are released and the directory is checked for leftover files.
        const auto answers = feed(filter, bookletJob(device, sample.settings, sample.pages));
        Sheets sheets;
        for (const GCountedRef& answer : answers)
            sheets.walk(static_cast<const GCommand*>(answer.get()));
        EXPECT_EQ(sheets.line(), sample.sheets);
        ASSERT_NE(sheets.document(), nullptr);
        // The sheets are already laid out two-up, so the document handed on must not carry a page
        // layout group as well.
        EXPECT_EQ(sheets.document()->findById(setting::pageLayoutGroup), nullptr);
        // The n-up filter turns the binding for the landscape sheets of a
        // portrait document.
        EXPECT_EQ(settingValue(sheets.document(), setting::duplex), SHORT{1});
        // The page starts must agree with the document on the turned binding.
        for (const SHORT duplex : sheets.duplexes())
            EXPECT_EQ(duplex, 1);
    }
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BookletReplay, ::testing::ValuesIn(kBooklets), [](const auto& info) {
    std::string name = info.param.name;
    // GoogleTest accepts only letters, digits and underscores in these names, so spaces and commas
    // are replaced. The cast matters because isalnum is undefined for negative char values.
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

Sheets sheetsOf(const std::vector<GCountedRef>& answers) {
    Sheets sheets;
    for (const GCountedRef& answer : answers)
        sheets.walk(static_cast<const GCommand*>(answer.get()));
    return sheets;
}

// Page 1 asks for tray 1, page 2 for tray 2 and the rest for tray 3, so the expected map shows
// whose tray won on each sheet side.
TEST(BookletFilter, TheCoverSheetTakesTheFirstPagesTrayAndTheNextSheetsOutsideTheSeconds) {
    SpoolDirectory directory;
    FilterTestDevice device;
    GBookletFilter filter(1105);
    std::vector<Values> trays(8, Values{{setting::paperSource, 3}});
    trays[0] = {{setting::paperSource, 1}};
    trays[1] = {{setting::paperSource, 2}};
    const Sheets sheets = sheetsOf(feed(filter, bookletJob(device, {{setting::booklet, 1}}, 8, trays)));
    EXPECT_EQ(sheets.line(), "8|1 2|7 6|3 4|5");
    // Pages 8, 1, 2 and 7 make up the outer sheet and take page 1's tray. Of the next sheet, the
    // outside with 6 and 3 takes page 2's tray, while 4 and 5 on the inside keep tray 3.
    EXPECT_EQ(sheets.trays(), (std::map<DWORD, SHORT>{{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 2}, {7, 1}, {8, 1}}));
}

/// Every placement a sheet side gives its pages, in order; page files are
/// read back while walking, their commands copied before the walk moves on.
std::vector<GTransformAttribute> placements(const std::vector<GCountedRef>& answers) {
    std::vector<GTransformAttribute> found;
    // A placement is a null command with object id 0 that carries a transform; commands with
    // another id are page marks.
    forEachLeaf(answers, [&found](const GCommand* command) {
        if (command->isA() == GNullCommand::kClassNumber && command->objectId() == 0 && transformOf(command))
            found.push_back(*transformOf(command));
    });
    return found;
}

// On zero-margin Letter two portrait pages fill a landscape sheet side: a
// 30-pixel gap between cells 3281 wide, the pages scaled to fit their
// height and centred, at (2, 427) and (3313, 427).
TEST(BookletFilter, TwoPagesShareALandscapeLetterSideScaledAlike) {
    SpoolDirectory directory;
    FilterTestDevice device;
    GBookletFilter filter(1105);
    const auto answers = feed(filter, bookletJob(device, {{setting::booklet, 1}}, 8));
    const std::vector<GTransformAttribute> placed = placements(answers);
    std::vector<std::pair<SHORT, SHORT>> offsets;
    for (const GTransformAttribute& placement : placed) {
        GPoint offset;
        placement.offset(offset);
        GScaleFactors scale;
        placement.scale(scale);
        if (scale == GScaleFactors{})
            continue;  // the sheet's own borders
        // The factor is the cell's width over the page's, 3281 / 5100. The page's height of 6600
        // shrinks to 4246, and centring that in the side's 5100 leaves the 427 above it.
        EXPECT_NEAR(scale.x, 0.6433333F, 1e-5);
        EXPECT_NEAR(scale.y, 0.6433333F, 1e-5);
        offsets.emplace_back(offset.x, offset.y);
    }
    const std::vector<std::pair<SHORT, SHORT>> sides{{2, 427}, {3313, 427}};
    ASSERT_EQ(offsets.size(), 8u);
    // The eight placements come in sheet order, left before right, so even indexes belong at x 2
    // and odd ones at 3313.
    for (size_t page = 0; page < offsets.size(); ++page)
        EXPECT_EQ(offsets[page], sides[page % 2]) << page;
}

// The booklet read back as a printer reads the PCL 5e writer's stream: four
// landscape sheet sides, each page drawn under its own GL/2 scaling (0.6433333
// of the unscaled 1016/600), its origin at (2, 427) or (3313, 427) of the
// side, holding the rectangles of pages 8 | 1, 2 | 7, 6 | 3, 4 | 5.
TEST(BookletFilter, ThePcl5eWriterPrintsFourLandscapeSidesOfPlacedPages) {
    SpoolDirectory directory;
    FilterTestDevice device;
    WriterPrinter printer;
    // The booklet filter sits in a chain added ahead of the writer stage, so the writer receives
    // finished sheets instead of the document's pages.
    auto* chain = new GPeripheralComposite("Filters", nullptr, nullptr, setting::filterChain, 0, 6, 2);
    chain->add(new GBookletFilter(1105));
    printer.fPrinter.add(chain);
    printer.addStages(new GPcl5e("PCL", nullptr, nullptr, setting::writerStage, 0, 6, 2));
    auto* start = new GDocumentStart(u"doc", u"FILE:", &device, documentState(mediaOf(kLetter, 0)), 0);
    addValues(start, {{setting::booklet, 1}});
    // The channel has to be on the start before it is sent, because the bytes read back below are
    // taken from it.
    start->setOutputChannel(&printer.fChannel);
    ASSERT_EQ(printer.send(start), 0);
    for (SHORT mark = 1; mark <= 8; ++mark) {
        ASSERT_EQ(printer.send(pageStart(mediaOf(kLetter, 0))), 0);
        // A bar and one mark per page number.
        for (SHORT i = 0; i <= mark; ++i) {
            auto* bundle = new GGraphicBundle;
            bundle->setClip(new GClipToPage);
            bundle->setBrush(new GBrush(new GColorPaint(new GRGBColor(0, 0, 0, 255)), 0));
            // Page 8 draws nine rectangles, the last from x 4200 to 4500, which still fits a
            // Letter page 5100 wide.
            const auto x = static_cast<SHORT>(600 + 450 * i);
            ASSERT_EQ(printer.send(new GRectangleGraphic(GRect{x, 600, static_cast<SHORT>(x + 300), 900}, bundle, 0)), 0);
        }
        ASSERT_EQ(printer.send(new GPageEnd(0)), 0);
    }
    ASSERT_EQ(printer.send(new GDocumentEnd(0)), 0);
    const PclReadResult pcl = readPcl5e(printer.fChannel.fBytes);
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    const double unscaled = 1016.0 / 600.0;
    const double scale = 0.6433333;
    struct Page {
        std::vector<double> scaling;
        int rectangles = 0;
    };
    // Begins with one open side; each form feed closes the current side and opens the next.
    std::vector<std::vector<Page>> sides{{}};
    for (const PclToken& token : pcl.tokens) {
        if (token.kind == PclToken::Kind::Byte && token.byte == 0x0C) {
            sides.emplace_back();
        } else if (token.kind == PclToken::Kind::Gl2 && token.mnemonic == "SC") {
            // In this five-number form of SC the first and third values are the page coordinates
            // at the origin, and the second and fourth are plotter units per page unit. A factor
            // of 1016/600 belongs to unscaled drawing and is skipped. The same scaling sent again
            // continues the current page, so a page is counted once however often the writer
            // repeats it.
            std::vector<double> scaling;
            std::istringstream numbers(token.parameters);
            for (std::string number; std::getline(numbers, number, ',');)
                scaling.push_back(std::stod(number));
            if (scaling.size() == 5 && std::abs(scaling[1] - unscaled) > 1e-3 &&
                (sides.back().empty() || sides.back().back().scaling != scaling))
                sides.back().push_back({scaling, 0});
        } else if (token.kind == PclToken::Kind::Gl2 && (token.mnemonic == "RR" || token.mnemonic == "FP") &&
                   !sides.back().empty()) {
            // A rectangle is filled as one, or as a polygon.
            ++sides.back().back().rectangles;
        }
    }
    // The form feed after the last side opened one more, which holds no page.
    sides.pop_back();
    ASSERT_EQ(sides.size(), 4u);
    const int marks[4][2] = {{8, 1}, {2, 7}, {6, 3}, {4, 5}};
    const double origins[2][2] = {{2, 427}, {3313, 427}};
    for (size_t side = 0; side < sides.size(); ++side) {
        ASSERT_EQ(sides[side].size(), 2u) << side;
        for (size_t place = 0; place < 2; ++place) {
            SCOPED_TRACE(testing::Message() << "side " << side << ", page " << place);
            const std::vector<double>& scaling = sides[side][place].scaling;
            EXPECT_NEAR(scaling[1], scale * unscaled, 1e-3);
            // The scaling holds the side's origin in page units, so the page's place comes from
            // negating and scaling back: a page at x 3313 has about -5149.7 there, and 5149.7 *
            // 0.6433333 is 3313 again. One pixel of tolerance absorbs the rounding in the stream.
            EXPECT_NEAR(-scaling[0] * scale, origins[place][0], 1.0);
            EXPECT_NEAR(-scaling[2] * scale, origins[place][1], 1.0);
            // One bar plus as many marks as the page number: page 8 must show nine rectangles,
            // which proves which page landed here.
            EXPECT_EQ(sides[side][place].rectangles, 1 + marks[side][place]);
        }
    }
    for (const PclToken* orientation : pcl.escapes('&', 'l', 'O'))
        EXPECT_EQ(orientation->value, "1") << "landscape sheets";
}

// Three pages are filled up to four, so the blank page shares the outer side with page 1.
TEST(BookletFilter, AFirstHalfEndsTheBookletAsADocumentEndWould) {
    SpoolDirectory directory;
    FilterTestDevice device;
    GBookletFilter filter(1105);
    auto commands = bookletJob(device, {{setting::booklet, 1}}, 3);
    // Goes in just before the document end, after the last page is complete.
    commands.insert(commands.end() - 1, new GManualDuplexFirstHalf(0));
    const auto answers = feed(filter, commands);
    EXPECT_EQ(sheetsOf(answers).line(), "b|1 2|3");
    // The answer to the first half must carry the sheets with the first-half command behind them.
    // The document end that follows then has nothing left to print and comes out alone.
    const std::string atFirstHalf = replayOf({answers.end() - 2, answers.end() - 1});
    EXPECT_EQ(atFirstHalf.substr(atFirstHalf.size() - 2), " H") << atFirstHalf;
    EXPECT_EQ(replayOf({answers.end() - 1, answers.end()}), "E");
}

// The feature word is 0 until a booklet has run and 62 afterwards. A later document without a
// booklet makes the filter inactive but leaves the word as it was.
TEST(BookletFilter, ADocumentWithoutBookletPassesWholeAndKeepsTheFeatureWord) {
    SpoolDirectory directory;
    FilterTestDevice device;
    GBookletFilter filter(1105);
    EXPECT_EQ(filter.featureFlags(), 0u);
    feed(filter, bookletJob(device, {{setting::booklet, 1}}, 1));
    EXPECT_EQ(filter.featureFlags(), 62u);
    // A booklet value of 0 and a missing one, tried below, both let the pages through singly and
    // in their own order.
    EXPECT_EQ(replayOf(feed(filter, bookletJob(device, {{setting::booklet, 0}}, 2))), "S p1 p2 E");
    EXPECT_FALSE(filter.isActive());
    EXPECT_EQ(filter.featureFlags(), 62u);
    EXPECT_EQ(replayOf(feed(filter, bookletJob(device, {}, 1))), "S p1 E");
}

TEST(BookletFilter, ThePageScaleIsTheSheetsAndEndsTheQuestion) {
    SpoolDirectory directory;
    FilterTestDevice device;
    GBookletFilter filter(1105);
    LONG mode = 0;
    // Before a document has started there is no sheet to scale for, and the answer is a pair of
    // zeros.
    EXPECT_EQ(filter.pageScale(nullptr, nullptr, 1, &mode), (GScaleFactors{0.0F, 0.0F}));
    auto commands = bookletJob(device, {{setting::booklet, 1}}, 1);
    // Feeding the start alone is enough: the scale must be known before the first page arrives.
    auto answers = feed(filter, {commands.front()});
    std::unique_ptr<GState> page(documentState(mediaOf(kLetter, 0)));
    const GScaleFactors scale = filter.pageScale(nullptr, page.get(), 1, &mode);
    EXPECT_NEAR(scale.x, 0.6433333F, 1e-5);
    EXPECT_NEAR(scale.y, 0.6433333F, 1e-5);
    EXPECT_EQ(mode, 3);
    // With 2 as the third argument the filter gives no scale, although the booklet is running.
    EXPECT_EQ(filter.pageScale(nullptr, page.get(), 2, &mode), (GScaleFactors{0.0F, 0.0F}));
    // Feeds the rest so that the job is finished and its commands are used up.
    feed(filter, {commands.begin() + 1, commands.end()});
}

// The target's and the document's orientation go in; size, printable area and origin are what the
// document's media must then hold.
struct SheetMediaCase {
    const char* name;
    LONG target;
    LONG document;
    GShortPair size;
    GShortPair printable;
    GShortPair origin;
};

// The target paper is 6600 x 5100 with its printable area 6400 x 4900 from
// (100, 200), whatever its orientation says.
const SheetMediaCase kSheetMedia[] = {
    {"landscape target, portrait document", 90, 0, {5100, 6600}, {4900, 6400}, {200, 100}},
    {"landscape target, landscape document", 90, 90, {6600, 5100}, {6400, 4900}, {100, 200}},
    {"turned target on the same axis", 270, 90, {6600, 5100}, {6400, 4900}, {100, 200}},
};

class BookletSheetMedia : public ::testing::TestWithParam<SheetMediaCase> {};

// A portrait document on the 90-degree target swaps width and height throughout: 6600 x 5100
// becomes 5100 x 6600 and the origin (100, 200) becomes (200, 100). Orientations 90 and 270 lie on
// the same axis, so nothing is swapped there.
TEST_P(BookletSheetMedia, TheDocumentPrintsOnTheTargetPaperTurnedToItsOrientation) {
    const SheetMediaCase& sample = GetParam();
    SpoolDirectory directory;
    FilterTestDevice device;
    GBookletFilter filter(1105);
    auto* start = new GDocumentStart(u"doc", u"FILE:", &device,
                                     documentState(mediaOf(kLetter, sample.document, 0, "Bond")), 0);
    addValues(start, {{setting::booklet, 1}, {265, static_cast<SHORT>(sample.document)}});
    start->peekAttributes()->add(
        new GMedia("Target", GShortPair(6600, 5100), GShortPair(6400, 4900), GShortPair(100, 200), sample.target,
                   kA4.id, 600, 600, setting::bookletMedia, 0, "", "Plain"));
    // Keeps the start alive after the feed, since the filter changes the media in the start's own
    // state and the checks read it there.
    const GCountedRef held(start);
    feed(filter, {start});
    const GMedia* media = asMedia(start->peekAttributes()->findById(259));
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->size(), sample.size);
    EXPECT_EQ(media->printableSize(), sample.printable);
    EXPECT_EQ(media->printableOrigin(), sample.origin);
    // Orientation and media id come from the target paper, while the media type stays the
    // document's Bond and does not become the target's Plain.
    EXPECT_EQ(media->orientation(), sample.target);
    EXPECT_EQ(media->mediaId(), kA4.id);
    EXPECT_EQ(media->mediaType(), RWCString("Bond"));
    // Only the start was fed, so the abort is needed to close the job.
    feed(filter, {new GJobAbort(0)});
}

INSTANTIATE_TEST_SUITE_P(Cases, BookletSheetMedia, ::testing::ValuesIn(kSheetMedia), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(BookletFilter, AJobAbortMidPageFreesTheLockTheFilesAndThePrivateFilter) {
    SpoolDirectory directory;
    FilterTestDevice device;
    GBookletFilter filter(1105);
    auto commands = bookletJob(device, {{setting::booklet, 1}}, 2);
    // Stops after five commands, with the booklet still being collected.
    auto answers = feed(filter, {commands.begin(), commands.begin() + 5});
    std::unique_ptr<GState> page(documentState(mediaOf(kLetter, 0)));
    LONG mode = 0;
    EXPECT_NE(filter.pageScale(nullptr, page.get(), 1, &mode), (GScaleFactors{0.0F, 0.0F}));
    answers.push_back(feed(filter, {new GJobAbort(0)}).front());
    // The abort comes out alone: no sheet is made from the pages collected so far.
    EXPECT_EQ(replayOf(answers), "A");
    // These commands never entered the filter, so a reference is taken and dropped to free each
    // one.
    for (GCommand* rest : std::vector<GCommand*>(commands.begin() + 5, commands.end()))
        GCountedRef dropped(rest);
    // The guard is taken on another thread because a lock still held by this one would block it
    // there, and the join would not return.
    std::thread other([] { GSpoolingLockGuard held; });
    other.join();
    mode = 0;
    // The same question got a real scale before the abort; zeros now show that the private filter
    // is gone.
    EXPECT_EQ(filter.pageScale(nullptr, page.get(), 1, &mode), (GScaleFactors{0.0F, 0.0F}));
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

}  // namespace
