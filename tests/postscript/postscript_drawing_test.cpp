// The PostScript writer's shapes, paths, scanline runs and drawing state:
// the exact text of each handler, then pages that Ghostscript renders,
// compared with what the test itself draws in device pixels.
#include "framework/core/framework_classes.h"
#include "framework/settings/setting_ids.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/fill_mode.h"
#include "graphics/graphics_classes.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/rgb_color.h"
#include "graphics/transform_attribute.h"
#include "pipeline/pipeline_classes.h"
#include "postscript/postscript_classes.h"
#include "raster/raster_classes.h"
#include "tests/postscript/ps_drawing_fixture.h"
#include "tests/support/class_registration.h"
#include "tests/support/ghostscript_runner.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Pairs each module's register function with the one that undoes it. As the initialiser of a
// namespace-scope constant it runs at program start, ahead of the tests that build these classes.
const auto* const gPostscriptDrawingRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerRasterClasses, unregisterRasterClasses},
    {registerPostScriptClasses, unregisterPostScriptClasses},
});

// Passes the vector's own data pointer and length, so an empty vector gives a holder of length 0,
// which the empty polygon case relies on.
GArrayHolder<GPoint> pointsOf(std::vector<GPoint>& points) {
    return GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), true);
}

/// A closed subpath: a polygon's outline as a path of its own.
GPathGraphic* closedTriangle(SHORT x) {
    auto* path = new GPathGraphic(nullptr, 0);
    // The cast is needed because x + 10 is computed as int, and a braced initialiser does not
    // allow narrowing it back to SHORT.
    std::vector<GPoint> points{{x, 0}, {static_cast<SHORT>(x + 10), 0}, {x, 10}};
    path->add(new GPolyLineGraphic(pointsOf(points), nullptr, 0));
    // The polyline does not repeat its first point; this flag alone marks the outline as closed.
    path->setClosed();
    return path;
}

}  // namespace

