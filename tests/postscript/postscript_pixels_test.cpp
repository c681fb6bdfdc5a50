// Pages the PostScript writer draws, rendered by Ghostscript at the job's
// resolution and compared with rasters this test computes in device
// pixels; pixels within one pixel of an edge may go either way.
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
#include "graphics/raster_graphic.h"
#include "graphics/raster_operation.h"
#include "graphics/raster_paint.h"
#include "graphics/pen.h"
#include "graphics/rgb_color.h"
#include "graphics/transform_attribute.h"
#include "pipeline/pipeline_classes.h"
#include "postscript/postscript_classes.h"
#include "raster/raster_classes.h"
#include "tests/postscript/ps_drawing_fixture.h"
#include "tests/support/class_registration.h"
#include "tests/support/owned_bitmap.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// The pointer is initialised at namespace scope, so these five pairs are registered before a test
// in this file builds its first graphic or writer.
const auto* const gPostscriptPixelsRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerRasterClasses, unregisterRasterClasses},
    {registerPostScriptClasses, unregisterPostScriptClasses},
});

constexpr int kBlack = 0;
constexpr int kWhite = 255;

using Shape = std::function<bool(double, double)>;

// All four bounds count as inside, so two boxes that share an edge both hold the points on it.
bool inBox(double x, double y, double left, double top, double right, double bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

// Centre and half axes come from the box: {300, 50, 550, 200} gives the centre (425, 125) with
// radii 125 and 75. The box needs a width and a height, since both radii are divisors.
bool inEllipse(double x, double y, double left, double top, double right, double bottom) {
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double rx = (right - left) / 2, ry = (bottom - top) / 2;
    return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1;
}

// A box with its corners cut to quarter ellipses of the given radii.
bool inRoundBox(double x, double y, double left, double top, double right, double bottom, double rx, double ry) {
    if (!inBox(x, y, left, top, right, bottom))
        return false;
    // The clamp finds the centre of the nearest corner ellipse. Between the corners it leaves one
    // coordinate as it is, that term becomes zero and the point passes. In the box 50, 300, 250,
    // 450 with radii 40 and 30, the point (55, 305) clamps to (90, 330) and sums to about 1.46, so
    // it is cut off. Radii above half a side would hand std::clamp a low bound above its high one,
    // which is undefined.
    const double cx = std::clamp(x, left + rx, right - rx), cy = std::clamp(y, top + ry, bottom - ry);
    return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1;
}

// The winding number of a closed polygon around a point.
int windingOf(double x, double y, const std::vector<GPoint>& points) {
    // Counts the edges that a ray from the point towards larger x crosses, adding one for an edge
    // running to larger y and taking one off for the other direction. The result is zero outside
    // the polygon and may be negative inside it.
    int winding = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // The remainder joins the last point to the first, so callers list each corner once and do
        // not repeat the first.
        const GPoint a = points[i], b = points[(i + 1) % points.size()];
        // The sign tells on which side of the edge the point lies. For an edge running to larger y
        // a positive value puts the point at smaller x than the edge, and for the opposite
        // direction a negative value does.
        const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        // One end of the y range is included and the other is not, so a ray through a corner
        // shared by two edges counts it once where the outline passes on. Horizontal edges meet
        // neither condition.
        if (a.y <= y && b.y > y && cross > 0)
            ++winding;
        else if (a.y > y && b.y <= y && cross < 0)
            --winding;
    }
    return winding;
}

/// Black where `shape` holds, white elsewhere.
std::function<int(double, double)> inkOf(Shape shape) {
    // The shape is captured by value, so the returned function stays valid after the argument is
    // gone.
    return [shape](double x, double y) { return shape(x, y) ? kBlack : kWhite; };
}

std::vector<GPoint> star() {
    std::vector<GPoint> points;
    for (int i = 0; i < 5; ++i) {
        // Each step turns 144 degrees, two fifths of a circle, so every edge skips a corner and
        // the edges cross each other. The first point is (300, 50) and the second (447, 502). The
        // outline runs round its middle twice, which is what separates the two fill rules.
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
    // The corner size is the full width and height of the corner ellipse, so 80 by 60 appears as
    // radii 40 and 30 in the expected raster.
    round.setCornerSize({80, 60});
    EXPECT_EQ(job.writer().drawRoundRectangle(&round), 0);
    // Brush and pen stay set in the writer for what follows. The three filled shapes therefore
    // come first, and only the last rectangle is drawn with the pen and without a fill.
    GNoBrush noBrush;
    EXPECT_EQ(job.writer().handleNoBrush(&noBrush), 0);
    GPen pen(10, colourPaint(0, 0, 0), 0);
    EXPECT_EQ(job.writer().handlePen(&pen), 0);
    job.rectangle({300, 300, 550, 550});
    const GreyPage page = job.render();
    // The comparison only means something on a raster of the expected size, so the test stops here
    // when rendering gave another one.
    ASSERT_EQ(page.width, kSide);
    const auto expected = inkOf([](double x, double y) {
        // The pen is 10 wide and centred on the outline, 5 to each side: the edge at 300 inks 295
        // to 305 and the one at 550 inks 545 to 555.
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
            // A negative odd winding leaves -1 as its remainder, so the test is for a remainder
            // other than zero, not for 1.
            const int winding = windingOf(x, y, points);
            return rule == 0 ? winding % 2 != 0 : winding != 0;
        });
        EXPECT_EQ(pixelsOffTheirLevel(page, expected), std::vector<std::string>{});
        // The middle has winding number 2: even, hence white under rule 0, and not zero, hence
        // black under rule 1. Checking this one pixel exactly keeps the difference between the
        // rules from resting on the tolerant comparison alone.
        EXPECT_EQ(page.at(300, 300), rule == 0 ? kWhite : kBlack);
    }
}

