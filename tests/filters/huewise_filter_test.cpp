/*
 * Runs single commands through the huewise filter and reads the colour choices off what comes out.
 * The fixture's start() sets the printer, prepares a filter and sends a document start with the
 * choices; after that a test sends drawings or page starts. In mode 1 each drawing's bundle is
 * completed with a colour map and a halftone, in mode 3 the page start gets one attribute instead,
 * and mode 0 leaves the filter inactive. Many tests depend on what the filter keeps between
 * drawings and documents. The last test calls the functions that look up single values, without a
 * filter.
 */
#include "filters/huewise_filter.h"

#include "filters/huewise_value.h"
#include "framework/core/counted_ptr_vector.h"
#include "framework/settings/setting_ids.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/huewise_attribute.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_graphic.h"
#include "graphics/rendering_value_attribute.h"
#include "fonts/text_string_graphic.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"
#include "tests/filters/content_filter_support.h"
#include "tests/filters/page_media_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Colour maps 11, 21, 31 and halftones 12, 22, 32 for text, vector
// graphics and raster.
GHuewiseAttribute* plainChoices() {
    // The values lie in pairs, colour map before halftone, so kind 2 with setting 0 is the fifth
    // value, 31. All six differ, so a mixed-up kind or setting shows in the result.
    return new GHuewiseAttribute(setting::colorControl, {11, 12, 21, 22, 31, 32});
}

// Neutral grays 41, 51, 61, enhanced halftones 42, 52, 62, edge control
// 70, sRGB colour 80.
GHuewiseEnhancedAttribute* enhancedChoices() {
    // The first six pair up like the plain ones: kind 1 with setting 1 gives 52. The last two
    // belong to no kind of drawing and are read as kind 3 with settings 2 and 3.
    return new GHuewiseEnhancedAttribute(setting::colorControl, {41, 42, 51, 52, 61, 62, 70, 80});
}

// Gives the drawing a bundle to complete, since the filter adds nothing to a drawing that has
// none. The drawing is returned so that the call can stand inside runThrough.
GGraphic* withBundle(GGraphic* graphic, GAttribute* extra = nullptr) {
    auto* bundle = new GGraphicBundle();
    if (extra)
        bundle->add(extra);
    graphic->setAttributes(bundle);
    return graphic;
}

// An empty result means that the bundle has no such part, which differs from a part whose value is
// -1. The command must have a bundle, as the pointer is used unchecked.
std::optional<SHORT> choiceOf(const GCountedRef& command, RWClassID kind) {
    const MPersistent* found = static_cast<GCommand*>(command.get())->peekAttributes()->findByClass(kind);
    if (!found)
        return std::nullopt;
    // The cast is unchecked too, so kind must name a class built on GRenderingValueAttribute, as
    // GColorMap and GHalftone are used here.
    return static_cast<const GRenderingValueAttribute*>(found)->value();
}

class Huewise : public ::testing::Test {
protected:
    /// A filter of `mode` after a document start with `choices` (null: no
    /// attribute 295) on a printer whose setting 339 is `control`.
    void start(LONG mode, GAttribute* choices, SHORT control = 0) {
        // The setting has to be in place before the document start below, because at 2 it keeps
        // the filter from taking up the document's choices.
        givePrinterSettings(fDevice, {{setting::deviceColorKind, control}});
        fDevice.invalidate(nullptr);
        // A second start() in the same mode goes to the same filter and so acts as its next
        // document. A change of mode makes a new filter, which knows nothing of earlier choices.
        if (!fFilter || fFilter->mode() != mode)
            fFilter = std::make_unique<GHuewiseFilter>("Huewise", nullptr, nullptr, 1107, mode);
        // Called for a kept filter as well. Choices loaded earlier survive it, as the test with
        // setting 339 at 2 after a loaded document shows.
        fFilter->reset();
        GState* document = stateWith(setting::documentState, {});
        if (choices)
            document->add(choices);
        runThrough(*fFilter, new GDocumentStart(u"doc", u"LPT1:", &fDevice, document, 0));
    }

    // Declared before the filter, so the device is destroyed after it.
    PlainRenderDevice fDevice;
    std::unique_ptr<GHuewiseFilter> fFilter;
};

struct KindCase {
    const char* name;
    // A factory and not an object, because each run needs a fresh drawing to hand over.
    std::function<GGraphic*()> make;
    SHORT colorMap;
    SHORT halftone;
};

