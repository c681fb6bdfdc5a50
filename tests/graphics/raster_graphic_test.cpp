// Images on the page: clipping to one rectangle in whole source pixels,
// the part of an image the page and the clip leave visible, copies sharing
// the pixels, self-contained copies, and the stored form.
#include "graphics/raster_graphic.h"

#include "graphics/clip.h"
#include "graphics/graphic_bundle.h"
#include "graphics/transform_attribute.h"
#include "graphics/visible_image.h"
#include "tests/fonts/stored_checks.h"
#include "tests/graphics/recording_handlers.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// With owned set, the bits go into an array of their own, because the vector parameter ends with
// the call and the bitmap must not point into it.
GBitmap bitmapOf(std::vector<BYTE> bits, SHORT width, SHORT height, BYTE depth, LONG owned = 1) {
    GBitmapDescription d;
    d.owned = owned;
    if (owned) {
        d.bits = new BYTE[bits.size()];
        std::memcpy(d.bits, bits.data(), bits.size());
    }
    d.byteCount = static_cast<DWORD>(bits.size());
    d.bounds = GRect{0, 0, width, height};
    d.bitsPerPixel = depth;
    return GBitmap(d);
}

// The tests of clipping and visibility compare rectangles only, so the pixels are filler and the
// source may be far larger than the 8 by 8 bitmap. The empty last bitmap stands for no mask.
GRasterGraphic graphicOf(GRect source, GRect destination) {
    return GRasterGraphic(bitmapOf(std::vector<BYTE>(8, 0x5A), 8, 8, 1), nullptr, source, destination, GBitmap());
}

struct ClipCase {
    const char* name;
    GRect source;
    GRect destination;
    GRect clip;
    // 0 keeps what lies inside the clip, 1 keeps what lies outside it.
    LONG region;
    GRect sourceOut;
    GRect destinationOut;
    // 0 when the remaining destination still reaches past the clip, because a source pixel was cut
    // through and kept whole. 1 when the rectangles alone settle it, also when nothing is left or
    // nothing was cut.
    int answer;
};

// The widened cut: 5 of 10 units is 1.5 of 3 source pixels, rounded out to 2, and 2 pixels cover 6
// whole units, one beyond the clip. The offset source: 4 pixels lie over 40 units, so cutting 20
// units moves its left edge from 4 to 6.
TEST(RasterGraphic, ClipsToOneRectangleInWholeSourcePixels) {
    const ClipCase cases[] = {
        {"the clip holds the whole destination", {0, 0, 100, 100}, {10, 10, 50, 50}, {0, 0, 200, 200}, 0,
         {0, 0, 100, 100}, {10, 10, 50, 50}, 1},
        {"half the width, exactly", {0, 0, 100, 100}, {0, 0, 300, 300}, {0, 0, 150, 301}, 0, {0, 0, 50, 100},
         {0, 0, 150, 300}, 1},
        {"a cut inside a source pixel widens", {0, 0, 3, 3}, {0, 0, 10, 10}, {0, 0, 5, 10}, 0, {0, 0, 2, 3},
         {0, 0, 6, 10}, 0},
        {"an exterior clip cuts nothing", {0, 0, 3, 3}, {0, 0, 10, 10}, {0, 0, 5, 10}, 1, {0, 0, 3, 3},
         {0, 0, 10, 10}, 1},
        {"a clip beside the image leaves nothing", {0, 0, 3, 3}, {0, 0, 10, 10}, {20, 20, 30, 30}, 0, {}, {}, 1},
        {"an offset source moves with the cut", {4, 2, 8, 6}, {100, 100, 140, 140}, {120, 100, 200, 200}, 0,
         {6, 2, 8, 6}, {120, 100, 140, 140}, 1},
        {"an empty source draws nothing", {0, 0, 0, 3}, {0, 0, 10, 10}, {0, 0, 5, 5}, 0, {}, {}, 1},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GRasterGraphic graphic = graphicOf(c.source, c.destination);
        const GClipToSingleRectangle clip(c.clip, c.region, 1, 177);
        // Filled with ones so that an empty answer has to be written. Rectangles that started out
        // empty would pass even if the call left them alone.
        GRect source{1, 1, 1, 1};
        GRect destination{1, 1, 1, 1};
        EXPECT_EQ(graphic.clipRectangles(&clip, source, destination), c.answer);
        EXPECT_EQ(source, c.sourceOut);
        EXPECT_EQ(destination, c.destinationOut);
    }
}

