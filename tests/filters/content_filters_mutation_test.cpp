// Document and page states put together at random, settings missing or of
// the wrong kind, sent through every content filter in one chain: every
// command comes out, nothing is read past what is there.
#include "filters/back_cover_filter.h"
#include "filters/extension_data_filters.h"
#include "filters/huewise_filter.h"
#include "filters/letterhead_filter.h"
#include "filters/reducing_filter.h"
#include "filters/watermark_filter.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/huewise_attribute.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/rgb_color.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/peripheral_composite.h"
#include "pipeline/state_commands.h"
#include "tests/filters/content_filter_support.h"
#include "tests/filters/page_media_support.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Sends 200 randomly built documents through one chain of content filters and checks that every
// command gets an answer and that the last one keeps its class. Each seed makes its own generator,
// which draws the settings of the document and page states, the rectangles and the number of
// pages; the single chain is reset between seeds. A document runs in the order a driver would send
// it: start, pages with their drawings, then an end or an abort.
class Mutator {
public:
    explicit Mutator(unsigned seed) : fRandom(seed) {}

    // Both bounds can come up, so pick(0, 4) used as a condition is true four times in five. A
    // seed repeats its document only with the same standard library, since how a distribution
    // draws its numbers is left to the library.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(fRandom); }

    /// A setting numbered `id` of a random kind, or null; a group only at
    /// the top.
    GAttribute* setting(DWORD id, bool top = true) {
        // Case 6, the group, can be drawn only at the top, so the call for a group's members goes
        // one level deep and ends.
        switch (pick(0, top ? 6 : 5)) {
        case 0: return nullptr;
        case 1:
        case 2: return new GValueAttribute(static_cast<SHORT>(pick(-3, 400)), id);
        case 3: return new GStringAttribute(pick(0, 1) ? "Letterhead" : "", id);
        case 4: {
            // The last argument is one of 0, 90, 180 and 270.
            GMedia* media = letterMedia(static_cast<SHORT>(pick(0, 3)), pick(0, 1) ? "Letterhead" : "Plain",
                                        pick(0, 3) * 90);
            media->setObjectId(id);
            return media;
        }
        case 5: return new GHuewiseEnhancedAttribute(id);
        default: {
            auto* group = new GAttributeComposite(id);
            for (DWORD inner : {381u, 382u, 385u, 386u, 388u, 390u, 398u, 403u})
                if (GAttribute* made = setting(inner, false))
                    group->add(made);
            return group;
        }
        }
    }

    void add(MPersistent& state, DWORD id) {
        // A null draw leaves the setting out of the state, which is how missing settings come
        // about.
        if (GAttribute* made = setting(id))
            state.add(made);
    }

    GState* state(DWORD stateId, std::initializer_list<DWORD> ids) {
        auto* made = new GState(stateId);
        for (DWORD id : ids)
            add(*made, id);
        return made;
    }

    GCommand* rectangle() {
        // One rectangle in nine has no bundle at all; the others may lack a pen, brush, raster
        // operation or clip, each drawn by itself, so every mixture can occur.
        if (pick(0, 8) == 0)
            return new GRectangleGraphic(area(), nullptr, 0);
        auto* bundle = new GGraphicBundle();
        if (pick(0, 4))
            bundle->setPen(new GNoPen());
        if (pick(0, 4))
            bundle->setBrush(new GBrush(new GColorPaint(new GRGBColor(0, 0, 0, 255)), 0));
        if (pick(0, 4))
            bundle->setRasterOperation(new GRasterOperation(static_cast<WORD>(pick(0, 0xFFFF)), pick(0, 2), 0));
        if (pick(0, 1))
            bundle->setClip(new GClipToSingleRectangle(area(), pick(0, 2), 0, 177));
        return new GRectangleGraphic(area(), bundle, 0);
    }

private:
    GRect area() {
        // The four values are drawn independently, so negative, equal and reversed coordinates all
        // occur. Braces fix the order of the draws from left to right.
        return {static_cast<SHORT>(pick(-50, 50)), static_cast<SHORT>(pick(-50, 50)), static_cast<SHORT>(pick(-50, 50)),
                static_cast<SHORT>(pick(-50, 50))};
    }

    std::mt19937 fRandom;
};

// The extension-data filters stand at both ends and the reducing filter just before the last. The
// Huewise filter is there twice, in modes 1 and 3.
GPeripheralComposite* contentChain() {
    auto* chain = new GPeripheralComposite(1);
    chain->add(new GAAFilter1());
    chain->add(new GHuewiseFilter("Huewise", nullptr, nullptr, 1107, 1));
    chain->add(new GHuewiseFilter("Huewise", nullptr, nullptr, 1108, 3));
    chain->add(new GWatermarkFilter("Watermark", nullptr, nullptr, 1102));
    chain->add(new GLetterheadFilter());
    chain->add(new GBackCoverFilter(1111));
    chain->add(new GReducingFilter(1112));
    chain->add(new GAAFilter2());
    return chain;
}

TEST(ContentFilterMutation, RandomStatesPassEveryFilterWithoutLoss) {
    const GCountedRef chainHolder(contentChain());
    auto& chain = *static_cast<GPeripheralComposite*>(chainHolder.get());
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        Mutator m(seed);
        PlainRenderDevice device;
        givePrinterSettings(device, {{setting::deviceColorKind, static_cast<SHORT>(m.pick(0, 2))}, {setting::duplexUnitInstalled, 1}, {setting::manualDuplexAllowed, 1}});
        // What the last seed's document left in the filters must not reach this one, so the reset
        // comes before the new start.
        chain.reset();
        GState* document = m.state(setting::documentState, {setting::backCover, setting::backCoverTray, setting::backCoverMediaType, setting::duplex, setting::media, setting::straightPaperPath, setting::pageOrder, setting::watermarkGroup, setting::colorControl});
        const GCountedRef start =
            runThrough(chain, new GDocumentStart(u"doc", u"LPT1:", m.pick(0, 5) ? &device : nullptr, document, 0));
        ASSERT_TRUE(start);
        const int pages = m.pick(0, 4);
        for (int page = 0; page < pages; ++page) {
            EXPECT_TRUE(runThrough(chain, new GPageStart(m.state(setting::pageState, {setting::paperSource, setting::media, setting::orientation, setting::colorControl}), 0)));
            for (int drawing = m.pick(0, 6); drawing > 0; --drawing)
                EXPECT_TRUE(runThrough(chain, m.rectangle()));
            EXPECT_TRUE(runThrough(chain, new GPageEnd(m.pick(0, 1) ? m.state(setting::pageState, {setting::media}) : nullptr, 0)));
        }
        // One job in seven is aborted. The cast gives both branches one type, since the two
        // command classes do not convert to each other.
        GCommand* end = m.pick(0, 6) ? static_cast<GCommand*>(new GDocumentEnd(u"doc", u"LPT1:", 0))
                                     : new GJobAbort(0);
        // Read before the command is handed over, so the check below need not touch it again.
        const RWClassID kind = end->isA();
        const GCountedRef out = runThrough(chain, end);
        const std::vector<GCommand*> commands = flatten(out.get());
        // Stops here on an empty list, because back() below needs an element.
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.back()->isA(), kind) << "the job's end comes out last";
    }
}

}  // namespace