// Rectangle and path are different classes but both count as vector graphics, so they share the
// pair 21 and 22.
TEST_F(Huewise, PerObjectModeGivesEachDrawingTheChoicesOfItsKind) {
    const KindCase cases[] = {
        {"text", [] { return new GTextStringGraphic(); }, 11, 12},
        {"rectangle", [] { return new GRectangleGraphic(); }, 21, 22},
        {"path", [] { return new GPathGraphic(); }, 21, 22},
        {"raster", [] { return new GRasterGraphic(); }, 31, 32},
    };
    start(1, plainChoices());
    ASSERT_TRUE(fFilter->isActive());
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GCountedRef out = runThrough(*fFilter, withBundle(c.make()));
        EXPECT_EQ(choiceOf(out, GColorMap::kClassNumber), c.colorMap);
        EXPECT_EQ(choiceOf(out, GHalftone::kClassNumber), c.halftone);
    }
}

TEST_F(Huewise, ADrawingWithItsOwnHalftoneKeepsItAndGainsOnlyTheColourMap) {
    start(1, plainChoices());
    const GCountedRef out = runThrough(*fFilter, withBundle(new GRectangleGraphic(), new GHalftone(99, 0)));
    // The drawing's 99 wins over the document's 22; only the missing family is filled in.
    EXPECT_EQ(choiceOf(out, GHalftone::kClassNumber), 99);
    EXPECT_EQ(choiceOf(out, GColorMap::kClassNumber), 21);
    // Sent without withBundle, and checked directly because choiceOf needs a bundle to look in.
    const GCountedRef bare = runThrough(*fFilter, new GRectangleGraphic());
    EXPECT_EQ(static_cast<GCommand*>(bare.get())->peekAttributes(), nullptr) << "no bundle, nothing added";
}

// However many of the two choices a drawing's bundle brings, it leaves with
// one part of each family: its own kept, the missing ones added once.
TEST_F(Huewise, ABundleEndsWithOneHalftoneAndOneColourMapWhateverItBrought) {
    struct Case {
        const char* name;
        std::function<void(GGraphicBundle&)> bring;
        SHORT halftone;
        SHORT colorMap;
    };
    const Case cases[] = {
        {"neither", [](GGraphicBundle&) {}, 22, 21},
        {"halftone", [](GGraphicBundle& b) { b.add(new GHalftone(99, 0)); }, 99, 21},
        {"colour map", [](GGraphicBundle& b) { b.add(new GColorMap(98, 0)); }, 22, 98},
        {"both, pen between",
         [](GGraphicBundle& b) {
             b.add(new GColorMap(98, 0));
             // The pen separates the two parts, so a check that looked only at the first or last
             // slot, or at neighbours, would miss one of them.
             b.setPen(new GNoPen());
             b.add(new GHalftone(99, 0));
         },
         99, 98},
    };
    start(1, plainChoices());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand because withBundle takes one extra part at most, while a case may bring
        // several.
        auto* bundle = new GGraphicBundle();
        c.bring(*bundle);
        auto* drawing = new GRectangleGraphic();
        drawing->setAttributes(bundle);
        const GCountedRef out = runThrough(*fFilter, drawing);
        const MPersistent* completed = static_cast<GCommand*>(out.get())->peekAttributes();
        DWORD halftones = 0;
        DWORD colorMaps = 0;
        // The slots are counted because a lookup by class returns a single part and would not
        // reveal a second of the same family.
        for (const GCountedPtr& slot : *completed->childSlots()) {
            halftones += slot->familyId() == GHalftone::kClassNumber ? 1 : 0;
            colorMaps += slot->familyId() == GColorMap::kClassNumber ? 1 : 0;
        }
        EXPECT_EQ(halftones, 1u);
        EXPECT_EQ(colorMaps, 1u);
        EXPECT_EQ(choiceOf(out, GHalftone::kClassNumber), c.halftone);
        EXPECT_EQ(choiceOf(out, GColorMap::kClassNumber), c.colorMap);
    }
}

