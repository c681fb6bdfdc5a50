// What the printer holds of the drawing state, as the chain hands it on: a
// part goes again only when it changed or something took it from the
// printer. Every drawing comes through the printer stage with a bundle of
// its own, as the render device sends it.
#include "framework/core/framework_classes.h"
#include "graphics/clip.h"
#include "graphics/fill_mode.h"
#include "graphics/graphic_bundle.h"
#include "graphics/graphics_classes.h"
#include "graphics/line_attributes.h"
#include "graphics/raster_operation.h"
#include "pipeline/pipeline_classes.h"
#include "postscript/postscript_classes.h"
#include "raster/raster_classes.h"
#include "tests/postscript/ps_drawing_fixture.h"
#include "tests/support/class_registration.h"

#include <functional>

namespace {

const auto* const gPsPrinterStateRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerRasterClasses, unregisterRasterClasses},
    {registerPostScriptClasses, unregisterPostScriptClasses},
});

size_t countOf(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

GState* greyOutput() {
    return settingsOf(setting::documentState, {{setting::colorMode, 1}});
}

/// A triangle whose bundle holds its whole state, each part a new
/// attribute, sent through the printer; `placement`, when given, joins it.
void drawInState(PostScriptRig& rig, SHORT width, BYTE grey, const GRect& clip,
                 GTransformAttribute* placement = nullptr) {
    auto* bundle = new GGraphicBundle();
    bundle->add(new GPen(width, colourPaint(grey, grey, grey), 0));
    bundle->add(new GBrush(colourPaint(grey, grey, grey), 0));
    bundle->add(new GCap(0, 0));
    bundle->add(new GJoint(1, 0));
    bundle->add(new GFillMode(1, 0));
    bundle->add(new GRasterOperation(0x00F0, 1, 0));
    bundle->add(new GClipToSingleRectangle(clip, 0, 1, setting::clip));
    if (placement)
        bundle->add(placement);
    std::vector<GPoint> points{{0, 0}, {40, 0}, {0, 40}};
    auto* triangle = new GPolygonGraphic(GArrayHolder<GPoint>(points.data(), 3, true), nullptr, 0);
    triangle->setAttributes(bundle);
    EXPECT_EQ(rig.send(triangle), 0);
}

const GRect kClip{10, 10, 500, 500};

}  // namespace

TEST(PostScriptPrinterState, ManyDrawingsInOneStateSendEachPartOnce) {
    PagedWriter page(greyOutput());
    for (int i = 0; i < 50; ++i)
        drawInState(page.fRig, 5, 80, kClip);
    const std::string text = page.take();
    EXPECT_EQ(countOf(text, "P\r\n"), 50u);
    for (const char* part : {"[]W\r\n", "5 V\r\n", "0 AK\r\n", "80 J\r\n", "80 F\r\n", "1 AH\r\n", "1 AI\r\n",
                             "0 T\r\n", "240 R3\r\n", "0 Z\r\n", "1 U\r\n", " CB\r\n"}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(countOf(text, part), 1u);
    }
}

TEST(PostScriptPrinterState, AChangedPartGoesEachTimeItChanges) {
    PagedWriter page(greyOutput());
    for (const SHORT width : {5, 5, 6, 6, 5})
        drawInState(page.fRig, width, 80, kClip);
    // A clip made under another rule is another clip: both go again.
    auto* evenOdd = new GClipToSingleRectangle(kClip, 0, 0, setting::clip);
    auto* bundle = new GGraphicBundle();
    bundle->add(evenOdd);
    auto* box = new GRectangleGraphic(GRect{0, 0, 10, 10}, nullptr, 0);
    box->setAttributes(bundle);
    EXPECT_EQ(page.fRig.send(box), 0);
    const std::string text = page.take();
    EXPECT_EQ(countOf(text, "5 V\r\n"), 2u);
    EXPECT_EQ(countOf(text, "6 V\r\n"), 1u);
    EXPECT_EQ(countOf(text, "80 J\r\n"), 1u);
    EXPECT_EQ(countOf(text, "0 U\r\n"), 1u);
    EXPECT_EQ(countOf(text, " CB\r\n"), 2u);
}

// After anything that takes the state from the printer, the next drawing
// in the same state sends it again, however the application's data left
// the printer; a new placement takes only the clip, which the printer keeps
// where the old one put it.
TEST(PostScriptPrinterState, EachEventThatResetsThePrinterSendsTheStateAgain) {
    struct Case {
        const char* name;
        std::function<void(PostScriptRig&)> event;
        bool allParts;
        bool placed = false;  // the second drawing moves the page
    };
    const Case cases[] = {
        {"a page start",
         [](PostScriptRig& rig) {
             ASSERT_EQ(rig.endPage(), 0);
             ASSERT_EQ(rig.startPage(), 0);
         },
         true},
        {"application PostScript", [](PostScriptRig& rig) { ASSERT_EQ(rig.passThrough("1 setlinewidth\r\n"), 0); },
         true},
        {"a form's capture", [](PostScriptRig& rig) { ASSERT_EQ(rig.send(new GDownloadHeaderCommand(19, 0)), 0); },
         true},
        {"a form's end",
         [](PostScriptRig& rig) {
             ASSERT_EQ(rig.send(new GDownloadHeaderCommand(19, 0)), 0);
             drawInState(rig, 5, 80, kClip);
             ASSERT_EQ(rig.passThrough("%%VDP_ENDFORM\n"), 0);
         },
         true},
        {"a new placement", [](PostScriptRig&) {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedWriter page(greyOutput());
        drawInState(page.fRig, 5, 80, kClip);
        page.take();
        c.event(page.fRig);
        page.take();
        drawInState(page.fRig, 5, 80, kClip,
                    c.placed ? new GTransformAttribute(0, GPoint{100, 100}, GScaleFactors{1.0f, 1.0f}) : nullptr);
        const std::string again = page.take();
        EXPECT_EQ(countOf(again, " CB\r\n"), 1u);
        for (const char* part : {"5 V\r\n", "80 J\r\n", "80 F\r\n", "1 AH\r\n", "1 AI\r\n", "0 T\r\n",
                                 "240 R3\r\n"}) {
            SCOPED_TRACE(part);
            EXPECT_EQ(countOf(again, part), c.allParts ? 1u : 0u);
        }
    }
}
