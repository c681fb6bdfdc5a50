// Seeded random pages of drawing commands and attributes at the edges of
// their ranges: the writer never misbehaves (the sanitizer builds watch),
// and Ghostscript runs every job it writes without an error.
#include "framework/core/framework_classes.h"
#include "framework/settings/setting_ids.h"
#include "graphics/clip.h"
#include "graphics/fill_mode.h"
#include "graphics/graphics_classes.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_operation.h"
#include "graphics/raster_paint.h"
#include "pipeline/pipeline_classes.h"
#include "postscript/postscript_classes.h"
#include "raster/lzw_payload.h"
#include "raster/raster_classes.h"
#include "tests/postscript/ps_drawing_fixture.h"
#include "tests/support/class_registration.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/owned_bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Draws 40 pseudo-random pages, one to a seed, and runs each finished job in Ghostscript. A
// Mutator supplies the random values, and mutate uses them to build one graphic or attribute and
// pass it to the matching handler. Thirty such calls share one writer, so pens, clips and
// transforms set by one call act on the drawing that follows. All choices come from a single
// generator in sequence, so adding, removing or reordering a draw changes the pages that the seeds
// stand for.
const auto* const gPostscriptMutationRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerRasterClasses, unregisterRasterClasses},
    {registerPostScriptClasses, unregisterPostScriptClasses},
});

// A seed repeats its page with the same build, but perhaps not with another standard library: the
// standard fixes the numbers of mt19937, not how uniform_int_distribution maps them to a range.
class Mutator {
public:
    explicit Mutator(unsigned seed) : fRandom(seed) {}

    // Gives 0 to n - 1. n must be at least 1, since 0 would ask the distribution for the invalid
    // range 0 to -1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(fRandom); }

    // Mostly on the page, now and then at the ends of the range.
    SHORT coordinate() {
        // The index drawn below must match the number of entries here; the same holds for the
        // other tables of this class.
        static constexpr SHORT kEdges[] = {-32767, 32767, 0, -1, 599, 600};
        if (below(5) == 0)
            return kEdges[below(6)];
        // Gives -50 to 649. Together with the edge values, drawn one time in five, this puts
        // shapes across borders as well as inside.
        return static_cast<SHORT>(below(700) - 50);
    }
    GPoint point() { return {coordinate(), coordinate()}; }
    // The corners are not sorted, so empty and turned rectangles occur. Braces fix the order of
    // the four draws from left to right.
    GRect rect() { return {coordinate(), coordinate(), coordinate(), coordinate()}; }
    std::vector<GPoint> points() {
        // A third of the lists are empty by choice, and the rest hold 0 to 11 points, so too few
        // points for a line or a curve come up often.
        std::vector<GPoint> list(static_cast<size_t>(below(3) == 0 ? 0 : below(12)));
        for (GPoint& p : list)
            p = point();
        return list;
    }
    // Zero, infinity and NaN are here on purpose: they make transforms that cannot be inverted or
    // written as ordinary PostScript numbers.
    float scale() {
        static constexpr float kScales[] = {0.0f, 1e30f, -1e30f, 1e-9f, 0.5f, 2.0f, -1.0f,
                                            std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::infinity()};
        return kScales[below(9)];
    }
    float miter() {
        static constexpr float kLimits[] = {std::numeric_limits<float>::quiet_NaN(), -3.0f, 0.0f, 0.49f, 10.6f,
                                            1e38f};
        return kLimits[below(6)];
    }
    GBitmap bitmap() {
        static constexpr BYTE kDepths[] = {1, 4, 8, 24};
        const BYTE depth = kDepths[below(4)];
        const auto width = static_cast<SHORT>(below(3) == 0 ? 0 : below(40) + 1);
        const auto height = static_cast<SHORT>(below(3) == 0 ? 0 : below(40) + 1);
        // Rows are rounded up to whole bytes with no further padding: 5 pixels at 4 bits are 20
        // bits, so 3 bytes.
        const size_t bytes = (size_t(width) * depth + 7) / 8 * size_t(height);
        std::vector<BYTE> bits(std::max<size_t>(bytes, 1));  // a zero-size bitmap still has storage
        for (BYTE& b : bits)
            b = static_cast<BYTE>(below(256));
        // A missing palette is a wanted case for the shallow depths as well. For 24 bits the
        // second draw is skipped, so the depth also shifts the numbers that follow.
        GPaletteTable* palette = depth <= 8 && below(2) ? greyPalette() : nullptr;
        if (below(4) == 0) {
            // A stored payload, damaged now and then.
            std::vector<BYTE> payload = compressPayload(bits);
            // Keeps the payload from being empty, which the damage below relies on: with no bytes,
            // index size / 2 would lie outside the vector.
            if (payload.empty())
                payload = {0x00, 0x02, 0x00, 0x00};
            if (below(2))
                payload[payload.size() / 2] ^= 0x5A;
            GBitmapDescription d;
            d.owned = 1;
            d.bits = new BYTE[payload.size()];
            std::memcpy(d.bits, payload.data(), payload.size());
            d.byteCount = static_cast<DWORD>(payload.size());
            // Width or height may be 0 although the payload was made from at least one byte, so
            // the stored data and the bounds can disagree even when undamaged.
            d.bounds = GRect{0, 0, width, height};
            d.bitsPerPixel = depth;
            d.palette = palette;
            d.compression = kLZWPayload;
            return GBitmap(d);
        }
        return bitmapOf(bits, width, height, depth, palette);
    }

private:
    std::mt19937 fRandom;
};

