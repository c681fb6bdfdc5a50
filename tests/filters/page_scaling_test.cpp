// The page scaling filters: a percentage of normal size, fitting onto
// another paper, emulated margins and centred duplex pages; each page's
// transform, what drawings get, the page-scale answers, the stored forms,
// and settings or media they cannot work with.
#include "filters/emulate_margins_filter.h"
#include "filters/fit_to_size_filter.h"
#include "filters/nup_filter.h"
#include "filters/page_transform.h"
#include "filters/scale_page_filter.h"
#include "filters/symetrical_duplex_filter.h"

#include "filter_test_support.h"
#include "filters/filters_classes.h"
#include "framework/core/framework_classes.h"
#include "graphics/clip.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/graphics_classes.h"
#include "pipeline/null_command.h"
#include "pipeline/pipeline_classes.h"
#include "tests/support/class_registration.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace filtertest;

// Initialised with the file's other statics, so the four class families are registered before a
// test body runs. The restore test at the end depends on that: it asks for a plain GPeripheral and
// expects the concrete filter class back.
const auto* const gPageScalingRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerFiltersClasses, unregisterFiltersClasses},
});

/// Sends `command` through `stage`; the answer, held.
GCountedRef send(GPeripheral& stage, GCommand* command) {
    // Holds the command during the call, so the test keeps its own reference even when the stage
    // answers with something else. If the stage answers with the same object, the returned
    // reference is made before this one goes, and the count never drops to nothing in between.
    const GCountedRef entered(command);
    return GCountedRef(stage.process(command));
}

// Resets the stage first, so one filter can run through several documents in a test without
// carrying over the last one. The state goes into the document start and callers do not delete it;
// the device may be null, which some tests use on purpose.
GCountedRef startDocument(GPeripheral& stage, GState* state, GRenderDevice* device) {
    stage.reset();
    return send(stage, new GDocumentStart(u"doc", u"port", device, state, 0));
}

// One scale stands for both axes, since these filters are expected to keep proportions;
// expectPlacement checks x and y against the same number.
struct Placement {
    GPoint offset;
    float scale;
};

// Offsets must match exactly, scales to within float rounding, and any rotation fails. The null
// check returns from this helper alone: the calling test carries on after the failure is recorded.
void expectPlacement(const GTransformAttribute* transform, const Placement& expected) {
    ASSERT_NE(transform, nullptr);
    GPoint offset;
    GScaleFactors scale;
    transform->offset(offset);
    transform->scale(scale);
    EXPECT_EQ(offset, expected.offset);
    EXPECT_FLOAT_EQ(scale.x, expected.scale);
    EXPECT_FLOAT_EQ(scale.y, expected.scale);
    EXPECT_EQ(transform->rotation(), 0);
}

/// A drawing whose bundle holds a transform at (10, 20).
GCommand* placedDrawing() {
    auto* bundle = new GGraphicBundle;
    // Default scale factors leave the drawing at its normal size, so whatever scale shows up later
    // came from the filter.
    bundle->add(new GTransformAttribute(0, GPoint{10, 20}, GScaleFactors{}));
    return new GRectangleGraphic(GRect{0, 0, 10, 10}, bundle, 0);
}

// ---- scale ----

