// Pages the PostScript writer draws, rendered by Ghostscript at the job's
// resolution and compared with rasters this test computes in device
// pixels; pixels within one pixel of an edge may go either way.
#include "framework/core/framework_classes.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/fill_mode.h"
#include "graphics/graphics_classes.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/rgb_color.h"
#include "graphics/transform_attribute.h"
#include "pipeline/pipeline_classes.h"
#include "postscript/postscript_classes.h"
#include "raster/raster_classes.h"
#include "tests/postscript/ps_drawing_fixture.h"
#include "tests/support/class_registration.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace {

const auto* const gRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerRasterClasses, unregisterRasterClasses},
    {registerPostScriptClasses, unregisterPostScriptClasses},
});

constexpr int kBlack = 0;
constexpr int kWhite = 255;

using Shape = std::function<bool(double, double)>;

bool inBox(double x, double y, double left, double top, double right, double bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

bool inEllipse(double x, double y, double left, double top, double right, double bottom) {
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double rx = (right - left) / 2, ry = (bottom - top) / 2;
    return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1;
}

// A box with its corners cut to quarter ellipses of the given radii.
bool inRoundBox(double x, double y, double left, double top, double right, double bottom, double rx, double ry) {
    if (!inBox(x, y, left, top, right, bottom))
        return false;
    const double cx = std::clamp(x, left + rx, right - rx), cy = std::clamp(y, top + ry, bottom - ry);
    return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1;
}

// The winding number of a closed polygon around a point.
int windingOf(double x, double y, const std::vector<GPoint>& points) {
    int winding = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const GPoint a = points[i], b = points[(i + 1) % points.size()];
        const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (a.y <= y && b.y > y && cross > 0)
            ++winding;
        else if (a.y > y && b.y <= y && cross < 0)
            --winding;
    }
    return winding;
}

/// Black where `shape` holds, white elsewhere.
std::function<int(double, double)> inkOf(Shape shape) {
    return [shape](double x, double y) { return shape(x, y) ? kBlack : kWhite; };
}

std::vector<GPoint> star() {
    std::vector<GPoint> points;
    for (int i = 0; i < 5; ++i) {
        const double angle = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        points.push_back({static_cast<SHORT>(std::lround(300 + 250 * std::cos(angle))),
                          static_cast<SHORT>(std::lround(300 + 250 * std::sin(angle)))});
    }
    return points;
}

}  // namespace

TEST(PostScriptPixels, FilledAndStrokedShapesCoverTheirDevicePixels) {
    PixelJob job;
    job.rectangle({50, 50, 250, 150});
    GEllipseGraphic ellipse({300, 50, 550, 200}, 0, nullptr, 0);
    EXPECT_EQ(job.writer().handleEllipseGraphic(&ellipse), 0);
    GEllipseGraphic round({50, 300, 250, 450}, 0, nullptr, 0);
    round.setCornerSize({80, 60});
    EXPECT_EQ(job.writer().drawRoundRectangle(&round), 0);
    GNoBrush noBrush;
    EXPECT_EQ(job.writer().handleNoBrush(&noBrush), 0);
    GPen pen(10, colourPaint(0, 0, 0), 0);
    EXPECT_EQ(job.writer().handlePen(&pen), 0);
    job.rectangle({300, 300, 550, 550});
    const GreyPage page = job.render();
    ASSERT_EQ(page.width, kSide);
    const auto expected = inkOf([](double x, double y) {
        const bool stroked = inBox(x, y, 295, 295, 555, 555) && !inBox(x, y, 305, 305, 545, 545);
        return inBox(x, y, 50, 50, 250, 150) || inEllipse(x, y, 300, 50, 550, 200) ||
               inRoundBox(x, y, 50, 300, 250, 450, 40, 30) || stroked;
    });
    EXPECT_EQ(pixelsOffTheirLevel(page, expected), std::vector<std::string>{});
}

TEST(PostScriptPixels, AStarFillsItsMiddleByWindingButNotByEvenOdd) {
    for (const LONG rule : {0, 1}) {
        SCOPED_TRACE(rule == 0 ? "even-odd" : "winding");
        PixelJob job;
        GFillMode mode(rule, 0);
        EXPECT_EQ(job.writer().handleFillMode(&mode), 0);
        job.polygon(star());
        const GreyPage page = job.render();
        ASSERT_EQ(page.width, kSide);
        const std::vector<GPoint> points = star();
        const auto expected = inkOf([&](double x, double y) {
            const int winding = windingOf(x, y, points);
            return rule == 0 ? winding % 2 != 0 : winding != 0;
        });
        EXPECT_EQ(pixelsOffTheirLevel(page, expected), std::vector<std::string>{});
        EXPECT_EQ(page.at(300, 300), rule == 0 ? kWhite : kBlack);
    }
}