TEST(PostScriptDrawing, EachHandlerWritesItsProceduresAndOperands) {
    struct Case {
        const char* name;
        std::function<WORD(GPostScript&)> draw;
        std::string text;
        int grey = 0;  // grey output in place of colour
    };
    std::vector<GPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The last point repeats the first, which is what makes the writer close the curve; openCurve
    // differs only in ending at (5, 5).
    std::vector<GPoint> closingCurve{{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    std::vector<GPoint> openCurve{{0, 0}, {10, 0}, {10, 10}, {5, 5}};
    std::vector<GPoint> scanRuns{{0, 40}, {10, 20}, {25, 30}, {30, 45}};
    const Case cases[] = {
        {"a rectangle alone paints itself",
         [](GPostScript& w) {
             // Corners (10, 20) and (110, 70) go out as width 100 and height 50, followed by the
             // left and top edges.
             GRectangleGraphic g({10, 20, 110, 70}, nullptr, 0);
             return w.handleRectangleGraphic(&g);
         },
         "O\r\n100 50 10 20 B\r\n"},
        {"a rectangle inside a path only joins it",
         [](GPostScript& w) {
             // The path is held by a counted reference for the length of the call. Inside it the
             // rectangle is sent with BP, where it had B when alone, and the painting is left to
             // the single P at the end.
             GCountedRef path(new GPathGraphic(nullptr, 0));
             static_cast<GPathGraphic*>(path.get())->add(new GRectangleGraphic({10, 20, 110, 70}, nullptr, 0));
             return w.handlePathGraphic(static_cast<GPathGraphic*>(path.get()));
         },
         "O\r\n100 50 10 20 BP\r\nP\r\n"},
        {"two closed subpaths: one new path, a close after each, one paint",
         [](GPostScript& w) {
             GCountedRef path(new GPathGraphic(nullptr, 0));
             // Each triangle sends its first point with Q, then the count of the remaining points,
             // 2, and the points themselves. N follows each subpath, while O and P appear once for
             // the whole path.
             static_cast<GPathGraphic*>(path.get())->add(closedTriangle(0));
             static_cast<GPathGraphic*>(path.get())->add(closedTriangle(50));
             return w.handlePathGraphic(static_cast<GPathGraphic*>(path.get()));
         },
         "O\r\n0 0 Q\r\n2 c M\r\n10 0 0 10 \r\nN\r\n50 0 Q\r\n2 c M\r\n60 0 50 10 \r\nN\r\nP\r\n"},
        {"a clip path is built, never painted",
         [](GPostScript& w) {
             // The triangle is the clip's path itself here, not a child of another path, and no N
             // follows its points. The closing line is AG where a drawn path would have P. The
             // number 1 goes out with U ahead of the path, and the 0 before it goes out with e at
             // the end.
             GClipToPath clip(closedTriangle(0), 0, 1, 0);
             return w.handleClipToPath(&clip);
         },
         "1 U\r\nO\r\n0 0 Q\r\n2 c M\r\n10 0 0 10 \r\n0 e AG\r\n"},
        {"an empty polygon is only a new path",
         [](GPostScript& w) {
             // With no points there is nothing to start from or paint, so neither Q nor P may
             // follow the O.
             std::vector<GPoint> none;
             GPolygonGraphic g(pointsOf(none), nullptr, 0);
             return w.handlePolygonGraphic(&g);
         },
         "O\r\n"},
        {"a polygon lists every point and closes",
         [&](GPostScript& w) {
             // The outline starts at the last point, (0, 10). The list then gives that point again
             // and all four in order, which is why a square has a count of 5.
             GPolygonGraphic g(pointsOf(square), nullptr, 0);
             return w.handlePolygonGraphic(&g);
         },
         "O\r\n0 10 Q\r\n5 c M\r\n0 10 0 0 10 0 10 10 0 10 \r\nN\r\nP\r\n"},
        {"a poly-Bezier back at its start closes",
         [&](GPostScript& w) {
             // Four points make one Bezier segment: the start goes with Q and the other three with
             // BZ, so the count is 3.
             GPolyBezierGraphic g(pointsOf(closingCurve), nullptr, 0);
             return w.handlePolyBezierGraphic(&g);
         },
         "O\r\n0 0 Q\r\n3 c BZ\r\n10 0 10 10 0 0 \r\nN\r\nP\r\n"},
        {"a poly-Bezier elsewhere stays open",
         [&](GPostScript& w) {
             GPolyBezierGraphic g(pointsOf(openCurve), nullptr, 0);
             return w.handlePolyBezierGraphic(&g);
         },
         "O\r\n0 0 Q\r\n3 c BZ\r\n10 0 10 10 5 5 \r\nP\r\n"},
        {"a chord of direction 0 writes its end point first",
         [](GPostScript& w) {
             // With direction 0 the end point (0, 50) precedes the start point (200, 50). The
             // bounding box follows both.
             GEllipseGraphic g({0, 0, 200, 100}, 0, nullptr, 0);
             g.setStartPoint({200, 50});
             g.setEndPoint({0, 50});
             return w.drawChord(&g);
         },
         "O\r\n0 50 200 50 0 0 200 100 b C\r\nP\r\n"},
        {"a pie of direction 1 writes its start point first",
         [](GPostScript& w) {
             // Same box and points as the chord, but direction 1 swaps the order: the start point
             // (200, 50) now leads.
             GEllipseGraphic g({0, 0, 200, 100}, 1, nullptr, 0);
             g.setStartPoint({200, 50});
             g.setEndPoint({0, 50});
             return w.drawPie(&g);
         },
         "O\r\n200 50 0 50 0 0 200 100 b AA\r\nP\r\n"},
        {"an arc",
         [](GPostScript& w) {
             // Direction 1 again puts the start point first; unlike the chord and the pie, the arc
             // has an operand line part, 1 a, ahead of its points.
             GEllipseGraphic g({0, 0, 100, 100}, 1, nullptr, 0);
             g.setStartPoint({100, 50});
             g.setEndPoint({0, 50});
             return w.drawArc(&g);
         },
         "O\r\n1 a 100 50 0 50 0 0 100 100 b A\r\nP\r\n"},
        {"a rounded rectangle",
         [](GPostScript& w) {
             // The corner size follows the box as two operands of its own, 20 and 10.
             GEllipseGraphic g({0, 0, 100, 60}, 0, nullptr, 0);
             g.setCornerSize({20, 10});
             return w.drawRoundRectangle(&g);
         },
         "O\r\n0 0 100 60 b 20 10 d AB\r\nP\r\n"},
        {"scanline runs go as gaps and lengths",
         [&](GPostScript& w) {
             // The first point carries only the row, 40; each later point is a run's start and
             // end. The output gives the first start, 10, the row and the count 3, then a gap and
             // a length for each run. Runs 10-20, 25-30 and 30-45 become 0 10, 5 5 and 0 15, each
             // gap measured from the end of the run before.
             GPolyLineToGraphic g(pointsOf(scanRuns), nullptr, 0);
             return w.writeScanline(&g);
         },
         "S 10 40 3 0 10 5 5 0 15 \r\n"},
        {"cap 0 sends round cap 1",
         [](GPostScript& w) {
             GCap a(0, 0);
             return w.handleCap(&a);
         },
         "1 AH\r\n"},
        {"cap 7 sends nothing",
         [](GPostScript& w) {
             // A value with no counterpart still returns 0 and leaves the printer's current cap as
             // it was.
             GCap a(7, 0);
             return w.handleCap(&a);
         },
         ""},
        {"fill rule 2 sends nothing",
         [](GPostScript& w) {
             GFillMode a(2, 0);
             return w.handleFillMode(&a);
         },
         ""},
        {"fill rule 0 sends even-odd 1",
         [](GPostScript& w) {
             // The number is translated, not copied: 0 goes out as 1, while the clip cases send
             // their 0 with U unchanged.
             GFillMode a(0, 0);
             return w.handleFillMode(&a);
         },
         "1 T\r\n"},
        {"a miter limit of 10.6 goes as 11",
         [](GPostScript& w) {
             // The limit is rounded to a whole number, and join 0, PostScript's miter join,
             // follows so that the limit has an effect.
             GMiterJoint a(10.6f, 0);
             return w.handleMiterJoint(&a);
         },
         "11 AJ\r\n0 AI\r\n"},
        {"a raster operation of kind 0 sends nothing",
         [](GPostScript& w) {
             GRasterOperation a(0xA0CC, 0, 0);
             return w.handleRasterOperation(&a);
         },
         ""},
        {"a transparent raster operation of kind 1",
         [](GPostScript& w) {
             // Only the low byte goes with R3: 0xCC is 204. The high byte 0xA0 is what turns the Z
             // operand to 1, since the opaque case has the same kind but a high byte of 0 and
             // sends 0 Z.
             GRasterOperation a(0xA0CC, 1, 0);
             return w.handleRasterOperation(&a);
         },
         "204 R3\r\n1 Z\r\n"},
        {"an opaque raster operation of kind 1",
         [](GPostScript& w) {
             GRasterOperation a(0x00F0, 1, 0);
             return w.handleRasterOperation(&a);
         },
         "240 R3\r\n0 Z\r\n"},
        {"a dashed pen's offset is not sent",
         [](GPostScript& w) {
             // Two lengths, width 4, no paint and offset 5. The 5 appears nowhere in the output,
             // and without a paint no colour lines follow the width.
             GDashedPen pen(new SHORT[2]{3, 2}, 2, 4, nullptr, 5, 0);
             return w.handleDashedPen(&pen);
         },
         "[3 2 ]W\r\n4 V\r\n"},
        {"a solid pen with a grey paint in grey output",
         [](GPostScript& w) {
             // Empty brackets clear any dashes an earlier pen left behind. Grey output sends 0 AK
             // and one level; black gives 0 however the three channels are weighted.
             GPen pen(2, colourPaint(0, 0, 0), 0);
             return w.handlePen(&pen);
         },
         "[]W\r\n2 V\r\n0 AK\r\n0 J\r\n", 1},
        {"a solid pen in colour output",
         [](GPostScript& w) {
             GPen pen(2, colourPaint(1, 2, 3), 0);
             return w.handlePen(&pen);
         },
         "[]W\r\n2 V\r\n1 AK\r\n1 2 3 L\r\n"},
        {"a brush's colour in grey output",
         [](GPostScript& w) {
             // White gives level 255 however the channels are weighted. A brush uses F for grey
             // and H for colour, where a pen uses J and L.
             GBrush brush(colourPaint(255, 255, 255), 0);
             return w.handleBrush(&brush);
         },
         "0 AK\r\n255 F\r\n", 1},
        {"a brush's colour in colour output",
         [](GPostScript& w) {
             GBrush brush(colourPaint(255, 128, 0), 0);
             return w.handleBrush(&brush);
         },
         "1 AK\r\n255 128 0 H\r\n"},
        {"one clip rectangle, exterior, even-odd",
         [](GPostScript& w) {
             // Of the two numbers after the rectangle, the first goes out before e and the second
             // before U, so 1 and 0 give 0 U and 1 e.
             GClipToRectangle clip(GRect{10, 20, 110, 70}, 1, 0, 0);
             return w.handleClipToRectangle(&clip);
         },
         "0 U\r\n1 e 100 50 10 20 CB\r\n"},
        {"many clip rectangles make a path",
         [](GPostScript& w) {
             // Two rectangles need a path: one O, a BP for each, then AG over both. The second
             // number is 2 here, and no U line is sent for it.
             GClipToRectangle clip(std::vector<GRect>{{0, 0, 10, 10}, {20, 0, 30, 10}}, 0, 2, 0);
             return w.handleClipToRectangle(&clip);
         },
         "O\r\n10 10 0 0 BP\r\n10 10 20 0 BP\r\n0 e AG\r\n"},
        {"a single clip rectangle",
         [](GPostScript& w) {
             GClipToSingleRectangle clip(GRect{1, 2, 3, 4}, 0, 1, 0);
             return w.handleClipToSingleRectangle(&clip);
         },
         "1 U\r\n0 e 2 2 1 2 CB\r\n"},
        {"the page clip", [](GPostScript& w) {
             GClipToPage clip;
             return w.handleClipToPage(&clip);
         },
         "Y\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting colorMode to 1 gives the grey output; without document settings the writer sends
        // colour. Each case gets its own writer, so no pen or clip state carries over.
        PagedWriter page(c.grey ? settingsOf(setting::documentState, {{setting::colorMode, 1}}) : nullptr);
        EXPECT_EQ(c.draw(page.writer()), 0);
        // The whole text is compared, so one extra or missing line fails the case, and an empty
        // string proves that nothing was sent.
        EXPECT_EQ(page.take(), c.text);
    }
}

// Values PostScript's own operators refuse with a rangecheck would end the
// job at the printer: each goes as the nearest value they take.
TEST(PostScriptDrawing, LineAttributesThePrinterWouldRefuseGoAsValuesItTakes) {
    struct Case {
        const char* name;
        std::function<WORD(GPostScript&)> draw;
        std::string text;
    };
    const auto dashed = [](std::vector<SHORT> dashes) {
        // Captures by value, because the function runs from the table long after the parameter is
        // gone.
        return [dashes](GPostScript& w) {
            // The extra element keeps the array from having length zero when no dashes are given;
            // the pen is still told the real count.
            auto* copy = new SHORT[dashes.size() + 1];
            std::copy(dashes.begin(), dashes.end(), copy);
            GDashedPen pen(copy, static_cast<DWORD>(dashes.size()), 1, nullptr, 0, 0);
            return w.handleDashedPen(&pen);
        };
    };
    const auto miter = [](float limit) {
        return [limit](GPostScript& w) {
            GMiterJoint joint(limit, 0);
            return w.handleMiterJoint(&joint);
        };
    };
    const auto join = [](LONG value) {
        return [value](GPostScript& w) {
            GJoint joint(value, 0);
            return w.handleJoint(&joint);
        };
    };
    // PostScript takes a miter limit of at least 1, so 0.3, which would round to 0, is raised to
    // 1, as are negative values and NaN, while 1e30 is cut to 32767. A dash array may hold a zero
    // but no negative length, and not zeros alone, so those arrays go out as the empty, solid one.
    const Case cases[] = {
        {"join 3 (no join) goes bevelled", join(3), "2 AI\r\n"},
        {"join 1 goes as itself", join(1), "1 AI\r\n"},
        {"join 2 goes as itself", join(2), "2 AI\r\n"},
        {"join 9 sends nothing", join(9), ""},
        {"a miter limit of 0.3 goes as 1", miter(0.3f), "1 AJ\r\n0 AI\r\n"},
        {"a miter limit of 0.6 goes as 1", miter(0.6f), "1 AJ\r\n0 AI\r\n"},
        {"a negative miter limit goes as 1", miter(-4.0f), "1 AJ\r\n0 AI\r\n"},
        {"a miter limit that is no number goes as 1", miter(std::numeric_limits<float>::quiet_NaN()),
         "1 AJ\r\n0 AI\r\n"},
        {"a huge miter limit stays in range", miter(1e30f), "32767 AJ\r\n0 AI\r\n"},
        {"a miter limit of 1.4 goes as 1", miter(1.4f), "1 AJ\r\n0 AI\r\n"},
        {"a negative dash draws solid", dashed({4, -2}), "[]W\r\n1 V\r\n"},
        {"all-zero dashes draw solid", dashed({0, 0}), "[]W\r\n1 V\r\n"},
        {"no dashes draw solid", dashed({}), "[]W\r\n1 V\r\n"},
        {"a zero among lengths stays", dashed({0, 3}), "[0 3 ]W\r\n1 V\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedWriter page;
        EXPECT_EQ(c.draw(page.writer()), 0);
        EXPECT_EQ(page.take(), c.text);
    }
}

TEST(PostScriptDrawing, ATransformOutsideAPageIsMarkedHandledWithoutOutput) {
    PostScriptRig rig;
    rig.startJob();
    // Flushes what starting the job left in the emitter; otherwise those bytes would come out at
    // the next flush and be taken for the transform's output.
    rig.fWriter->emitter().flush();
    const size_t before = rig.bytes().size();
    GTransformAttribute transform(90, GPoint{10, 20}, GScaleFactors{2.0f, 0.5f});
    // Sets the mark first, so that the 0 checked below can only come from the handler.
    transform.setModified(1);
    EXPECT_EQ(rig.fWriter->handleTransform(&transform), 0);
    rig.fWriter->emitter().flush();
    EXPECT_EQ(rig.bytes().size(), before);
    EXPECT_EQ(transform.modified(), 0);

    ASSERT_EQ(rig.startPage(), 0);
    rig.fWriter->emitter().flush();
    const size_t inPage = rig.bytes().size();
    // The mark is already 0 by now, yet the transform is written: inside a page the output does
    // not depend on it.
    EXPECT_EQ(rig.fWriter->handleTransform(&transform), 0);
    rig.fWriter->emitter().flush();
    // The page's own matrix goes first: 792 is Letter's height in points and .1200 is 72 / 600,
    // negated for y so that device pixels count down from the top. Then come the offset, the angle
    // with its sign turned, and the scales. A whole scale prints as 2, a fraction with four
    // decimals.
    EXPECT_EQ(rig.bytes().substr(inPage), "AF\r\n0 792 AE\r\n.1200 -.1200 AC\r\n10 20 AE\r\n-90 AD\r\n2 .5000 AC\r\n");
}

// The job declares itself clean 8-bit data: the block's marks are lines a
// spooler passes, with no control byte.
TEST(PostScriptDrawing, ScanlineBlocksOpenAndCloseWithABlankLine) {
    PagedWriter page;
    GRectangleGraphic block({0, 0, 1, 1}, nullptr, 0);
    EXPECT_EQ(page.writer().beginScanlines(&block), 0);
    // The flag holds only between the two calls. The block's rectangle leaves no trace in the
    // text, which is just the two line ends.
    EXPECT_TRUE(page.writer().isInScanlines());
    EXPECT_EQ(page.writer().endScanlines(&block), 0);
    EXPECT_FALSE(page.writer().isInScanlines());
    EXPECT_EQ(page.take(), "\r\n\r\n");
}

TEST(PostScriptDrawing, TheWriterTakesComplexClips) {
    // Asks a writer with neither a job nor a printer stage, so the answer may not depend on them.
    GPostScript writer;
    EXPECT_EQ(writer.takesComplexClips(), 1);
}

// A zero scale made the page's matrix singular, and a huge one took the
// page's coordinates past what the printer can hold: both failed there.
TEST(PostScriptDrawing, TransformScalesStayWhereThePrinterCanUseThem) {
    // Zero and values that are not finite fall back to 1, so infinity does not become 64. Finite
    // ones are limited to 64 in size with their sign kept, and 1e-9 is raised to .0001, the
    // smallest step that four decimals can show, as it would otherwise print as zero.
    const std::pair<float, std::string> cases[] = {
        {0.0f, "1 "},
        {std::numeric_limits<float>::quiet_NaN(), "1 "},
        {std::numeric_limits<float>::infinity(), "1 "},
        {1e30f, "64 "},
        {-1e30f, "-64 "},
        {1e-9f, ".0001 "},
        {0.5f, ".5000 "},
    };
    for (const auto& [factor, text] : cases) {
        SCOPED_TRACE(text);
        PagedWriter page;
        GTransformAttribute transform(0, GPoint{}, GScaleFactors{factor, factor});
        EXPECT_EQ(page.writer().handleTransform(&transform), 0);
        // Both axes have the same factor, so its text appears twice. Only the end is compared,
        // which leaves out the page's own matrix; a zero offset and a zero angle are still
        // written.
        EXPECT_TRUE(page.take().ends_with("0 0 AE\r\n0 AD\r\n" + text + text + "AC\r\n"));
    }
}