TEST(ScalePageFilter, APercentageOtherThanAHundredScalesEveryPage) {
    // Setting 269 holds the percentage. A hundred means nothing to do, and zero or a negative
    // value counts as off instead of giving an empty or mirrored page, so those rows expect scale
    // 1 and no feature flags.
    const struct {
        SHORT percentage;
        bool on;
        float scale;
    } cases[] = {{100, false, 1.0F}, {75, true, 0.75F}, {150, true, 1.5F}, {0, false, 1.0F}, {-5, false, 1.0F}};
    FilterTestDevice device(100);
    // One filter serves all rows, so a row that turns scaling off also shows that the 75 or 150
    // percent before it was forgotten.
    GScalePageFilter filter("scale", nullptr, nullptr, 1104);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percentage);
        startDocument(filter, documentState(mediaOf(kLetter, 0), {{269, c.percentage}}), &device);
        EXPECT_EQ(filter.isActive(), c.on);
        EXPECT_EQ(filter.featureFlags(), c.on ? 10u : 0u);
        // Plain equality works here because 0.75, 1.0 and 1.5 have exact float forms.
        EXPECT_EQ(filter.scale(), c.scale) << "exactly";
        LONG mode = 0;
        // A second state, because the first was handed to the document start. The question is
        // answered from the document state alone: the page state is null.
        std::unique_ptr<GState> document(documentState(mediaOf(kLetter, 0), {{269, c.percentage}}));
        EXPECT_EQ(filter.pageScale(document.get(), nullptr, 1, &mode), (GScaleFactors{c.scale, c.scale}));
        if (!c.on)
            continue;
        // The page's medium has margins of 100, which is where the origin (100, 100) expected
        // below comes from.
        const GCountedRef page = send(filter, pageStart(mediaOf(kLetter, 0, 100)));
        const auto commands = leaving(static_cast<GCommand*>(page.get()));
        ASSERT_EQ(commands.size(), 2u);
        // The page keeps its origin and takes the scale; its drawings start
        // from the same transform.
        expectPlacement(transformOf(commands[0]), {{100, 100}, c.scale});
        ASSERT_EQ(commands[1]->isA(), GNullCommand::kClassNumber);
        expectPlacement(transformOf(commands[1]), {{100, 100}, c.scale});
        // The drawing's own offset is scaled and cut to whole units: (10, 20) becomes (7, 15) at
        // 75 percent and (15, 30) at 150. The page origin is not added to it.
        const GCountedRef drawn = send(filter, placedDrawing());
        expectPlacement(transformOf(static_cast<GCommand*>(drawn.get())),
                        {{static_cast<SHORT>(10 * c.scale), static_cast<SHORT>(20 * c.scale)}, c.scale});
    }
}

// ---- fit to size ----

struct FitCase {
    const char* name;
    // Used for the device, the Letter page and the A5 target alike.
    SHORT margin;
    // Value of setting 271: 1 scales the page to the target, 0 centres it at its own size.
    SHORT mode;
    // What pageTransform() reports: the fit alone, before the page's printable origin is added.
    Placement fit;
    // What the page start and the command after it carry: the fit plus the scaled printable
    // origin. With margins of 100 and s = 0.6727 the origin becomes 67, so (33, 294) turns into
    // (100, 361); unscaled, (-802, -819) turns into (-702, -719).
    Placement page;
};