TEST(PostScriptPixels, ClipsLimitWhatAPageFillCovers) {
    struct Case {
        const char* name;
        std::function<void(GPostScript&)> clip;
        Shape visible;
    };
    const Case cases[] = {
        {"one rectangle",
         [](GPostScript& w) {
             GClipToSingleRectangle clip({100, 100, 300, 200}, 0, 1, 0);
             w.handleClipToSingleRectangle(&clip);
         },
         [](double x, double y) { return inBox(x, y, 100, 100, 300, 200); }},
        {"two rectangles",
         [](GPostScript& w) {
             GClipToRectangle clip(std::vector<GRect>{{50, 50, 150, 150}, {400, 300, 500, 550}}, 0, 1, 0);
             w.handleClipToRectangle(&clip);
         },
         [](double x, double y) { return inBox(x, y, 50, 50, 150, 150) || inBox(x, y, 400, 300, 500, 550); }},
        {"outside a rectangle",
         [](GPostScript& w) {
             GClipToRectangle clip(GRect{100, 100, 300, 200}, 1, 1, 0);
             w.handleClipToRectangle(&clip);
         },
         [](double x, double y) { return !inBox(x, y, 100, 100, 300, 200); }},
        {"a triangle path",
         [](GPostScript& w) {
             auto* path = new GPathGraphic(nullptr, 0);
             std::vector<GPoint> points{{100, 500}, {500, 500}, {300, 100}};
             path->add(new GPolygonGraphic(GArrayHolder<GPoint>(points.data(), 3, true), nullptr, 0));
             GClipToPath clip(path, 0, 1, 0);
             w.handleClipToPath(&clip);
         },
         [](double x, double y) { return windingOf(x, y, {{100, 500}, {500, 500}, {300, 100}}) != 0; }},
        {"a clip, then the page",
         [](GPostScript& w) {
             GClipToSingleRectangle clip({100, 100, 300, 200}, 0, 1, 0);
             w.handleClipToSingleRectangle(&clip);
             GClipToPage page;
             w.handleClipToPage(&page);
         },
         [](double, double) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelJob job;
        c.clip(job.writer());
        job.rectangle({0, 0, kSide, kSide});
        const GreyPage page = job.render();
        ASSERT_EQ(page.width, kSide);
        EXPECT_EQ(pixelsOffTheirLevel(page, inkOf(c.visible)), std::vector<std::string>{});
    }
}

TEST(PostScriptPixels, EightGreysPrintAtTheirLevels) {
    for (const int grey : {0, 1}) {
        SCOPED_TRACE(grey ? "grey output" : "colour output");
        PixelJob job(grey ? settingsOf(246, {{296, 1}}) : nullptr);
        for (int i = 0; i < 8; ++i) {
            job.brush(static_cast<BYTE>(i * 255 / 7));
            job.rectangle({static_cast<SHORT>(i * 75), 0, static_cast<SHORT>(i * 75 + 75), kSide});
        }
        const GreyPage page = job.render();
        ASSERT_EQ(page.width, kSide);
        const auto expected = [](double x, double) { return std::min(static_cast<int>(x) / 75, 7) * 255 / 7; };
        EXPECT_EQ(pixelsOffTheirLevel(page, expected), std::vector<std::string>{});
    }
}

TEST(PostScriptPixels, LineWidthsAndCapsShapeTheirStrokes) {
    struct Case {
        const char* name;
        LONG cap;
        Shape ink;  // a line from (100, 300) to (500, 300), 40 wide
    };
    const Case cases[] = {
        {"butt", 2, [](double x, double y) { return inBox(x, y, 100, 280, 500, 320); }},
        {"square", 1, [](double x, double y) { return inBox(x, y, 80, 280, 520, 320); }},
        {"round", 0,
         [](double x, double y) {
             return inBox(x, y, 100, 280, 500, 320) || std::hypot(x - 100, y - 300) <= 20 ||
                    std::hypot(x - 500, y - 300) <= 20;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelJob job;
        GPen pen(40, colourPaint(0, 0, 0), 0);
        EXPECT_EQ(job.writer().handlePen(&pen), 0);
        GCap cap(c.cap, 0);
        EXPECT_EQ(job.writer().handleCap(&cap), 0);
        std::vector<GPoint> points{{100, 300}, {500, 300}};
        GPolyLineGraphic line(GArrayHolder<GPoint>(points.data(), 2, true), nullptr, 0);
        EXPECT_EQ(job.writer().handlePolyLineGraphic(&line), 0);
        const GreyPage page = job.render();
        ASSERT_EQ(page.width, kSide);
        EXPECT_EQ(pixelsOffTheirLevel(page, inkOf(c.ink)), std::vector<std::string>{});
    }
}