// The points are drawn before the command is chosen, whether or not it uses them. Cases 0 to 20
// and the default make up the 22 choices; a new case needs a larger bound here, or it is never
// reached. Objects built on the stack last until the handler has returned.
WORD mutate(GPostScript& w, Mutator& m) {
    std::vector<GPoint> list = m.points();
    const GArrayHolder<GPoint> points(list.data(), static_cast<DWORD>(list.size()), true);
    switch (m.below(22)) {
    case 0: { GRectangleGraphic g(m.rect(), nullptr, 0); return w.handleRectangleGraphic(&g); }
    case 1: { GEllipseGraphic g(m.rect(), m.below(2), nullptr, 0); return w.handleEllipseGraphic(&g); }
    case 2: case 3: case 4: case 5: {
        GEllipseGraphic g(m.rect(), m.below(2), nullptr, 0);
        g.setStartPoint(m.point());
        g.setEndPoint(m.point());
        g.setCornerSize(m.point());
        // The four figures share one ellipse object, with start, end and corner size set whichever
        // is picked. Four case labels lead here, so the figures together come up as often as four
        // single commands.
        WORD (GPostScript::*figures[])(GGraphic*) = {&GPostScript::drawArc, &GPostScript::drawChord,
                                                      &GPostScript::drawPie, &GPostScript::drawRoundRectangle};
        return (w.*figures[m.below(4)])(&g);
    }
    case 6: { GPolygonGraphic g(points, nullptr, 0); return w.handlePolygonGraphic(&g); }
    case 7: { GPolyLineGraphic g(points, nullptr, 0); return w.handlePolyLineGraphic(&g); }
    case 8: { GPolyBezierGraphic g(points, nullptr, 0); return w.handlePolyBezierGraphic(&g); }
    case 9: {
        // The counted reference keeps the path alive to the end of the case; `p` merely borrows
        // it.
        GCountedRef path(new GPathGraphic(nullptr, 0));
        auto* p = static_cast<GPathGraphic*>(path.get());
        p->add(new GPolyLineGraphic(points, nullptr, 0));
        p->add(new GPolyBezierToGraphic(points, nullptr, 0));
        p->add(new GRectangleGraphic(m.rect(), nullptr, 0));
        if (m.below(2))
            p->setClosed();
        // The clip gets a copy, so that it and the reference above do not hold the same path. The
        // lambda gives the clip object a scope inside the conditional expression.
        return m.below(3) == 0 ? [&] { GClipToPath clip(static_cast<GPathGraphic*>(p->copy()), m.below(3), m.below(3), 0);
                                       return w.handleClipToPath(&clip); }()
                               : w.handlePathGraphic(p);
    }
    case 10: {
        GRectangleGraphic block({0, 0, 1, 1}, nullptr, 0);
        // Scanlines go as a begin, a row and an end. The results of the first two are not looked
        // at; the one from the end is returned.
        w.beginScanlines(&block);
        GPolyLineToGraphic row(points, nullptr, 0);
        w.writeScanline(&row);
        return w.endScanlines(&block);
    }
    case 11: {
        // The count is 0 to 3 and the array always has 4 filled entries, so the pen is never told
        // of more dashes than exist. Lengths may be zero or negative.
        const SHORT count = static_cast<SHORT>(m.below(4));
        auto* dashes = new SHORT[4];
        for (int i = 0; i < 4; ++i)
            dashes[i] = static_cast<SHORT>(m.below(3) == 0 ? -m.below(5) : m.below(20));
        GDashedPen pen(dashes, static_cast<DWORD>(count), m.coordinate(), colourPaint(9, 9, 9), m.coordinate(), 0);
        return w.handleDashedPen(&pen);
    }
    case 12: {
        // Widths run from -5 to 54, so zero and negative pens occur.
        GPen pen(static_cast<SHORT>(m.below(60) - 5), colourPaint(static_cast<BYTE>(m.below(256)), 0, 0), 0);
        return w.handlePen(&pen);
    }
    case 13: { GMiterJoint joint(m.miter(), 0); return w.handleMiterJoint(&joint); }
    case 14: { GJoint joint(m.below(6) - 1, 0); return w.handleJoint(&joint); }
    case 15: { GCap cap(m.below(5) - 1, 0); return w.handleCap(&cap); }
    case 16: { GFillMode mode(m.below(4), 0); return w.handleFillMode(&mode); }
    case 17: {
        std::vector<GRect> rects(static_cast<size_t>(m.below(4)));
        for (GRect& r : rects)
            r = m.rect();
        GClipToRectangle clip(rects, m.below(3), m.below(3), 0);
        return w.handleClipToRectangle(&clip);
    }
    case 18: {
        static constexpr WORD kRops[] = {0xB8, 0x22, 0xCC, 0xF0, 0xAA, 0x00, 0xFF, 0xA0CC, 0xE2};
        GRasterOperation rop(kRops[m.below(9)], m.below(3), 0);
        return w.handleRasterOperation(&rop);
    }
    case 19: {
        // The first argument runs from -360 to 359, and the two scales are drawn apart, so one may
        // be NaN while the other is ordinary.
        GTransformAttribute transform(static_cast<SHORT>(m.below(720) - 360), m.point(),
                                      GScaleFactors{m.scale(), m.scale()});
        return w.handleTransform(&transform);
    }
    case 20: {
        GBrush brush(new GRasterPaint(m.bitmap(), m.below(2), m.below(2)), 0);
        return w.handleBrush(&brush);
    }
    default: {
        // The order in which a call's arguments are evaluated is left to the compiler, so one seed
        // may give different bitmaps and rectangles under different compilers.
        GRasterGraphic graphic(m.bitmap(), nullptr, m.rect(), m.rect(), GBitmap());
        return w.handleRasterGraphic(&graphic);
    }
    }
}

}  // namespace

// Odd input must be absorbed: each handler has to return 0, and what it wrote must still run
// without a PostScript error.
TEST(PostScriptMutation, PagesOfOddDrawingCommandsRunInGhostscript) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Mutator mutator(seed);
        PixelJob job(mutator.below(2) ? settingsOf(setting::documentState,
                                                   {{296, 1}, {574, 1}, {580, static_cast<SHORT>(mutator.below(3))}})
                                      : nullptr);
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(mutate(job.writer(), mutator), 0);
        // The page and then the document are closed before the bytes are read, so that Ghostscript
        // gets a whole job. One page is expected even if all thirty commands drew nothing.
        EXPECT_EQ(job.fRig.endPage(), 0);
        EXPECT_EQ(job.fRig.endDocument(), 0);
        const GhostscriptRun run = runJob(job.fRig.bytes());
        EXPECT_EQ(run.fault(), "");
        EXPECT_EQ(run.pages, 1);
    }
}
