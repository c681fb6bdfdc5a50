// What the printer holds of the drawing state: a part goes again only when
// it changed or something took it from the printer, whatever the chain's
// modified flags say (every attribute here is a new one, flagged).
#include "framework/core/framework_classes.h"
#include "graphics/clip.h"
#include "graphics/fill_mode.h"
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

/// One drawing's whole state, every part a new attribute, then a triangle.
void drawInState(GPostScript& writer, SHORT width, BYTE grey, const GRect& clip) {
    GPen pen(width, colourPaint(grey, grey, grey), 0);
    GBrush brush(colourPaint(grey, grey, grey), 0);
    GCap cap(0, 0);
    GJoint joint(1, 0);
    GFillMode fill(1, 0);
    GRasterOperation rop(0x00F0, 1, 0);
    GClipToSingleRectangle rectangle(clip, 0, 1, 0);
    EXPECT_EQ(writer.handlePen(&pen), 0);
    EXPECT_EQ(writer.handleBrush(&brush), 0);
    EXPECT_EQ(writer.handleCap(&cap), 0);
    EXPECT_EQ(writer.handleJoint(&joint), 0);
    EXPECT_EQ(writer.handleFillMode(&fill), 0);
    EXPECT_EQ(writer.handleRasterOperation(&rop), 0);
    EXPECT_EQ(writer.handleClipToSingleRectangle(&rectangle), 0);
    std::vector<GPoint> points{{0, 0}, {40, 0}, {0, 40}};
    GPolygonGraphic triangle(GArrayHolder<GPoint>(points.data(), 3, true), nullptr, 0);
    EXPECT_EQ(writer.handlePolygonGraphic(&triangle), 0);
}

const GRect kClip{10, 10, 500, 500};

}  // namespace

TEST(PostScriptPrinterState, ManyDrawingsInOneStateSendEachPartOnce) {
    PagedWriter page(greyOutput());
    for (int i = 0; i < 50; ++i)
        drawInState(page.writer(), 5, 80, kClip);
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
        drawInState(page.writer(), width, 80, kClip);
    // A clip made under another rule is another clip: both go again.
    GClipToSingleRectangle evenOdd(kClip, 0, 0, 0);
    EXPECT_EQ(page.writer().handleClipToSingleRectangle(&evenOdd), 0);
    const std::string text = page.take();
    EXPECT_EQ(countOf(text, "5 V\r\n"), 2u);
    EXPECT_EQ(countOf(text, "6 V\r\n"), 1u);
    EXPECT_EQ(countOf(text, "80 J\r\n"), 1u);
    EXPECT_EQ(countOf(text, "0 U\r\n"), 1u);
    EXPECT_EQ(countOf(text, " CB\r\n"), 2u);
}

// After anything that takes the state from the printer, the next drawing
// sends it again; a new transform takes only the clip, which the printer
// keeps where the old one put it.
TEST(PostScriptPrinterState, EachEventThatResetsThePrinterSendsTheStateAgain) {
    struct Case {
        const char* name;
        std::function<void(PostScriptRig&)> event;
        bool allParts;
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
        {"a page transform",
         [](PostScriptRig& rig) {
             GTransformAttribute moved(0, GPoint{100, 100}, GScaleFactors{1.0f, 1.0f});
             ASSERT_EQ(rig.fWriter->handleTransform(&moved), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedWriter page(greyOutput());
        drawInState(page.writer(), 5, 80, kClip);
        page.take();
        c.event(page.fRig);
        page.take();
        drawInState(page.writer(), 5, 80, kClip);
        const std::string again = page.take();
        EXPECT_EQ(countOf(again, " CB\r\n"), 1u);
        for (const char* part : {"5 V\r\n", "80 J\r\n", "80 F\r\n", "1 AH\r\n", "240 R3\r\n"}) {
            SCOPED_TRACE(part);
            EXPECT_EQ(countOf(again, part), c.allParts ? 1u : 0u);
        }
    }
}