TEST(FitToSizeFilter, LetterPagesFitOntoA5) {
    const FitCase cases[] = {
        // Width decides: s = 3496 / 5100; the slack (4961 - 4524) / 2 goes on top.
        {"scaled, no margins", 0, 1, {{0, 218}, 3496.0F / 5100.0F}, {{0, 218}, 3496.0F / 5100.0F}},
        // s = 3296 / 4900; the page's printable origin lands at (100, 100 + 261).
        {"scaled, margins", 100, 1, {{33, 294}, 3296.0F / 4900.0F}, {{100, 361}, 3296.0F / 4900.0F}},
        // Centred unscaled: half the paper slack, the page's origin kept.
        {"unscaled, margins", 100, 0, {{-802, -819}, 1.0F}, {{-702, -719}, 1.0F}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Device and filter are built anew for each case, because the margin differs between
        // cases.
        FilterTestDevice device(c.margin);
        GFitToSizeFilter filter("fit", nullptr, nullptr, 1103);
        GState* state = documentState(mediaOf(kLetter, 0, c.margin), {{270, 1}, {271, c.mode}});
        GMedia* target = new GMedia(mediaOf(kA5, 0, c.margin));
        // Both media sit in the same state and are told apart by number: 259 is the paper in use,
        // 273 the paper to fit onto. Without the new number the filter would find no target.
        target->setObjectId(273);
        state->add(target);
        const GCountedRef start = startDocument(filter, state, &device);
        EXPECT_TRUE(filter.isActive());
        // Centring without scaling leaves the filter active but reports no flags, so the flags
        // cannot be used to tell whether it is working.
        EXPECT_EQ(filter.featureFlags(), c.mode ? 10u : 0u);
        // Read from the answer, not from the state built above, since what matters is the document
        // start that travels on to the next stage.
        const auto* documentMedia = asMedia(static_cast<GCommand*>(start.get())->peekAttributes()->findById(259));
        ASSERT_NE(documentMedia, nullptr);
        EXPECT_EQ(documentMedia->mediaId(), kA5.id) << "the job prints on the target paper";

        // The page start, then its placement for the drawings (and for a
        // later layout to compose with its own).
        const GCountedRef page = send(filter, pageStart(mediaOf(kLetter, 0, c.margin)));
        const auto commands = leaving(static_cast<GCommand*>(page.get()));
        ASSERT_EQ(commands.size(), 2u);
        // Order matters: the page start leaves first, and the null command carrying the transform
        // follows it.
        const auto* pageCommand = commands[0];
        ASSERT_EQ(pageCommand->isA(), GPageStart::kClassNumber);
        ASSERT_EQ(commands[1]->isA(), GNullCommand::kClassNumber);
        expectPlacement(transformOf(commands[1]), c.page);
        const auto* paper = asMedia(pageCommand->peekAttributes()->findById(259));
        ASSERT_NE(paper, nullptr);
        EXPECT_EQ(paper->mediaId(), kA5.id);
        expectPlacement(&filter.pageTransform(), c.fit);
        expectPlacement(transformOf(pageCommand), c.page);

        LONG mode = 0;
        // A fresh page start supplies the page state for the question and is owned here, as it is
        // never sent through the filter. The centred case must answer 1, although the page is
        // moved.
        std::unique_ptr<GPageStart> asked(pageStart(mediaOf(kLetter, 0, c.margin)));
        EXPECT_FLOAT_EQ(filter.pageScale(static_cast<GState*>(state), static_cast<GState*>(asked->peekAttributes()),
                                         1, &mode)
                            .x,
                        c.fit.scale);
    }
}

// When page and target are the same paper the filter hands back the very same command: no copy, no
// null command behind it, and an identity transform.
TEST(FitToSizeFilter, APageAlreadyOnTheTargetPassesUnchanged) {
    FilterTestDevice device;
    GFitToSizeFilter filter("fit", nullptr, nullptr, 1103);
    GState* state = documentState(mediaOf(kA5, 0), {{270, 1}, {271, 1}});
    GMedia* target = new GMedia(mediaOf(kA5, 0));
    target->setObjectId(273);
    state->add(target);
    startDocument(filter, state, &device);
    GPageStart* page = pageStart(mediaOf(kA5, 0));
    const GCountedRef answer = send(filter, page);
    EXPECT_EQ(answer.get(), page);
    expectPlacement(transformOf(page), {{0, 0}, 1.0F});
}

TEST(FitToSizeFilter, WithoutTheSettingOrATargetItStaysOff) {
    FilterTestDevice device;
    GFitToSizeFilter filter("fit", nullptr, nullptr, 1103);
    // Setting 270 asks for fitting, but no medium numbered 273 is in the state, so there is
    // nothing to fit onto.
    startDocument(filter, documentState(mediaOf(kLetter, 0), {{270, 1}}), &device);
    EXPECT_FALSE(filter.isActive());
    GState* state = documentState(mediaOf(kLetter, 0), {{270, 0}});
    state->add(new GMedia(mediaOf(kA5, 0)));
    startDocument(filter, state, &device);
    EXPECT_FALSE(filter.isActive());
}

TEST(FitToSizeFilter, APaperWithoutPrintableAreaIsNotScaled) {
    GFitToSizeFilter filter("fit", nullptr, nullptr, 1103);
    // Sets the mode directly, so fitTransform can be called without starting a document.
    filter.setFitMode(1);
    // Same size as A5 but nothing printable. It is tried on both sides of the fit, because the
    // scale is a ratio of printable sizes: one side would make it zero, the other would divide by
    // zero. Both must give the identity instead.
    const GMedia none("None", GShortPair(3496, 4961), GShortPair(0, 0), GShortPair(0, 0), 0, 11, 600, 600, 259, 0,
                      "", "Plain");
    // The transform comes back by value; wrapping it gives expectPlacement a pointer that lasts
    // until the call is over.
    expectPlacement(std::make_unique<GTransformAttribute>(filter.fitTransform(none, mediaOf(kLetter, 0))).get(),
                    {{0, 0}, 1.0F});
    expectPlacement(std::make_unique<GTransformAttribute>(filter.fitTransform(mediaOf(kA5, 0), none)).get(),
                    {{0, 0}, 1.0F});
}

// Letter pages fitted onto A5 and laid out four to a sheet: the page clip
// once became the A5 printable area in the Letter page's own units, and
// cut off the lower third of every page.
TEST(FitToSizeFilter, ALaidOutFittedPageKeepsAllOfItsPrintableArea) {
    FilterTestDevice device(100);
    GFitToSizeFilter fit("fit", nullptr, nullptr, 1103);
    GNupFilter nup("nup", nullptr, nullptr, 1101, &device);
    GState* state = documentState(mediaOf(kLetter, 0, 100), {{270, 1}, {271, 1}});
    GMedia* target = new GMedia(mediaOf(kA5, 0, 100));
    target->setObjectId(273);
    state->add(target);
    state->add(nupGroup(4));
    // Chains the two filters by hand. Fitting answers a page start with two commands, and each has
    // to enter the layout filter separately and in order, or the layout would miss the fit
    // placement it composes with its own. The returned references keep the results alive for the
    // checks.
    const auto through = [&](GCommand* command) {
        std::vector<GCountedRef> out;
        const GCountedRef fitted = send(fit, command);
        for (GCommand* entering : leaving(static_cast<GCommand*>(fitted.get())))
            out.push_back(send(nup, entering));
        return out;
    };
    // startDocument would reset and feed just one stage; here both must be reset before the
    // document start passes through the pair.
    fit.reset();
    nup.reset();
    through(new GDocumentStart(u"doc", u"port", &device, state, 0));
    // With either filter off, the clip checked below would no longer come from fitting and layout
    // together.
    ASSERT_TRUE(fit.isActive());
    ASSERT_TRUE(nup.isActive());
    through(pageStart(mediaOf(kLetter, 0, 100)));
    auto* bundle = new GGraphicBundle;
    bundle->setClip(new GClipToPage);
    bundle->add(new GTransformAttribute(0, GPoint{100, 100}, GScaleFactors{}));
    // Placed close to the bottom of the 6400 high printable area, the part of the page this test
    // is about.
    const auto drawn = through(new GRectangleGraphic(GRect{0, 6000, 100, 6100}, bundle, 0));
    ASSERT_EQ(drawn.size(), 1u);
    const auto* drawing = static_cast<const GCommand*>(drawn[0].get());
    // The cast checks the kind as well: the page clip must have been replaced by a rectangle,
    // since a clip to the whole page would reach the other pages on the sheet.
    const auto* clip = dynamic_cast<const GClipToSingleRectangle*>(drawing->peekAttributes()->findById(177));
    ASSERT_NE(clip, nullptr);
    // All of the Letter page's printable 4900 by 6400, and nothing of the
    // centring slack above and below it, where the page has no drawing.
    EXPECT_EQ(clip->rectangle(), (GRect{0, 0, 4900, 6400}));
}

/// A drawing clipped to `clip`, without a transform of its own.
GCommand* clippedDrawing(GAttribute* clip) {
    auto* bundle = new GGraphicBundle;
    bundle->setClip(clip);
    // The rectangle runs to x = 6500, past the printable width of 4900, so it is a drawing for
    // which the page clip matters.
    return new GRectangleGraphic(GRect{4000, 1000, 6500, 1200}, bundle, 0);
}

// The pointer belongs to the drawn command, so the reference passed in must outlive its use.
const MPersistent* clipOf(const GCountedRef& drawn) {
    return static_cast<const GCommand*>(drawn.get())->peekAttributes()->findById(setting::clip);
}

// A page clip reaches the whole sheet: a page drawn smaller, larger or
// elsewhere than its paper keeps to its own printable area (Letter with
// margins of 100: 4900 by 6400 from the printable corner) however it is
// placed, and a clip the application gave stays its own.
TEST(PageScalingFilters, ADrawingClippedToThePageKeepsToThePagesPrintableArea) {
    FilterTestDevice device(100);
    // Builds a new document on each call, because every table row hands its state to a document
    // start of its own.
    const auto fitOntoA5 = [](SHORT mode) {
        GState* state = documentState(mediaOf(kLetter, 0, 100), {{270, 1}, {271, mode}});
        GMedia* target = new GMedia(mediaOf(kA5, 0, 100));
        target->setObjectId(273);
        state->add(target);
        return state;
    };
    // Declared ahead of the table, whose rows point at these two filters. Rows share a filter, and
    // startDocument resets it between them.
    GScalePageFilter scale("scale", nullptr, nullptr, 1104);
    GFitToSizeFilter fit("fit", nullptr, nullptr, 1103);
    const struct {
        const char* name;
        GPeripheral* stage;
        GState* document;
        // Paper of the page start, which may differ from that of the document: the last row sends
        // an A5 page into a Letter job.
        const Paper* page;
        // The expected clip in the page's own units, measured before the transform; that is why
        // half and double size expect the same 4900 by 6400. Empty means the page clip must stay
        // as it was.
        std::optional<GRect> area;
    } cases[] = {
        {"half size", &scale, documentState(mediaOf(kLetter, 0, 100), {{269, 50}}), &kLetter, GRect{0, 0, 4900, 6400}},
        {"double size", &scale, documentState(mediaOf(kLetter, 0, 100), {{269, 200}}), &kLetter,
         GRect{0, 0, 4900, 6400}},
        {"fitted to A5", &fit, fitOntoA5(1), &kLetter, GRect{0, 0, 4900, 6400}},
        {"centred on A5", &fit, fitOntoA5(0), &kLetter, GRect{0, 0, 4900, 6400}},
        {"already on A5", &fit, fitOntoA5(1), &kA5, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startDocument(*c.stage, c.document, &device);
        send(*c.stage, pageStart(mediaOf(*c.page, 0, 100)));
        const GCountedRef drawn = send(*c.stage, clippedDrawing(new GClipToPage(setting::clip)));
        const MPersistent* clip = clipOf(drawn);
        if (!c.area) {
            EXPECT_NE(dynamic_cast<const GClipToPage*>(clip), nullptr) << "a page on its own paper";
            continue;
        }
        const auto* area = dynamic_cast<const GClipToSingleRectangle*>(clip);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->rectangle(), *c.area);
        // The same page gets a second drawing with an explicit rectangle, to show that replacement
        // applies to page clips and not to whatever clip a drawing has.
        const GCountedRef own =
            send(*c.stage, clippedDrawing(new GClipToRectangle(GRect{10, 10, 20, 20}, 0, 0, setting::clip)));
        EXPECT_NE(dynamic_cast<const GClipToRectangle*>(clipOf(own)), nullptr);
    }
}

// A page at its own printable origin keeps its printable area as its clip.
TEST(PrintableContent, IsThePrintableAreaUnlessThePageIsScaledOntoItsPaper) {
    const GMedia letter = mediaOf(kLetter, 0, 100);
    const GTransformAttribute own(0, GPoint{100, 100}, GScaleFactors{});
    // The area is given in page units, so the paper's printable size is divided by the scale: 4900
    // / 0.5 = 9800 and 6400 / 0.5 = 12800.
    const GTransformAttribute halved(0, GPoint{100, 100}, GScaleFactors{0.5F, 0.5F});
    // Differs from the halved case in rotation alone, and falls back to the plain printable area
    // instead of being divided.
    const GTransformAttribute turned(90, GPoint{100, 100}, GScaleFactors{0.5F, 0.5F});
    // A zero factor on one axis cannot be divided by, so both axes fall back to the plain area,
    // including the one that has a usable 0.5.
    const GTransformAttribute flat(0, GPoint{100, 100}, GScaleFactors{0.0F, 0.5F});
    const struct {
        const char* name;
        const GTransformAttribute* placed;
        GRect expected;
    } cases[] = {
        {"none", nullptr, {0, 0, 4900, 6400}},
        {"at its origin", &own, {0, 0, 4900, 6400}},
        {"halved", &halved, {0, 0, 9800, 12800}},
        {"turned", &turned, {0, 0, 4900, 6400}},
        {"no scale", &flat, {0, 0, 4900, 6400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printableContent(c.placed, letter), c.expected);
    }
}

// ---- emulated margins ----

TEST(EmulateMarginsFilter, APageTakesTheMarginsOfThePrintersOwnPaper) {
    // For setting 711 the margins come from this second media pool. A device without it leaves the
    // page's media alone, as a later test shows.
    FilterTestDevice device(100, {new GMediaPool(setting::secondMediaPool)});
    GEmulateMarginsFilter filter("margins", nullptr, nullptr, 1108);
    EXPECT_EQ(filter.featureFlags(), 0x8000u) << "outside a document";
    startDocument(filter, documentState(mediaOf(kLetter, 0), {{711, 1}}), &device);
    EXPECT_TRUE(filter.isActive());
    EXPECT_EQ(filter.featureFlags(), 42u);
    // The page is Letter without margins. Scaled to a width of 4900 it is 6341 high; centring it
    // on the paper would move it down 129, but the 6400 high printable area leaves room for 59, so
    // it lands at 100 + 59 = 159.
    const GCountedRef page = send(filter, pageStart(mediaOf(kLetter, 0)));
    const auto* command = static_cast<GCommand*>(page.get());
    const auto* media = asMedia(command->peekAttributes()->findById(259));
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->printableOrigin(), GShortPair(100, 100)) << "the pool's paper";
    // The 4900 x 6400 area decides by width: s = 4900 / 5100, and the
    // page sits at (100, 100 + min(258 / 2, 6400 - 6341)).
    expectPlacement(&filter.pageTransform(), {{100, 159}, 4900.0F / 5100.0F});
    // Equal to the filter's own transform because this page's printable origin is (0, 0); a page
    // with margins would add its scaled origin.
    expectPlacement(transformOf(command), {{100, 159}, 4900.0F / 5100.0F});
    LONG mode = 0;
    std::unique_ptr<GState> document(documentState(mediaOf(kLetter, 0), {{711, 1}}));
    std::unique_ptr<GPageStart> asked(pageStart(mediaOf(kLetter, 0)));
    EXPECT_FLOAT_EQ(filter.pageScale(document.get(), static_cast<GState*>(asked->peekAttributes()), 1, &mode).x,
                    4900.0F / 5100.0F);
    // The document end alone, without a reset, brings back the flags reported outside a document.
    send(filter, new GDocumentEnd(0));
    EXPECT_EQ(filter.featureFlags(), 0x8000u);
}

TEST(EmulateMarginsFilter, ACustomSizeBorrowsOnlyTheLargestPapersMargins) {
    FilterTestDevice device(100);
    GEmulateMarginsFilter filter("margins", nullptr, nullptr, 1108);
    // Setting 713 is used here in place of 711, and the device has no second pool.
    startDocument(filter, documentState(mediaOf(kLetter, 0), {{713, 1}}), &device);
    const GMedia custom("Mine", GShortPair(4000, 5000), GShortPair(4000, 5000), GShortPair(0, 0), 0, 0x4000, 600,
                        600, 259, 0, "", "Plain");
    filter.emulateMargins(custom);
    EXPECT_EQ(filter.emulatedMedia().size(), GShortPair(4000, 5000));
    EXPECT_EQ(filter.emulatedMedia().printableOrigin(), GShortPair(100, 100));
    // The borrowed margin of 100 comes off both sides: 4000 - 200 = 3800 and 5000 - 200 = 4800.
    // Size and paper code stay those of the custom medium.
    EXPECT_EQ(filter.emulatedMedia().printableSize(), GShortPair(3800, 4800));
    EXPECT_EQ(filter.emulatedMedia().mediaId(), 0x4000);
    // Symmetric margins only: no transform.
    expectPlacement(&filter.pageTransform(), {{0, 0}, 1.0F});
}

TEST(EmulateMarginsFilter, WithoutAPoolOrAPrintableAreaThePageStaysWhereItIs) {
    GEmulateMarginsFilter filter("margins", nullptr, nullptr, 1108);
    startDocument(filter, documentState(mediaOf(kLetter, 0), {{711, 1}}), nullptr);
    // The margin of 50 differs from the 100 of the devices used below, so equal contents prove
    // that no margins were borrowed.
    const GMedia page = mediaOf(kLetter, 0, 50);
    filter.emulateMargins(page);
    EXPECT_TRUE(filter.emulatedMedia().equalContents(&page));
    expectPlacement(&filter.pageTransform(), {{0, 0}, 1.0F});

    FilterTestDevice device(100);
    startDocument(filter, documentState(mediaOf(kLetter, 0), {{711, 1}}), &device);
    // With a printable size of zero there is no ratio to scale by, so the transform has to stay
    // the identity.
    const GMedia none("Letter", GShortPair(5100, 6600), GShortPair(0, 0), GShortPair(0, 0), 0, 1, 600, 600, 259, 0,
                      "", "Plain");
    filter.emulateMargins(none);
    expectPlacement(&filter.pageTransform(), {{0, 0}, 1.0F});

    // A printer without another media set keeps the page's own media.
    FilterTestDevice single(100);
    startDocument(filter, documentState(mediaOf(kLetter, 0), {{711, 1}}), &single);
    filter.emulateMargins(page);
    EXPECT_TRUE(filter.emulatedMedia().equalContents(&page));
    expectPlacement(&filter.pageTransform(), {{0, 0}, 1.0F});
}

// ---- duplex ----

/// Letter with margins 50 left, 1050 right, 100 top, 500 bottom.
GMedia lopsidedLetter() {
    return GMedia("Letter", GShortPair(5100, 6600), GShortPair(4000, 6000), GShortPair(50, 100), 0, 1, 600, 600, 259,
                  0, "", "Plain");
}

TEST(SymetricalDuplexFilter, DuplexPagesAreCentredAndSidesAlternate) {
    // Attribute 204 with value 1 is how the device announces its duplex unit. The filter needs it
    // as well as setting 983 in the document; 253 is the duplex mode.
    FilterTestDevice device(0, {new GValueAttribute(1, 204)});
    GSymetricalDuplexFilter filter("duplex", nullptr, nullptr, 1117);
    startDocument(filter, documentState(lopsidedLetter(), {{983, 0}, {253, 1}}), &device);
    EXPECT_TRUE(filter.isActive());
    EXPECT_EQ(filter.featureFlags(), 10u);
    // The rows form one sequence and their order matters, since the filter remembers the side and
    // the mode from page to page. Row two asks for mode 2 on a back and still gets 1; row three
    // asks again on a front and gets it.
    const struct {
        SHORT duplex;
        SHORT mode;
        // Read after the page has passed, so 1 follows a front: the side that comes next is a
        // back.
        LONG backSide;
        bool placed;
    } pages[] = {
        {1, 1, 1, true},  // a front
        {2, 1, 0, true},  // its back keeps the front's binding
        {2, 2, 1, true},  // the next front takes the new one
        {0, 0, 0, false}, // one-sided: the alternation starts again
        {1, 1, 1, true},
    };
    int number = 0;
    for (const auto& p : pages) {
        SCOPED_TRACE(++number);
        const GCountedRef answer = send(filter, pageStart(lopsidedLetter(), {{253, p.duplex}}));
        EXPECT_EQ(filter.duplexMode(), p.mode);
        EXPECT_EQ(filter.isBackSide(), p.backSide);
        const auto commands = leaving(static_cast<GCommand*>(answer.get()));
        // A one-sided page is answered with a single command and no transform command behind it.
        if (!p.placed) {
            EXPECT_EQ(commands.size(), 1u);
            continue;
        }
        ASSERT_EQ(commands.size(), 2u);
        // s = 1 - 1000 / 4000; offset (trunc(2100 / 2) - 37, trunc(2100 / 2) - 75).
        expectPlacement(transformOf(commands[1]), {{1013, 975}, 0.75F});
        // The page start adds the scaled printable origin (37, 75) to (1013, 975). That centres
        // the printable area: 1050 + 3000 + 1050 = 5100 across and 1050 + 4500 + 1050 = 6600 down.
        // Unlike scaling and fitting, the two commands carry different offsets here.
        expectPlacement(transformOf(commands[0]), {{1050, 1050}, 0.75F});
    }
}

TEST(SymetricalDuplexFilter, EqualMarginsNeedNoChangeAndShiftOnlyScalesNothing) {
    FilterTestDevice device(0, {new GValueAttribute(1, 204)});
    GSymetricalDuplexFilter filter("duplex", nullptr, nullptr, 1117);
    // Margins are 100 all round, so their difference is zero and the centring scale stays 1.
    startDocument(filter, documentState(mediaOf(kLetter, 0, 100), {{983, 0}, {253, 1}}), &device);
    send(filter, pageStart(mediaOf(kLetter, 0, 100), {{253, 1}}));
    expectPlacement(&filter.pageTransform(), {{0, 0}, 1.0F});

    // Value 1 of setting 983 selects shifting alone: flags and transform stay neutral even with
    // lopsided margins, yet the sides are still counted, as the last check shows.
    startDocument(filter, documentState(lopsidedLetter(), {{983, 1}, {253, 1}}), &device);
    EXPECT_EQ(filter.featureFlags(), 0u);
    send(filter, pageStart(lopsidedLetter(), {{253, 1}}));
    expectPlacement(&filter.pageTransform(), {{0, 0}, 1.0F});
    EXPECT_EQ(filter.isBackSide(), 1);
}

TEST(SymetricalDuplexFilter, ItReportsScalingOnlyWhileADocumentHasItCentrePages) {
    FilterTestDevice device(0, {new GValueAttribute(1, 204)});
    GSymetricalDuplexFilter filter("duplex", nullptr, nullptr, 1117);
    EXPECT_EQ(filter.featureFlags(), 0u) << "before any document";
    startDocument(filter, documentState(lopsidedLetter(), {{983, 0}, {253, 1}}), &device);
    EXPECT_EQ(filter.featureFlags(), 10u);
    // Reset leaves the filter active but withdraws its flags, so being active does not imply that
    // it reports scaling.
    filter.reset();
    EXPECT_TRUE(filter.isActive());
    EXPECT_EQ(filter.featureFlags(), 0u) << "reset for the next job";
}

TEST(SymetricalDuplexFilter, ItStaysOffWithoutADuplexUnitOrTheSetting) {
    FilterTestDevice withUnit(0, {new GValueAttribute(1, 204)});
    FilterTestDevice withoutUnit;
    GSymetricalDuplexFilter filter("duplex", nullptr, nullptr, 1117);
    // Three separate reasons to stay off: a device without attribute 204, a document without
    // setting 983 even though it asks for duplex through 253, and no device at all.
    startDocument(filter, documentState(lopsidedLetter(), {{983, 0}}), &withoutUnit);
    EXPECT_FALSE(filter.isActive());
    startDocument(filter, documentState(lopsidedLetter(), {{253, 1}}), &withUnit);
    EXPECT_FALSE(filter.isActive());
    startDocument(filter, documentState(lopsidedLetter(), {{983, 0}}), nullptr);
    EXPECT_FALSE(filter.isActive());
}

TEST(SymetricalDuplexFilter, APageWithoutPrintableAreaIsNotScaled) {
    const GMedia none("Letter", GShortPair(5100, 6600), GShortPair(0, 0), GShortPair(0, 0), 0, 1, 600, 600, 259, 0,
                      "", "Plain");
    // The scale divides a margin difference by the printable width, so a width of zero must answer
    // 1 before that division.
    EXPECT_EQ(GSymetricalDuplexFilter::centringScale(none), 1.0F);
    EXPECT_EQ(GSymetricalDuplexFilter::centringScale(lopsidedLetter()), 0.75F);
}

// ---- all four ----

struct Prototype {
    const char* name;
    // Returns a new filter that the caller owns; the tests put it in a unique_ptr.
    std::function<GPeripheral*()> make;
};

const Prototype kPrototypes[] = {
    {"scale", [] { return static_cast<GPeripheral*>(new GScalePageFilter("scale", nullptr, nullptr, 1104)); }},
    {"fit",
     [] {
         // This prototype passes through a document start with an A5 target, so the shared tests
         // meet a filter that has already taken in settings; the other three are used as
         // constructed.
         auto* filter = new GFitToSizeFilter("fit", nullptr, nullptr, 1103);
         FilterTestDevice device;
         GState* state = documentState(mediaOf(kLetter, 0), {{270, 1}});
         GMedia* target = new GMedia(mediaOf(kA5, 0, 20));
         target->setObjectId(273);
         state->add(target);
         startDocument(*filter, state, &device);
         return static_cast<GPeripheral*>(filter);
     }},
    {"margins",
     [] { return static_cast<GPeripheral*>(new GEmulateMarginsFilter("margins", nullptr, nullptr, 1108)); }},
    {"duplex",
     [] { return static_cast<GPeripheral*>(new GSymetricalDuplexFilter("duplex", nullptr, nullptr, 1117)); }},
};

TEST(PageScalingFilters, ModeThreeAnswersNoScale) {
    for (const Prototype& p : kPrototypes) {
        SCOPED_TRACE(p.name);
        std::unique_ptr<GPeripheral> filter(p.make());
        // Mode 3 must answer zero on both axes and mode 0 must answer 1, with null document and
        // page states in both calls, so pageScale has to cope without either.
        LONG mode = 3;
        EXPECT_EQ(filter->pageScale(nullptr, nullptr, 1, &mode), (GScaleFactors{0.0F, 0.0F}));
        mode = 0;
        EXPECT_EQ(filter->pageScale(nullptr, nullptr, 1, &mode), (GScaleFactors{1.0F, 1.0F}));
    }
}

TEST(PageScalingFilters, EachStoresAndRestoresAndFailsCleanlyOnEveryCut) {
    for (const Prototype& p : kPrototypes) {
        SCOPED_TRACE(p.name);
        std::unique_ptr<GPeripheral> filter(p.make());
        RWMemoryBuffer buffer;
        {
            // The inner scope ends the stream before its bytes are counted. The announced store
            // size must equal what saveGuts writes, or a size worked out in advance would not
            // match the data.
            RWbostream out(buffer);
            filter->saveGuts(out);
        }
        EXPECT_EQ(filter->binaryStoreSize(), buffer.bytes().size());
        const auto image = storeToBytes(filter.get());
        const auto restored = restoreFromBytes<GPeripheral>(image);
        ASSERT_NE(restored, nullptr);
        // Restoring goes through the base class, so the class number is checked first and the
        // contents after it.
        EXPECT_EQ(restored->isA(), filter->isA());
        EXPECT_TRUE(restored->equalContents(filter.get()));
        // Tries each shorter prefix, from no bytes up to one byte less than the whole. All must
        // yield null instead of a half-filled filter; the full image is left out because it was
        // restored above.
        for (size_t cut = 0; cut < image.size(); ++cut) {
            SCOPED_TRACE(cut);
            EXPECT_EQ(restoreFromBytes<GPeripheral>(std::span(image).first(cut)), nullptr);
        }
    }
}

}  // namespace
