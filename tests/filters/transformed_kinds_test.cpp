// A chain hands a command past every stage that says it does not transform
// the command's kind. Each content filter, turned on by its document, is
// offered a page of every kind a page carries, in page order: whatever it
// says it leaves alone has to come back as it went in (the same command,
// its bundle the same object with the same contents), or skipping the stage
// would change the job. What it does transform goes through it as ever, so
// that its state (held rectangles, a page under way) is the one a chain
// would leave.
#include "filters/back_cover_filter.h"
#include "filters/huewise_filter.h"
#include "filters/letterhead_filter.h"
#include "filters/reducing_filter.h"
#include "filters/watermark_filter.h"
#include "fonts/text_string_graphic.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/huewise_attribute.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_operation.h"
#include "graphics/rgb_color.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/state_commands.h"
#include "tests/filters/content_filter_support.h"
#include "tests/filters/page_media_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// A solid black rectangle with no pen, clipped to the page: one the
/// rectangle reducer holds back.
GGraphicBundle* solidBundle() {
    auto* bundle = new GGraphicBundle();
    bundle->setPen(new GNoPen());
    bundle->setBrush(new GBrush(new GColorPaint(new GRGBColor(0, 0, 0, 255)), 0));
    bundle->setRasterOperation(new GRasterOperation(0xF0, 0, 0));
    bundle->setClip(new GClipToPage(setting::clip));
    return bundle;
}

GGraphicBundle* strokeBundle() {
    auto* bundle = new GGraphicBundle();
    bundle->setPen(new GPen(3, new GColorPaint(new GRGBColor(0, 0, 0, 255)), 0));
    bundle->setClip(new GClipToPage(setting::clip));
    return bundle;
}

template <class Graphic>
GCommand* drawing(GGraphicBundle* bundle) {
    auto* graphic = new Graphic();
    graphic->setAttributes(bundle);
    return graphic;
}

/// One page as a driver sends it: overlapping held rectangles, then every
/// other kind of drawing (each releasing what is held), then the page end.
std::vector<std::function<GCommand*()>> pageOfEveryKind() {
    return {
        [] { return new GPageStart(pageState(1, "Letterhead", 1, 90), 0); },
        [] { return new GRectangleGraphic({100, 100, 600, 600}, solidBundle(), 0); },
        [] { return new GRectangleGraphic({300, 300, 900, 900}, solidBundle(), 0); },
        [] { return drawing<GPathGraphic>(strokeBundle()); },
        [] { return new GRectangleGraphic({50, 50, 80, 80}, solidBundle(), 0); },
        [] { return drawing<GTextStringGraphic>(strokeBundle()); },
        [] { return new GRectangleGraphic({50, 50, 80, 80}, solidBundle(), 0); },
        [] { return drawing<GRasterGraphic>(solidBundle()); },
        [] { return new GPassThroughCommand(reinterpret_cast<const BYTE*>("\x1b" "E"), 2, 0, 0); },
        [] { return new GRectangleGraphic({50, 50, 80, 80}, solidBundle(), 0); },
        [] { return new GPageEnd(0); },
    };
}

struct StageCase {
    const char* name;
    std::function<GPeripheral*()> make;
    /// The document's state, which turns the filter on.
    std::function<GState*()> document;
};

GState* letterheadDocument() {
    GState* document = stateWith(setting::documentState, {{setting::duplex, 1}, {setting::pageOrder, 0}});
    document->add(letterMedia(1, "Letterhead"));
    return document;
}

GState* huewiseDocument() {
    GState* document = stateWith(setting::documentState, {});
    document->add(new GHuewiseAttribute(setting::colorControl, {11, 12, 21, 22, 31, 32}));
    return document;
}

/// A watermark on every page.
GState* watermarkDocument() {
    auto* group = new GAttributeComposite(setting::watermarkGroup);
    group->add(new GValueAttribute(0, setting::watermarkMode));
    group->add(new GValueAttribute(0, setting::watermarkDrawFlag));
    GState* document = stateWith(setting::documentState, {});
    document->add(group);
    return document;
}

GPeripheral* huewise(LONG mode) {
    return new GHuewiseFilter("Huewise", nullptr, nullptr, setting::huewiseFilter, mode);
}

TEST(TransformedKinds, AStageHandsBackUntouchedEveryCommandItSaysItDoesNotTransform) {
    const StageCase cases[] = {
        {"reducing", [] { return new GReducingFilter(1112); }, [] { return stateWith(setting::documentState, {}); }},
        {"per-object colour control", [] { return huewise(GHuewiseFilter::kPerObject); }, huewiseDocument},
        {"enhanced colour control", [] { return huewise(GHuewiseFilter::kEnhanced); }, huewiseDocument},
        {"letterhead", [] { return new GLetterheadFilter(); }, letterheadDocument},
        {"watermark",
         [] { return new GWatermarkFilter("Watermark", nullptr, nullptr, GWatermarkFilter::kClassNumber); },
         watermarkDocument},
        {"back cover",
         [] { return new GBackCoverFilter(); },
         [] { return stateWith(setting::documentState, {{setting::backCover, 1}}); }},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlainRenderDevice device;
        givePrinterSettings(device, {{setting::duplexUnitInstalled, 1}, {setting::deviceColorKind, 0}});
        const std::unique_ptr<GPeripheral> stage(c.make());
        stage->reset();
        runThrough(*stage, new GDocumentStart(u"doc", u"LPT1:", &device, c.document(), 0));
        ASSERT_TRUE(stage->isActive());
        int passed = 0;
        for (int page = 0; page < 2; ++page) {
            for (const auto& make : pageOfEveryKind()) {
                GCommand* command = make();
                const GCountedRef entered(command);
                SCOPED_TRACE(command->isA());
                if (stage->transforms(command->isA())) {
                    runThrough(*stage, command);
                    continue;
                }
                ++passed;
                const GCountedRef bundle(command->peekAttributes());
                const GCountedRef before(bundle ? bundle->deepCopy() : nullptr);
                const GCountedRef answer = runThrough(*stage, command);
                EXPECT_EQ(answer.get(), command);
                EXPECT_EQ(command->peekAttributes(), bundle.get());
                if (bundle) {
                    EXPECT_TRUE(bundle->equalContents(before.get()));
                }
            }
        }
        EXPECT_GT(passed, 0) << "every filter here leaves some kinds alone";
        runThrough(*stage, new GDocumentEnd(u"doc", u"LPT1:", 0));
    }
}

}  // namespace