TEST_F(Huewise, ABundleHeldElsewhereKeepsItsPartsAndTheCommandGetsItsOwnWithTheChoices) {
    start(1, plainChoices());
    GGraphic* drawing = withBundle(new GRectangleGraphic());
    // This reference makes the bundle shared: it is now held by the command and by the test. The
    // filter must then complete a separate bundle, or the choices would appear for the other
    // holder as well.
    const GCountedRef elsewhere(drawing->peekAttributes());
    const GCountedRef out = runThrough(*fFilter, drawing);
    EXPECT_EQ(choiceOf(out, GHalftone::kClassNumber), 22);
    EXPECT_NE(static_cast<GCommand*>(out.get())->peekAttributes(), elsewhere.get());
    EXPECT_EQ(elsewhere->findByClass(GHalftone::kClassNumber), nullptr);
    EXPECT_EQ(elsewhere->findByClass(GColorMap::kClassNumber), nullptr);
}

// The first drawing gets choices that read as new; the drawings after it
// share those very parts, left as the writer left them once it sent them,
// so that they are not sent again. A later document's choices replace the
// earlier ones.
TEST_F(Huewise, DrawingsShareTheChoicesAlreadyHandedOnAndTakeTheCurrentDocumentsValues) {
    start(1, plainChoices());
    // Holds the two parts of the first drawing, the halftone and the colour map, for comparison by
    // address only.
    std::vector<const MPersistent*> first;
    for (int drawing = 0; drawing < 3; ++drawing) {
        SCOPED_TRACE(drawing);
        const GCountedRef out = runThrough(*fFilter, withBundle(new GRectangleGraphic()));
        for (const RWClassID kind : {GHalftone::kClassNumber, GColorMap::kClassNumber}) {
            auto* part =
                static_cast<GAttribute*>(static_cast<GCommand*>(out.get())->peekAttributes()->findByClass(kind));
            ASSERT_NE(part, nullptr);
            if (drawing == 0) {
                EXPECT_EQ(part->modified(), 1);
                // Clearing the mark here is what gives the later rounds their meaning: a part made
                // anew, or marked again, would read 1 there.
                part->setModified(0);  // as a writer does once it has sent the part
                first.push_back(part);
            } else {
                EXPECT_EQ(part->modified(), 0);
                // Equal values would not be enough; the part must be one of the very objects the
                // first drawing got.
                EXPECT_NE(std::find(first.begin(), first.end(), part), first.end());
            }
        }
    }
    runThrough(*fFilter, new GDocumentEnd(u"doc", u"LPT1:", 0));
    // For graphics the second pair counts, so 3 is the colour map and 4 the halftone. Still seeing
    // 21 and 22 would mean that the shared parts outlived their document.
    start(1, new GHuewiseAttribute(setting::colorControl, {1, 2, 3, 4, 5, 6}));
    const GCountedRef out = runThrough(*fFilter, withBundle(new GRectangleGraphic()));
    EXPECT_EQ(choiceOf(out, GHalftone::kClassNumber), 4);
    EXPECT_EQ(choiceOf(out, GColorMap::kClassNumber), 3);
}