TEST(PostScriptPixels, ClipsLimitWhatAPageFillCovers) {
    // A case sets its clip on a fresh writer, and `visible` says which points the page fill may
    // then ink.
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
             // The argument after the rectangle is 1 here and 0 in the other clips. It turns the
             // clip round, so the expected ink is the complement of the box.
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
             // The narrow clip is set first on purpose: the page clip after it must lift it, or
             // the fill would stay inside 100 to 300 by 100 to 200.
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
        // The fill covers the full page, so a clip that lets too much through shows as black and
        // one that hides too much shows as white.
        job.rectangle({0, 0, kSide, kSide});
        const GreyPage page = job.render();
        ASSERT_EQ(page.width, kSide);
        EXPECT_EQ(pixelsOffTheirLevel(page, inkOf(c.visible)), std::vector<std::string>{});
    }
}

TEST(PostScriptPixels, EightGreysPrintAtTheirLevels) {
    for (const int grey : {0, 1}) {
        SCOPED_TRACE(grey ? "grey output" : "colour output");
        // Colour mode 1 asks for grey output; the null leaves the job without document settings of
        // its own. Both must give the same levels.
        PixelJob job(grey ? settingsOf(setting::documentState, {{setting::colorMode, 1}}) : nullptr);
        for (int i = 0; i < 8; ++i) {
            // Integer division gives the levels 0, 36, 72, 109, 145, 182, 218 and 255 from left to
            // right.
            job.brush(static_cast<BYTE>(i * 255 / 7));
            job.rectangle({static_cast<SHORT>(i * 75), 0, static_cast<SHORT>(i * 75 + 75), kSide});
        }
        const GreyPage page = job.render();
        ASSERT_EQ(page.width, kSide);
        // The band is the x position divided by 75, and the minimum keeps an x of 600 or more in
        // the last band. The level uses the same integer formula as the brush, so both round down
        // alike.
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
    // Half the line width is 20, so the ink spans 280 to 320. The butt cap stops at the end
    // points, the square one adds 20 at both ends, giving 80 to 520, and the round one adds a disc
    // of radius 20 around each end point.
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
        // Pen and cap are state of the writer and must be handled before the line that uses them.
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

// ---- images and patterns ----

namespace {

/// The pixels of `page` inside `box` (less a one-pixel border) that differ
/// from `expected` by more than 2 levels, and those outside it (less the
/// same border) that are not white; at most eight, as "x,y got/wanted".
std::vector<std::string> imageOff(const GreyPage& page, const GRect& box, const std::function<int(int, int)>& expected) {
    std::vector<std::string> off;
    for (int y = 0; y < page.height && off.size() < 8; ++y) {
        for (int x = 0; x < page.width && off.size() < 8; ++x) {
            // The right and bottom bounds are exclusive here. For a box from 100 to 164 the
            // columns 101 to 162 count as inside, those up to 98 or from 165 on as outside, and
            // 99, 100, 163 and 164 are skipped.
            const bool inside = x > box.left && x < box.right - 1 && y > box.top && y < box.bottom - 1;
            const bool outside = x < box.left - 1 || x > box.right || y < box.top - 1 || y > box.bottom;
            if (!inside && !outside)
                continue;
            // `expected` gets coordinates counted from the box's top left corner, so the level
            // functions work in the image's own pixels.
            const int wanted = inside ? expected(x - box.left, y - box.top) : kWhite;
            if (std::abs(int{page.at(x, y)} - wanted) > 2)
                off.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(page.at(x, y)) + "/" +
                              std::to_string(wanted));
        }
    }
    return off;
}

int rampLevel(int x, int y) {
    // Neighbours differ by 3 across and by 5 down, both more than the 2 levels imageOff allows, so
    // an image shifted by one pixel along either axis is caught. Values wrap at 256: (63, 63)
    // gives 504 and so 248.
    return (x * 3 + y * 5) % 256;
}

int checkerLevel(int x, int y) {
    // Squares of 4 by 4 pixels, starting black at the top left; (4, 0) is the first white pixel of
    // the top row.
    return (x / 4 + y / 4) % 2 ? kWhite : kBlack;
}

// Pairs a function that builds a bitmap with the one that gives the level of its pixels. The two
// must agree, as the expected raster is taken from `level` and never read back from the bitmap.
struct SampleImage {
    const char* name;
    GBitmap (*bitmap)();
    int (*level)(int, int);
};

GBitmap greyRampImage() {
    std::vector<BYTE> bits;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            bits.push_back(static_cast<BYTE>(rampLevel(x, y)));
    return bitmapOf(bits, 64, 64, 8, greyPalette());
}

// Red, green and blue alike, so the page's grey is the level itself.
GBitmap rgbRampImage() {
    std::vector<BYTE> bits;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            bits.insert(bits.end(), 3, static_cast<BYTE>(rampLevel(x, y)));
    return bitmapOf(bits, 64, 64, 24);
}

GBitmap checkerImage() {
    std::vector<BYTE> bits;
    for (int y = 0; y < 64; ++y)
        for (int byte = 0; byte < 8; ++byte) {
            BYTE value = 0;
            // The leftmost pixel is the highest bit, and a set bit selects the white palette
            // entry. The first byte of row 0 has four black pixels and then four white ones, which
            // makes 0x0F.
            for (int bit = 0; bit < 8; ++bit)
                if (checkerLevel(byte * 8 + bit, y) == kWhite)
                    value = static_cast<BYTE>(value | (0x80 >> bit));
            bits.push_back(value);
        }
    return bitmapOf(bits, 64, 64, 1, paletteOf({{0, 0, 0, 255}, {255, 255, 255, 255}}));
}

const SampleImage kSampleImages[] = {
    {"1-bit", checkerImage, checkerLevel},
    {"8-bit grey", greyRampImage, rampLevel},
    {"24-bit", rgbRampImage, rampLevel},
};

// Source and destination of equal size put one source pixel on one device pixel; a larger
// destination scales the image up.
void drawAt(PixelJob& job, const GBitmap& bitmap, const GRect& source, const GRect& destination) {
    GRasterGraphic graphic(bitmap, nullptr, source, destination, GBitmap());
    EXPECT_EQ(job.writer().handleRasterGraphic(&graphic), 0);
}

}  // namespace

// Every data encoding and both row forms carry the same pixels.
TEST(PostScriptPixels, ImagesAtOneToOneShowTheirOwnPixelsInEveryEncoding) {
    struct Encoding {
        const char* name;
        std::initializer_list<std::pair<DWORD, SHORT>> settings;
    };
    // What 580 selects depends on 574: by the case names, the value 1 is plain run-length without
    // 574 and ASCII85 run-length with it, where 2 is hexadecimal run-length.
    const Encoding encodings[] = {
        {"binary", {}},
        {"binary run-length", {{580, 1}}},
        {"hexadecimal", {{574, 1}}},
        {"hexadecimal run-length", {{574, 1}, {580, 2}}},
        {"ASCII85 run-length", {{574, 1}, {580, 1}}},
    };
    const GRect box{100, 150, 164, 214};
    for (const Encoding& encoding : encodings) {
        for (const SampleImage& image : kSampleImages) {
            SCOPED_TRACE(std::string(encoding.name) + ", " + image.name);
            PixelJob job(settingsOf(setting::documentState, encoding.settings));
            drawAt(job, image.bitmap(), {0, 0, 64, 64}, box);
            const GreyPage page = job.render();
            ASSERT_EQ(page.width, kSide);
            EXPECT_EQ(imageOff(page, box, image.level), std::vector<std::string>{});
        }
    }
}

TEST(PostScriptPixels, AScaledImageFillsItsDestination) {
    for (const SampleImage& image : kSampleImages) {
        SCOPED_TRACE(image.name);
        PixelJob job;
        // 16 by 16 source pixels, each 25 device pixels square.
        drawAt(job, image.bitmap(), {0, 0, 16, 16}, {100, 100, 500, 500});
        const GreyPage page = job.render();
        ASSERT_EQ(page.width, kSide);
        const auto expected = [&](double x, double y) {
            if (!inBox(x, y, 100, 100, 500, 500))
                return kWhite;
            // Division by 25 leads back to the source pixel: x = 130 lies 30 into the box and so
            // shows source column 1.
            return image.level(static_cast<int>(x - 100) / 25, static_cast<int>(y - 100) / 25);
        };
        EXPECT_EQ(pixelsOffTheirLevel(page, expected), std::vector<std::string>{});
    }
}

TEST(PostScriptPixels, APatternBrushRepeatsItsCellAcrossTheFill) {
    // An 8 by 8 hatch: a diagonal of black pixels, 4 device pixels each at
    // 600 dpi.
    std::vector<BYTE> rows;
    for (int y = 0; y < 8; ++y)
        rows.push_back(static_cast<BYTE>(~(0x80 >> y)));
    for (const int ascii : {0, 1}) {
        SCOPED_TRACE(ascii ? "ASCII85" : "binary");
        PixelJob job(
            ascii ? settingsOf(setting::documentState, {{setting::binaryProtocolOff, 1}, {setting::ascii85Images, 1}})
                  : nullptr);
        GBrush brush(
            new GRasterPaint(bitmapOf(rows, 8, 8, 1, paletteOf({{0, 0, 0, 255}, {255, 255, 255, 255}})), 1, 0), 0);
        EXPECT_EQ(job.writer().handleBrush(&brush), 0);
        job.rectangle({40, 40, 560, 560});
        const GreyPage page = job.render();
        ASSERT_EQ(page.width, kSide);
        const auto expected = [](double x, double y) {
            if (!inBox(x, y, 40, 40, 560, 560))
                return kWhite;
            // The cell is 8 pixels of 4 device pixels, so it repeats every 32. The remainder is
            // taken from the page's origin and not from the rectangle's corner: at (40, 40) the
            // fill starts in cell (2, 2), which is black.
            const int cellX = static_cast<int>(x) % 32 / 4, cellY = static_cast<int>(y) % 32 / 4;
            return cellX == cellY ? kBlack : kWhite;
        };
        EXPECT_EQ(pixelsOffTheirLevel(page, expected), std::vector<std::string>{});
    }
}

// Under a masking raster operation a two-colour image paints its dark
// pixels with the brush and leaves the page under its light ones.
TEST(PostScriptPixels, AMaskedImagePaintsItsDarkPixelsWithTheBrushOnly) {
    PixelJob job;
    job.brush(128);
    // The page is grey first, so a light pixel painted white would show as 255 instead of 128.
    job.rectangle({0, 0, kSide, kSide});
    job.brush(0);
    // The operation is set after the page fill, which leaves the fill an ordinary one, and the
    // brush is back to black before the image is drawn.
    GRasterOperation rop(0xB8, 1, 0);
    EXPECT_EQ(job.writer().handleRasterOperation(&rop), 0);
    const GRect box{100, 150, 164, 214};
    drawAt(job, checkerImage(), {0, 0, 64, 64}, box);
    const GreyPage page = job.render();
    ASSERT_EQ(page.width, kSide);
    const auto expected = [&](double x, double y) {
        if (!inBox(x, y, box.left, box.top, box.right, box.bottom))
            return 128;
        return checkerLevel(static_cast<int>(x) - box.left, static_cast<int>(y) - box.top) == kBlack ? kBlack : 128;
    };
    EXPECT_EQ(pixelsOffTheirLevel(page, expected), std::vector<std::string>{});
}

// In the 7-bit channel an image goes run-length where that is shorter than
// its plain rows, without being asked: the printer paints the same pixels.
TEST(PostScriptPixels, AnImageGoesRunLengthWhereThatIsShorterAndShowsTheSamePixels) {
    // Four bands of 16 rows with levels 0, 60, 120 and 180. Within a row all 64 bytes are equal,
    // the best case for run-length coding.
    const auto stripeLevel = [](int, int y) { return (y / 16) * 60; };
    std::vector<BYTE> stripes;
    for (int y = 0; y < 64; ++y)
        stripes.insert(stripes.end(), 64, static_cast<BYTE>(stripeLevel(0, y)));
    struct Case {
        const char* name;
        GBitmap bitmap;
        std::function<int(int, int)> level;
        // The rendered pixels cannot tell which row form was sent, so the operator line in the job
        // is looked up too. The two headers differ only in their third number, 1 for run-length
        // and 0 for plain rows.
        const char* header;
    };
    const Case cases[] = {
        {"rows of one grey go run-length", bitmapOf(stripes, 64, 64, 8, greyPalette()), stripeLevel,
         "0 64 1 1 AQ\r\n"},
        {"a ramp, longer run-length, goes plain", greyRampImage(), rampLevel, "0 64 0 1 AQ\r\n"},
    };
    const GRect box{100, 150, 164, 214};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelJob job(settingsOf(setting::documentState, {{setting::binaryProtocolOff, 1}}));
        drawAt(job, c.bitmap, {0, 0, 64, 64}, box);
        const GreyPage page = job.render();
        EXPECT_NE(job.fRig.bytes().find(c.header), std::string::npos);
        ASSERT_EQ(page.width, kSide);
        EXPECT_EQ(imageOff(page, box, c.level), std::vector<std::string>{});
    }
}