// The page's reach, cut to the drawing's clip, then the image cut to that.
TEST(VisibleImage, ThePageCutToTheClipCutsTheImage) {
    const GRect whole{0, 0, 1000, 1000};
    // Eight source pixels lie over 80 units, 10 to each. A page ending at 50 leaves 40 units of
    // the image, so 4 pixels, and a clip from 30 takes off 20 units, so the source starts at pixel
    // 2.
    const struct {
        const char* name;
        GRect destination;
        GRect page;
        // Made with new in the table and handed to a unique_ptr in the loop, so a row can be used
        // only once.
        const GClip* clip;
        GRect cut;
        // Has to be asked separately: the turned-over destination shows nothing, yet its source
        // and destination come back uncut rather than empty.
        bool shows;
        GRect source;
        GRect destinationOut;
    } cases[] = {
        {"the page's reach cuts without a clip", {10, 10, 90, 90}, {0, 0, 50, 200}, nullptr, {0, 0, 50, 200}, true,
         {0, 0, 4, 8}, {10, 10, 50, 90}},
        {"a clip cuts the page further", {10, 10, 90, 90}, whole,
         new GClipToSingleRectangle({30, 0, 2000, 2000}, 0, 1, setting::clip), {30, 0, 1000, 1000}, true,
         {2, 0, 8, 8}, {30, 10, 90, 90}},
        {"a clip that keeps its outside leaves the page whole", {10, 10, 90, 90}, whole,
         new GClipToSingleRectangle({30, 0, 2000, 2000}, 1, 1, setting::clip), whole, true, {0, 0, 8, 8},
         {10, 10, 90, 90}},
        {"a clip beside the page shows nothing", {10, 10, 90, 90}, {0, 0, 50, 50},
         new GClipToSingleRectangle({60, 60, 100, 100}, 0, 1, setting::clip), {}, false, {}, {}},
        {"a page of no area shows nothing", {10, 10, 90, 90}, {}, nullptr, {}, false, {}, {}},
        {"a turned-over destination shows nothing", {90, 10, 10, 90}, whole, nullptr, whole, false, {0, 0, 8, 8},
         {90, 10, 10, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the visible image, so the clip is still there when that is destroyed.
        const std::unique_ptr<const GClip> owned(c.clip);
        const GRasterGraphic graphic = graphicOf({0, 0, 8, 8}, c.destination);
        GVisibleImage visible(graphic, c.clip, c.page);
        // There is a cut to ask in each row, even without a clip, when it is simply the page.
        EXPECT_EQ(visible.cut()->rectangle(), c.cut);
        EXPECT_EQ(visible.shows(), c.shows);
        EXPECT_EQ(visible.source(), c.source);
        EXPECT_EQ(visible.destination(), c.destinationOut);
    }
}

// Under a placement that makes it smaller on the paper, an image's rows are
// made for its extent in the printer's dots, at its place there, and the cut
// goes along; the rows still go to the destination (as the cut leaves it) in
// the page's own coordinates. An image the placement does not shrink, or no
// placement, keeps its destination.
TEST(VisibleImage, AnImageThePlacementShrinksIsMadeAtThePrintersDots) {
    // The first row: 5100 by 6600 at a quarter is 1275 by 1650, and the offset of (100, 200) moves
    // that to {100, 200, 1375, 1850}. Shrinking along one axis is enough. An image of 0.3 of a dot
    // still gets one whole dot, as it would otherwise vanish.
    const struct {
        const char* name;
        GRect source;
        GRect destination;
        GRect page;
        GScaleFactors scale;
        GPoint offset;
        bool shrinks;
        GRect dots;
        // Differs from the extent only where a source pixel is cut. A page edge at 955 falls in
        // the last of ten pixels of 100 units, so the extent stays 1000 * 0.5 = 500, while the cut
        // is 477.5, rounded out to 478.
        GRect dotsCut;
        // In page coordinates, with neither scale nor offset applied.
        GRect placed;
    } cases[] = {
        {"a full page sixteen-up", {0, 0, 5100, 6600}, {0, 0, 5100, 6600}, {0, 0, 32767, 32767}, {0.25f, 0.25f},
         {100, 200}, true, {100, 200, 1375, 1850}, {100, 200, 1375, 1850}, {0, 0, 5100, 6600}},
        {"cut by the page's reach", {0, 0, 5100, 6600}, {0, 0, 5100, 6600}, {0, 0, 4800, 6000}, {0.25f, 0.25f},
         {0, 0}, true, {0, 0, 1200, 1500}, {0, 0, 1200, 1500}, {0, 0, 4800, 6000}},
        // Cut within a source pixel, the destination keeps the whole pixel:
        // the cut goes to the dots, rounded out.
        {"cut within a source pixel", {0, 0, 10, 10}, {0, 0, 1000, 1000}, {0, 0, 955, 955}, {0.5f, 0.5f}, {0, 0},
         true, {0, 0, 500, 500}, {0, 0, 478, 478}, {0, 0, 955, 955}},
        {"shrunk along one axis", {0, 0, 400, 400}, {10, 10, 410, 410}, {0, 0, 32767, 32767}, {0.5f, 1.0f}, {0, 0},
         true, {5, 10, 205, 410}, {5, 10, 205, 410}, {10, 10, 410, 410}},
        {"less than a dot", {0, 0, 3, 3}, {0, 0, 3, 3}, {0, 0, 32767, 32767}, {0.1f, 0.1f}, {0, 0}, true,
         {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 3, 3}},
        {"at its own size", {0, 0, 800, 800}, {0, 0, 800, 800}, {0, 0, 32767, 32767}, {1.0f, 1.0f}, {50, 50}, false,
         {}, {}, {}},
        {"enlarged", {0, 0, 800, 800}, {0, 0, 800, 800}, {0, 0, 32767, 32767}, {2.0f, 2.0f}, {0, 0}, false, {}, {},
         {}},
        {"a zero scale places as none", {0, 0, 800, 800}, {0, 0, 800, 800}, {0, 0, 32767, 32767}, {0.0f, 0.0f},
         {0, 0}, false, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GRasterGraphic graphic = graphicOf(c.source, c.destination);
        GVisibleImage visible(graphic, nullptr, c.page);
        const GTransformAttribute placement(0, c.offset, c.scale);
        // Stops the test on a wrong answer, because the dot rectangles below are looked at only
        // after a true one.
        ASSERT_EQ(visible.shrinkToDots(&placement), c.shrinks);
        if (!c.shrinks)
            continue;
        EXPECT_EQ(visible.dotsDestination(), c.dots);
        ASSERT_NE(visible.dotsCut(), nullptr);
        EXPECT_EQ(visible.dotsCut()->rectangle(), c.dotsCut);
        EXPECT_EQ(visible.placed(), c.placed);
    }
    const GRasterGraphic graphic = graphicOf({0, 0, 8, 8}, {0, 0, 8, 8});
    EXPECT_FALSE(GVisibleImage(graphic, nullptr, {0, 0, 100, 100}).shrinkToDots(nullptr));
}

TEST(RasterGraphic, WithoutAClipTheRectanglesStand) {
    const GRasterGraphic graphic = graphicOf({0, 0, 8, 8}, {5, 5, 21, 21});
    GRect source;
    GRect destination;
    // No clip counts as an exact result, so the answer is 1.
    EXPECT_EQ(graphic.clipRectangles(nullptr, source, destination), 1);
    EXPECT_EQ(source, (GRect{0, 0, 8, 8}));
    EXPECT_EQ(destination, (GRect{5, 5, 21, 21}));
}

TEST(RasterGraphic, CopiesShareThePixelsAndDispatchToTheRasterHandler) {
    GRasterGraphic graphic = graphicOf({0, 0, 8, 8}, {0, 0, 16, 16});
    std::unique_ptr<GRasterGraphic> copy(graphic.copy());
    // Both graphics use the same bitmap implementation, so copying does not duplicate the pixels.
    EXPECT_EQ(copy->bitmap().imp(), graphic.bitmap().imp());
    EXPECT_EQ(copy->objectId(), 0u);
    EXPECT_TRUE(copy->equalContents(&graphic));
    EXPECT_EQ(graphic.isPreScaled(), 0);
    GPreScaledRasterGraphic preScaled(graphic.bitmap(), nullptr, {0, 0, 8, 8}, {0, 0, 8, 8}, GBitmap());
    EXPECT_EQ(preScaled.isPreScaled(), 1);
    EXPECT_TRUE(preScaled.isKindOf(GRasterGraphic::kClassNumber));
    EXPECT_FALSE(preScaled.equalContents(&graphic));
    RecordingHandlers handlers;
    graphic.dispatchTo(&handlers);
    // A pre-scaled image arrives at the same handler as an ordinary one, so a handler that treats
    // them differently has to ask isPreScaled().
    preScaled.dispatchTo(&handlers);
    EXPECT_EQ(handlers.fLog, (std::vector<std::string>{"handleRasterGraphic", "handleRasterGraphic"}));
}

TEST(RasterGraphic, ASelfContainedImageNoLongerNeedsTheCallersBits) {
    std::vector<BYTE> callers(8, 0x33);
    GBitmapDescription d;
    // The description refers to the caller's vector and is not marked as owned, so until the
    // graphic is made self-contained its pixels are the vector's.
    d.bits = callers.data();
    d.byteCount = 8;
    d.bounds = GRect{0, 0, 8, 8};
    d.bitsPerPixel = 1;
    GRasterGraphic graphic(GBitmap(d), nullptr, {0, 0, 8, 8}, {0, 0, 8, 8}, GBitmap());
    graphic.makeSelfContained();
    // Overwriting the vector stands in for a caller that reuses its buffer. It must come after
    // makeSelfContained(), or the graphic would see the zeros.
    std::fill(callers.begin(), callers.end(), 0);
    EXPECT_EQ(graphic.bitmap().bits()[0], 0x33);
}

TEST(RasterGraphic, StoresAndRestoresEqualAndFailsCleanlyWhenCut) {
    // Both classes are restored through the base type, so it is isA() that shows the pre-scaled
    // one came back as itself.
    for (const bool preScaled : {false, true}) {
        SCOPED_TRACE(preScaled);
        const GBitmap image = bitmapOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, 2, 24);
        // Two rows of four bytes with one bit set in each, so the mask is neither empty nor
        // uniform.
        const GBitmap mask = bitmapOf({0x80, 0, 0, 0, 0x40, 0, 0, 0}, 2, 2, 1);
        std::unique_ptr<GRasterGraphic> graphic(
            preScaled ? new GPreScaledRasterGraphic(image, {0, 0, 2, 2}, {-3, 4, 300, 400}, mask, nullptr, 9)
                      : new GRasterGraphic(image, {0, 0, 2, 2}, {-3, 4, 300, 400}, mask, nullptr, 9));
        const std::vector<std::uint8_t> bytes = storeToBytes(graphic.get());
        expectSizeIsBytesWritten(*graphic);
        const auto restored = restoreFromBytes<GRasterGraphic>(bytes);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->isA(), graphic->isA());
        EXPECT_TRUE(restored->equalContents(graphic.get()));
        GRect destination;
        // The call fills its argument and also returns the rectangle. The negative left edge shows
        // that coordinates keep their sign in the stored form.
        EXPECT_EQ(restored->destinationRectangle(destination), (GRect{-3, 4, 300, 400}));
        expectEveryCutFails<GRasterGraphic>(bytes);
    }
}

}  // namespace