// The device hands on its kept bundles again while calls come back to the
// same parts: each goes on as the same completed one, its choices as the
// writer left them, so that the stages after see bundles they merged
// before. A bundle changed since, another kind of drawing or a new document
// completes afresh.
TEST_F(Huewise, TheSameSharedBundleGoesOnAsTheSameCompletedOneUntilSomethingChanges) {
    start(1, plainChoices());
    const GCountedRef kept(new GGraphicBundle());
    // Puts the given bundle on a new drawing and returns the one that comes out. The returned
    // reference keeps that bundle alive after its command is gone, so its address cannot be reused
    // and the pointer comparisons below stay meaningful.
    auto offer = [&](GGraphic* graphic, const GCountedRef& bundle) {
        graphic->setAttributes(bundle.get());
        const GCountedRef out = runThrough(*fFilter, graphic);
        return GCountedRef(static_cast<GCommand*>(out.get())->peekAttributes());
    };
    const GCountedRef first = offer(new GRectangleGraphic(), kept);
    ASSERT_NE(first.get(), kept.get());
    EXPECT_EQ(kept->findByClass(GHalftone::kClassNumber), nullptr) << "the shared bundle stays as it was";
    auto* halftone = static_cast<GAttribute*>(first->findByClass(GHalftone::kClassNumber));
    // Stands in for the writer, so that the check after the next offer can tell a reused part from
    // one marked as new again.
    halftone->setModified(0);
    EXPECT_EQ(offer(new GRectangleGraphic(), kept).get(), first.get());
    EXPECT_EQ(halftone->modified(), 0) << "a choice handed on already is not sent again";

    // Bundles offered in turn each keep their completed one.
    const GCountedRef other(new GGraphicBundle());
    static_cast<GGraphicBundle*>(other.get())->setPen(new GNoPen());
    const GCountedRef otherFirst = offer(new GRectangleGraphic(), other);
    EXPECT_NE(otherFirst.get(), first.get());
    // Offering the first bundle after the other one shows that more than the latest completed
    // bundle is remembered.
    EXPECT_EQ(offer(new GRectangleGraphic(), kept).get(), first.get());
    EXPECT_EQ(offer(new GRectangleGraphic(), other).get(), otherFirst.get());

    // The bundle is changed in place and keeps its address. A filter that recognised it by address
    // alone would hand back the earlier result, which has no pen.
    static_cast<GGraphicBundle*>(kept.get())->setPen(new GNoPen());
    const GCountedRef changed = offer(new GRectangleGraphic(), kept);
    EXPECT_NE(changed.get(), first.get());
    EXPECT_NE(changed->findById(setting::pen), nullptr);
    // The new result is remembered in its turn, so one change costs one completion and not one for
    // each later drawing.
    EXPECT_EQ(offer(new GRectangleGraphic(), kept).get(), changed.get());

    // The same unchanged bundle on a text drawing needs 12 where the rectangle had 22, so the kind
    // of drawing must count in finding a completed bundle.
    const GCountedRef text = offer(new GTextStringGraphic(), kept);
    EXPECT_NE(text.get(), changed.get());
    EXPECT_EQ(static_cast<const GRenderingValueAttribute*>(text->findByClass(GHalftone::kClassNumber))->value(), 12);

    runThrough(*fFilter, new GDocumentEnd(u"doc", u"LPT1:", 0));
    start(1, new GHuewiseAttribute(setting::colorControl, {1, 2, 3, 4, 5, 6}));
    // The bundle is the same as before, but its completed form belongs to the old document;
    // reusing it would give 22 and not 4.
    const GCountedRef next = offer(new GRectangleGraphic(), kept);
    EXPECT_NE(next.get(), changed.get());
    EXPECT_EQ(static_cast<const GRenderingValueAttribute*>(next->findByClass(GHalftone::kClassNumber))->value(), 4);
}

TEST_F(Huewise, EnhancedModePutsOneAttributeIntoEachPageAndLeavesDrawingsAlone) {
    start(3, enhancedChoices());
    // The page state starts without the attribute, so what is found under its id was put there by
    // the filter.
    const GCountedRef page = runThrough(*fFilter, new GPageStart(stateWith(setting::pageState, {}), 0));
    const MPersistent* found = static_cast<GCommand*>(page.get())->peekAttributes()->findById(setting::colorControl);
    ASSERT_NE(found, nullptr);
    // The class is checked before the unchecked cast below, since the plain attribute uses the
    // same id.
    ASSERT_EQ(found->isA(), GHuewiseEnhancedAttribute::kClassNumber);
    const GHuewiseEnhancedAttribute::EnhancedChoices expected = {41, 42, 51, 52, 61, 62, 70, 80};
    EXPECT_EQ(static_cast<const GHuewiseEnhancedAttribute*>(found)->enhancedChoices(), expected);
    const GCountedRef drawing = runThrough(*fFilter, withBundle(new GRectangleGraphic()));
    // Both results must be empty, not -1: in this mode the drawing gains no part at all.
    EXPECT_EQ(choiceOf(drawing, GHalftone::kClassNumber), std::nullopt);
    EXPECT_EQ(choiceOf(drawing, GColorMap::kClassNumber), std::nullopt);
}

// Before any document could load them, the choices are -1, not whatever
// memory held.
TEST_F(Huewise, ChoicesNeverLoadedAreMinusOne) {
    // This filter has seen no document start, so the values come from its construction alone.
    const GHuewiseFilter fresh("Huewise", nullptr, nullptr, 1107, 1);
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(fresh.halftone(kind), -1);
        EXPECT_EQ(fresh.colorMap(kind), -1);
    }
    // The document does bring choices, but setting 339 at 2 leaves them unread. The drawing still
    // gains both parts, each with the value -1.
    start(1, plainChoices(), 2);
    const GCountedRef out = runThrough(*fFilter, withBundle(new GRectangleGraphic()));
    EXPECT_EQ(choiceOf(out, GHalftone::kClassNumber), -1) << "setting 339 at 2 reads nothing";
    EXPECT_EQ(choiceOf(out, GColorMap::kClassNumber), -1);
    // The change from mode 1 to 3 makes start() build a new filter, so nothing loaded before can
    // show here.
    start(3, enhancedChoices(), 2);
    const GCountedRef page = runThrough(*fFilter, new GPageStart(stateWith(setting::pageState, {}), 0));
    const auto* enhanced =
        static_cast<GHuewiseEnhancedAttribute*>(static_cast<GCommand*>(page.get())->peekAttributes()->findById(setting::colorControl));
    ASSERT_NE(enhanced, nullptr);
    // Seen as unsigned bytes, -1 reads as 255.
    const GHuewiseEnhancedAttribute::EnhancedChoices unset = {255, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(enhanced->enhancedChoices(), unset);
}

// The first document loads 22 and 21 for graphics. The second offers 4 and 3 to the same filter,
// but with the setting at 2 they are not read and the earlier pair stays in force.
TEST_F(Huewise, APrinterThatTakesNoColourControlKeepsThePreviousDocumentsChoices) {
    start(1, plainChoices(), 1);
    runThrough(*fFilter, new GDocumentEnd(u"doc", u"LPT1:", 0));
    start(1, new GHuewiseAttribute(setting::colorControl, {1, 2, 3, 4, 5, 6}), 2);
    const GCountedRef out = runThrough(*fFilter, withBundle(new GRectangleGraphic()));
    EXPECT_EQ(choiceOf(out, GHalftone::kClassNumber), 22);
    EXPECT_EQ(choiceOf(out, GColorMap::kClassNumber), 21);
}

TEST_F(Huewise, ADocumentWithoutChoicesGivesMinusOneAndModeZeroStaysOut) {
    // The printer setting is 0 here, so the missing attribute alone accounts for the -1 values.
    start(1, nullptr);
    const GCountedRef out = runThrough(*fFilter, withBundle(new GRectangleGraphic()));
    EXPECT_EQ(choiceOf(out, GHalftone::kClassNumber), -1);
    EXPECT_EQ(choiceOf(out, GColorMap::kClassNumber), -1);
    start(0, plainChoices());
    EXPECT_FALSE(fFilter->isActive());
}

// Needs neither device nor filter: the two functions look in a state directly. Both attributes
// share one id, so each function also has to refuse the other's class.
TEST(HuewiseValue, ReadsTheAttributeOfItsKindOnly) {
    GState plain(setting::documentState);
    plain.add(plainChoices());
    GState enhanced(setting::documentState);
    enhanced.add(enhancedChoices());
    const GState none(setting::documentState);
    struct Case {
        const char* name;
        const GState* settings;
        bool enhancedRead;
        // Kinds 0, 1 and 2 are text, graphics and raster, and setting 0 or 1 picks the colour
        // value or the halftone. Kind 3 exists in the enhanced attribute only.
        int kind;
        int setting;
        // 0xFFFF is -1 in 16 bits, the answer when nothing fits: a wrong class, a kind or setting
        // out of range, no attribute, or null settings.
        WORD expected;
    } cases[] = {
        {"text halftone", &plain, false, 0, 1, 12},
        {"raster colour map", &plain, false, 2, 0, 31},
        {"kind out of range", &plain, false, 3, 0, 0xFFFF},
        {"setting without a choice", &plain, false, 0, 2, 0xFFFF},
        {"no attribute", &none, false, 0, 0, 0xFFFF},
        {"plain read of an enhanced one", &enhanced, false, 0, 0, 0xFFFF},
        {"enhanced halftone of graphics", &enhanced, true, 1, 1, 52},
        {"edge control", &enhanced, true, 3, 2, 70},
        {"sRGB colour", &enhanced, true, 3, 3, 80},
        {"enhanced read of a plain one", &plain, true, 0, 0, 0xFFFF},
        {"enhanced kind out of range", &enhanced, true, 4, 0, 0xFFFF},
        {"null settings", nullptr, true, 0, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.enhancedRead ? huewiseEnhancedValue(c.kind, c.setting, c.settings)
                                 : huewiseValue(c.kind, c.setting, c.settings),
                  c.expected);
    }
}

}  // namespace
