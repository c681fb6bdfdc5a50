// The device's path drawing: the graphics and bundles that reach the chain
// from each path call, the path bracket that collects instead of sending,
// refusals, and the DDI shortcuts that turn shapes under a complex clip the
// writer cannot take into fills and line runs.
#include "winnt/device/render_device_nt.h"

#include "framework/core/iterator.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/fill_mode.h"
#include "graphics/graphic_bundle.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/raster_paint.h"
#include "platform/gdi/brush_objects.h"
#include "pipeline/null_command.h"
#include "pipeline/printer.h"
#include "platform/win32/error_codes.h"
#include "tests/winnt/device/render_device_nt_fixture.h"
#include "tests/support/engine_objects.h"
#include "winnt/ddi/ddi_functions.h"
#include "winnt/device/path_nt.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

/// Stands in for the writer: keeps every graphic with its bundle and
/// answers `fRefusal` for each.
class GraphicCatcher : public RecordingStage {
public:
    explicit GraphicCatcher(DWORD id) : RecordingStage(id) {}
    WORD handleRectangleGraphic(GRectangleGraphic* graphic) override { return keep(graphic); }
    WORD handlePathGraphic(GPathGraphic* graphic) override { return keep(graphic); }
    /// With `fTakePens`, takes the pen as a writer does: noted, and its
    /// flag cleared.
    WORD handlePen(GPen* pen) override {
        if (fTakePens) {
            fPenWidths.push_back(pen->width());
            pen->setModified(0);
        }
        return 0;
    }

    std::vector<GCountedRef> fGraphics;
    std::vector<SHORT> fPenWidths;
    bool fTakePens = false;
    WORD fRefusal = 0;

private:
    WORD keep(GGraphic* graphic) {
        fGraphics.emplace_back(graphic);
        return fRefusal;
    }
};

POINTFIX fx(LONG x, LONG y) {
    return POINTFIX{x * 16 + 8, y * 16 + 8};
}

/// A path through the pixel centres of `points`, closed when asked.
EnginePath polyline(std::vector<POINTFIX> points, bool closed) {
    EnginePath path(EngCreatePath());
    PATHOBJ_bMoveTo(path.get(), points.at(0));
    PATHOBJ_bPolyLineTo(path.get(), points.data() + 1, static_cast<ULONG>(points.size() - 1));
    if (closed)
        PATHOBJ_bCloseFigure(path.get());
    return path;
}

std::vector<GGraphic*> partsOf(const GPathGraphic& path) {
    std::vector<GGraphic*> parts;
    auto it = path.partIterator();
    while (it->advance())
        parts.push_back(static_cast<GGraphic*>(it->current()));
    return parts;
}

/// The points of a figure of line segments, start point first.
std::vector<GPoint> figurePoints(GGraphic* figure) {
    std::vector<GPoint> points;
    for (GGraphic* part : partsOf(*static_cast<GPathGraphic*>(figure))) {
        auto* list = static_cast<GPointListGraphic*>(part);
        if (dynamic_cast<GPolyLineGraphic*>(part))
            points.push_back(*list->startPoint());
        for (DWORD i = 0; i < list->pointCount(); ++i)
            points.push_back(*list->pointAt(i));
    }
    return points;
}

const std::vector<RECTL> kStairs{{10, 10, 30, 20}, {15, 20, 40, 30}, {20, 30, 50, 40}};

class RenderDeviceNTDrawing : public RenderDeviceNTTest {
protected:
    void SetUp() override {
        RenderDeviceNTTest::SetUp();
        ASSERT_TRUE(ready(fMain));
        ASSERT_NE(writerId(device()), 0u);
        fCatcher = new GraphicCatcher(writerId(device()));
        replaceWriter(device(), fCatcher);
        ASSERT_EQ(static_cast<GPrinter*>(device().printerPeripheral())->writerStage(), fCatcher);
        ASSERT_TRUE(startJobPage(fJob));
    }
    void TearDown() override {
        endJobPage(fJob);
        RenderDeviceNTTest::TearDown();
    }

    GRenderDeviceNT& device() { return *fMain.device; }
    SURFOBJ* surface() { return fMain.surfaceObject; }
    /// Sends on what the chain holds back (the solid rectangles its
    /// reducing filter keeps to merge), as the page's next drawing would.
    void releaseHeld() { ASSERT_EQ(device().sendDrawingCommand(std::make_unique<GNullCommand>(0)), 0); }
    /// The bundle of the only graphic that reached the writer.
    GGraphicBundle* onlyBundle() {
        EXPECT_EQ(fCatcher->fGraphics.size(), 1u);
        return fCatcher->fGraphics.empty()
                   ? nullptr
                   : static_cast<GGraphicBundle*>(static_cast<GGraphic*>(fCatcher->fGraphics[0].get())->peekAttributes());
    }
    GGraphic* graphic(size_t index) { return static_cast<GGraphic*>(fCatcher->fGraphics.at(index).get()); }

    GraphicCatcher* fCatcher = nullptr;
    DWORD fJob = 0;
};

TEST_F(RenderDeviceNTDrawing, AFillCarriesItsBrushFillRuleAndRasterOperation) {
    const struct {
        FLONG options;
        LONG rule;  // -1: no fill-mode part
        MIX mix;
        LONG rop;   // -1: no raster operation
    } cases[] = {
        {0, -1, 0x0D0D, 0xF0F0}, {FP_ALTERNATEMODE, 0, 0x0D0D, 0xF0F0}, {FP_WINDINGMODE, 1, 0x0706, 0x5A55},
        {FP_ALTERNATEMODE | FP_WINDINGMODE, 0, 0xFFFF, -1},
    };
    EngineBrush red(EngCreateSolidBrush(0x00FF0000));
    const EnginePath square = polyline({fx(10, 10), fx(40, 10), fx(40, 40), fx(10, 40)}, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        fCatcher->fGraphics.clear();
        GPathNT path(square.get(), false);
        EXPECT_EQ(device().fillPath(&path, nullptr, red.get(), nullptr, c.mix, c.options), TRUE);
        releaseHeld();

        GGraphicBundle* bundle = onlyBundle();
        ASSERT_NE(bundle, nullptr);
        ASSERT_NE(dynamic_cast<GRectangleGraphic*>(graphic(0)), nullptr);
        auto* brush = dynamic_cast<GBrush*>(bundle->brush());
        ASSERT_NE(brush, nullptr);
        ASSERT_NE(dynamic_cast<GColorPaint*>(brush->paint()), nullptr);
        EXPECT_NE(dynamic_cast<GNoPen*>(bundle->pen()), nullptr);
        EXPECT_NE(dynamic_cast<GClipToPage*>(bundle->clip()), nullptr);
        EXPECT_EQ(bundle->joint(), nullptr);
        EXPECT_EQ(bundle->cap(), nullptr);
        auto* rule = dynamic_cast<GFillMode*>(bundle->fillMode());
        EXPECT_EQ(rule ? rule->fillRule() : -1, c.rule);
        auto* rop = dynamic_cast<GRasterOperation*>(bundle->rasterOperation());
        EXPECT_EQ(rop ? LONG{rop->rop()} : -1, c.rop);
    }
}

TEST_F(RenderDeviceNTDrawing, AStrokeCarriesItsPenJointAndCap) {
    EngineBrush black(EngCreateSolidBrush(0));
    FLOAT_LONG style[2];
    style[0].l = 3;
    style[1].l = 1;
    LINEATTRS line{};
    line.fl = LA_STYLED | LA_STARTGAP;
    line.iJoin = JOIN_BEVEL;
    line.iEndCap = ENDCAP_SQUARE;
    line.elWidth.l = 1;
    line.cstyle = 2;
    line.pstyle = style;
    const EnginePath path = polyline({fx(0, 0), fx(100, 0), fx(100, 50)}, false);
    GPathNT wrapper(path.get(), false);
    ASSERT_EQ(device().strokePath(&wrapper, nullptr, nullptr, black.get(), nullptr, &line, 0x0D0D), TRUE);
    GGraphicBundle* bundle = onlyBundle();
    ASSERT_NE(bundle, nullptr);
    auto* pen = dynamic_cast<GDashedPen*>(bundle->pen());
    ASSERT_NE(pen, nullptr);
    const SHORT unit = static_cast<SHORT>((device().drawingContext(nullptr).xResolution +
                                           device().drawingContext(nullptr).yResolution) / 2 / 25);
    EXPECT_GT(unit, 0);
    EXPECT_EQ(std::vector<SHORT>(pen->dashes(), pen->dashes() + pen->dashCount()),
              (std::vector<SHORT>{static_cast<SHORT>(unit), static_cast<SHORT>(3 * unit)}));
    EXPECT_EQ(pen->dashOffset(), unit);
    EXPECT_NE(dynamic_cast<GNoBrush*>(bundle->brush()), nullptr);
    EXPECT_EQ(dynamic_cast<GJoint*>(bundle->joint())->joint(), 2);
    EXPECT_EQ(dynamic_cast<GCap*>(bundle->cap())->cap(), 1);
}

TEST_F(RenderDeviceNTDrawing, InsideAPathBracketGraphicsAreCollectedWithoutBundles) {
    EngineBrush red(EngCreateSolidBrush(0x00FF0000));
    const EnginePath square = polyline({fx(10, 10), fx(40, 10), fx(40, 40), fx(10, 40)}, true);
    GPathNT path(square.get(), false);
    device().beginPath();
    EXPECT_EQ(device().currentStateValue(0), 1);
    EXPECT_EQ(device().fillPath(&path, nullptr, red.get(), nullptr, 0x0D0D, FP_WINDINGMODE), TRUE);
    EXPECT_EQ(device().paint(regionClip(kStairs).get(), red.get(), nullptr, 0x0D0D), TRUE);
    EXPECT_TRUE(fCatcher->fGraphics.empty()) << "nothing is sent";
    GPathGraphic* group = device().openPathGroup();
    ASSERT_NE(group, nullptr);
    const std::vector<GGraphic*> collected = partsOf(*group);
    ASSERT_EQ(collected.size(), 2u);
    for (GGraphic* graphic : collected)
        EXPECT_EQ(graphic->peekAttributes(), nullptr);
    device().endPath(0);
    EXPECT_EQ(device().currentStateValue(0), 0);
    const SHORT two = 2, one = 1;
    EXPECT_EQ(device().isStateTwo(&two), 1);
    EXPECT_EQ(device().isStateTwo(&one), 0);
    EXPECT_EQ(device().isStateTwo(nullptr), 0);
}

// A triangle: a solid rectangle would be held back by the chain's reducing
// filter, and reach the writer only with the next drawing.
TEST_F(RenderDeviceNTDrawing, ARefusedGraphicFailsTheDevice) {
    EngineBrush red(EngCreateSolidBrush(0x00FF0000));
    const EnginePath triangle = polyline({fx(10, 10), fx(40, 10), fx(10, 40)}, true);
    GPathNT path(triangle.get(), false);
    fCatcher->fRefusal = 7;
    SetLastError(0);
    EXPECT_EQ(device().fillPath(&path, nullptr, red.get(), nullptr, 0x0D0D, 0), static_cast<BOOL>(0xFFFFFFFF));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(device().callOrderState(), GRenderDeviceNT::kFailed);
    fCatcher->fGraphics.clear();
    EXPECT_EQ(device().fillPath(&path, nullptr, red.get(), nullptr, 0x0D0D, 0), TRUE) << "refused by the call order";
    EXPECT_TRUE(fCatcher->fGraphics.empty());
}

TEST_F(RenderDeviceNTDrawing, OutsideAPageNothingIsDrawn) {
    ASSERT_TRUE(device().sendPage());
    EngineBrush red(EngCreateSolidBrush(0x00FF0000));
    const EnginePath square = polyline({fx(10, 10), fx(40, 10), fx(40, 40), fx(10, 40)}, true);
    GPathNT path(square.get(), false);
    EXPECT_EQ(device().fillPath(&path, nullptr, red.get(), nullptr, 0x0D0D, 0), TRUE);
    EXPECT_TRUE(fCatcher->fGraphics.empty());
    ASSERT_TRUE(device().startPage(surface()));
}

TEST_F(RenderDeviceNTDrawing, AHatchBrushIsRealisedOnceThroughTheDriver) {
    EngineBrush hatch(EngCreateHatchBrush(BrushRealizer{DrvRealizeBrush, surface()}, HS_CROSS, 0, 0x00FFFFFF));
    const EnginePath square = polyline({fx(10, 10), fx(40, 10), fx(40, 40), fx(10, 40)}, true);
    for (int twice = 0; twice < 2; ++twice) {
        GPathNT path(square.get(), false);
        ASSERT_EQ(device().fillPath(&path, nullptr, hatch.get(), nullptr, 0x0D0D, 0), TRUE);
    }
    EXPECT_EQ(EngBrushRealizations(hatch.get()), 1u);
    ASSERT_EQ(fCatcher->fGraphics.size(), 2u);
    auto* brush = dynamic_cast<GBrush*>(static_cast<GGraphicBundle*>(graphic(1)->peekAttributes())->brush());
    auto* paint = dynamic_cast<GRasterPaint*>(brush->paint());
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->bitmap()->bits()[0], 0xF7) << "the cross";
    EXPECT_EQ(paint->bitmap()->bits()[4], 0x00);
}

// ---- through the DDI functions, with a complex clip the writer cannot take ----

TEST_F(RenderDeviceNTDrawing, ALineUnderAComplexClipKeepsItsRunsInside) {
    EngineBrush black(EngCreateSolidBrush(0));
    LINEATTRS line{};
    line.elWidth.l = 1;
    const EngineClip stairs = regionClip(kStairs);
    const EnginePath across = polyline({fx(0, 25), fx(60, 25)}, false);
    ASSERT_EQ(DrvStrokePath(surface(), across.get(), stairs.get(), nullptr, black.get(), nullptr, &line, 0x0D0D), TRUE);
    ASSERT_EQ(fCatcher->fGraphics.size(), 1u);
    auto* path = dynamic_cast<GPathGraphic*>(graphic(0));
    ASSERT_NE(path, nullptr);
    const std::vector<GGraphic*> figures = partsOf(*path);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figurePoints(figures[0]), (std::vector<GPoint>{{15, 25}, {39, 25}}));
    EXPECT_NE(dynamic_cast<GClipToPage*>(static_cast<GGraphicBundle*>(path->peekAttributes())->clip()), nullptr);

    const EnginePath outside = polyline({fx(100, 0), fx(100, 100)}, false);
    EXPECT_EQ(DrvStrokePath(surface(), outside.get(), stairs.get(), nullptr, black.get(), nullptr, &line, 0x0D0D),
              TRUE)
        << "no run inside: nothing to print";
    EXPECT_EQ(fCatcher->fGraphics.size(), 1u);
}

TEST_F(RenderDeviceNTDrawing, ARectangleEitherWayRoundFillsTheRegionUnderARectangleClip) {
    EngineBrush red(EngCreateSolidBrush(0x00FF0000));
    const EngineClip stairs = regionClip(kStairs);
    const EnginePath clockwise = polyline({fx(12, 12), fx(45, 12), fx(45, 35), fx(12, 35)}, true);
    const EnginePath counter = polyline({fx(45, 35), fx(45, 12), fx(12, 12), fx(12, 35)}, true);
    for (PATHOBJ* path : {clockwise.get(), counter.get()}) {
        fCatcher->fGraphics.clear();
        ASSERT_EQ(DrvFillPath(surface(), path, stairs.get(), red.get(), nullptr, 0x0D0D, FP_WINDINGMODE), TRUE);
        ASSERT_EQ(fCatcher->fGraphics.size(), 1u);
        auto* region = dynamic_cast<GPathGraphic*>(graphic(0));
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(partsOf(*region).size(), 3u) << "the region's three rectangles";
        auto* clip = dynamic_cast<GClipToRectangle*>(static_cast<GGraphicBundle*>(region->peekAttributes())->clip());
        ASSERT_NE(clip, nullptr);
        GRect r;
        EXPECT_EQ(clip->rectangleAt(0, r), (GRect{12, 12, 45, 35}));
    }
}

/// The rectangles of the clips the graphics carry, in order.
std::vector<GRect> clipRectanglesOf(const std::vector<GGraphic*>& graphics) {
    std::vector<GRect> rectangles;
    for (GGraphic* drawn : graphics) {
        auto* clip = dynamic_cast<GClipToRectangle*>(static_cast<GGraphicBundle*>(drawn->peekAttributes())->clip());
        GRect r;
        if (clip && clip->rectangleCount() == 1)
            rectangles.push_back(clip->rectangleAt(0, r));
    }
    return rectangles;
}

// Any other shape goes once for each of the region's rectangles it reaches,
// cut to that rectangle; one the region hides altogether has nothing to
// print and has succeeded.
TEST_F(RenderDeviceNTDrawing, AnyOtherShapeFillsEachRectangleOfTheRegionItReaches) {
    EngineBrush red(EngCreateSolidBrush(0x00FF0000));
    const EngineClip stairs = regionClip(kStairs);
    const EnginePath triangle = polyline({fx(12, 12), fx(45, 12), fx(12, 35)}, true);
    const std::vector<GRect> everyStair{{10, 10, 30, 20}, {15, 20, 40, 30}, {20, 30, 50, 40}};
    fCatcher->fGraphics.clear();
    EXPECT_EQ(DrvFillPath(surface(), triangle.get(), stairs.get(), red.get(), nullptr, 0x0D0D, FP_WINDINGMODE), TRUE);
    std::vector<GGraphic*> drawn;
    for (size_t i = 0; i < fCatcher->fGraphics.size(); ++i)
        drawn.push_back(graphic(i));
    EXPECT_EQ(clipRectanglesOf(drawn), everyStair);

    fCatcher->fGraphics.clear();
    const EnginePath square = polyline({fx(12, 12), fx(45, 12), fx(45, 35), fx(12, 35)}, true);
    EXPECT_EQ(DrvStrokeAndFillPath(surface(), square.get(), stairs.get(), nullptr, red.get(), nullptr, red.get(),
                                   nullptr, 0x0D0D, 0),
              TRUE);
    drawn.clear();
    for (size_t i = 0; i < fCatcher->fGraphics.size(); ++i)
        drawn.push_back(graphic(i));
    EXPECT_EQ(clipRectanglesOf(drawn), everyStair);

    fCatcher->fGraphics.clear();
    const EnginePath aside = polyline({fx(60, 60), fx(90, 60), fx(60, 90)}, true);
    EXPECT_EQ(DrvFillPath(surface(), aside.get(), stairs.get(), red.get(), nullptr, 0x0D0D, FP_WINDINGMODE), TRUE);
    EXPECT_TRUE(fCatcher->fGraphics.empty());
}

// A wide or curved stroke goes as other shapes do; one the region hides
// altogether has succeeded with nothing drawn.
TEST_F(RenderDeviceNTDrawing, AWideOrCurvedStrokeGoesOnceForEachRectangleOfTheRegionItReaches) {
    EngineBrush black(EngCreateSolidBrush(0));
    const EngineClip stairs = regionClip(kStairs);
    EnginePath curve(EngCreatePath());
    POINTFIX controls[] = {fx(20, 12), fx(30, 22), fx(40, 35)};
    PATHOBJ_bMoveTo(curve.get(), fx(12, 12));
    PATHOBJ_bPolyBezierTo(curve.get(), controls, 3);
    const EnginePath across = polyline({fx(0, 25), fx(60, 25)}, false);
    const EnginePath outside = polyline({fx(100, 0), fx(100, 100)}, false);
    LINEATTRS thin{};
    thin.elWidth.l = 1;
    LINEATTRS wide{};
    wide.fl = LA_GEOMETRIC;
    wide.elWidth.e = 2.0f;
    const struct {
        PATHOBJ* path;
        LINEATTRS* line;
        std::vector<GRect> pieces;
    } strokes[] = {
        {curve.get(), &thin, {{10, 10, 30, 20}, {15, 20, 40, 30}, {20, 30, 50, 40}}},
        {across.get(), &wide, {{15, 20, 40, 30}}},
        {outside.get(), &wide, {}},
    };
    for (const auto& stroke : strokes) {
        fCatcher->fGraphics.clear();
        EXPECT_EQ(DrvStrokePath(surface(), stroke.path, stairs.get(), nullptr, black.get(), nullptr, stroke.line,
                                0x0D0D),
                  TRUE);
        std::vector<GGraphic*> drawn;
        for (size_t i = 0; i < fCatcher->fGraphics.size(); ++i)
            drawn.push_back(graphic(i));
        EXPECT_EQ(drawn.size(), stroke.pieces.size());
        EXPECT_EQ(clipRectanglesOf(drawn), stroke.pieces);
    }
}

TEST_F(RenderDeviceNTDrawing, APatternBlitUnderAStaircaseFillsItsOutline) {
    EngineBrush red(EngCreateSolidBrush(0x00FF0000));
    const EngineClip stairs = regionClip(kStairs);
    RECTL target{0, 0, 100, 100};
    ASSERT_EQ(DrvBitBlt(surface(), nullptr, nullptr, stairs.get(), nullptr, &target, nullptr, nullptr, red.get(),
                        nullptr, 0xF0F0),
              TRUE);
    ASSERT_EQ(fCatcher->fGraphics.size(), 1u);
    auto* outline = dynamic_cast<GPathGraphic*>(graphic(0));
    ASSERT_NE(outline, nullptr);
    const std::vector<GGraphic*> figures = partsOf(*outline);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figurePoints(figures[0]), (std::vector<GPoint>{{20, 40}, {20, 30}, {15, 30}, {15, 20}, {10, 20},
                                                             {10, 10}, {30, 10}, {30, 20}, {40, 20}, {40, 30},
                                                             {50, 30}, {50, 40}}));
    auto* bundle = static_cast<GGraphicBundle*>(outline->peekAttributes());
    EXPECT_EQ(dynamic_cast<GFillMode*>(bundle->fillMode())->fillRule(), 1);
    EXPECT_EQ(dynamic_cast<GRasterOperation*>(bundle->rasterOperation())->rop(), 0xF0F0);

    fCatcher->fGraphics.clear();
    const EngineClip sideBySide = regionClip({{0, 0, 10, 10}, {20, 0, 30, 10}});
    EXPECT_EQ(DrvBitBlt(surface(), nullptr, nullptr, sideBySide.get(), nullptr, &target, nullptr, nullptr, red.get(),
                        nullptr, 0xF0F0),
              TRUE)
        << "no outline: the blit itself";
    EXPECT_EQ(DrvBitBlt(surface(), nullptr, nullptr, stairs.get(), nullptr, &target, nullptr, nullptr, red.get(),
                        nullptr, 0xCCCC),
              TRUE)
        << "a source copy is no fill";
    // Both reach the device's blit, which fills the target rectangle.
    ASSERT_EQ(fCatcher->fGraphics.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto* rectangle = dynamic_cast<GRectangleGraphic*>(graphic(i));
        ASSERT_NE(rectangle, nullptr);
        EXPECT_EQ(rectangle->boundingBox(), (GRect{0, 0, 100, 100}));
    }
}

TEST_F(RenderDeviceNTDrawing, PaintFillsTheRegionsOutlineUnderThePageClip) {
    EngineBrush red(EngCreateSolidBrush(0x00FF0000));
    const EngineClip stairs = regionClip(kStairs);
    ASSERT_EQ(DrvPaint(surface(), stairs.get(), red.get(), nullptr, 0x0D0D), TRUE);
    ASSERT_EQ(fCatcher->fGraphics.size(), 1u);
    auto* region = dynamic_cast<GPathGraphic*>(graphic(0));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(partsOf(*region).size(), 3u);
    EXPECT_NE(dynamic_cast<GClipToPage*>(static_cast<GGraphicBundle*>(region->peekAttributes())->clip()), nullptr);
    EngineClip empty(EngCreateClip());
    EXPECT_EQ(DrvPaint(surface(), empty.get(), red.get(), nullptr, 0x0D0D), TRUE) << "no outline, nothing drawn";
    EXPECT_EQ(fCatcher->fGraphics.size(), 1u);
}

/// One drawing call's inputs: a stroke (with a line) or a fill.
struct DrawingInputs {
    bool stroke;
    ULONG colour;
    LONG width;   // cosmetic
    ULONG cap;
    ULONG join;
    int clip;     // 0: none, 1 and 2: one rectangle each
    MIX mix;
};

// A call shares each part made from the same inputs as a part of its kind
// made before (the last call's, or one a few calls back: a fill between two
// strokes, a line of a width drawn earlier); every bundle's parts still
// equal what the makers make from that call's inputs. A new part comes
// marked modified; a shared one keeps the flag the writer left it, unless
// the stage that takes the bundle marks it again because it is not the part
// of its kind the call before handed on (graphics/state.h).
TEST_F(RenderDeviceNTDrawing, ACallFromAnEarlierCallsInputsSharesItsPartsAsTheWriterLeftThem) {
    const DrawingInputs calls[] = {
        {true, 0, 3, ENDCAP_ROUND, JOIN_ROUND, 0, 0x0D0D},      {true, 0, 3, ENDCAP_ROUND, JOIN_ROUND, 0, 0x0D0D},
        {true, 0, 5, ENDCAP_ROUND, JOIN_ROUND, 0, 0x0D0D},      {true, 0xFF, 5, ENDCAP_ROUND, JOIN_ROUND, 1, 0x0D0D},
        {true, 0xFF, 5, ENDCAP_SQUARE, JOIN_BEVEL, 1, 0x0706},  {true, 0xFF, 5, ENDCAP_SQUARE, JOIN_BEVEL, 2, 0x0706},
        {false, 0x808080, 0, 0, 0, 2, 0x0D0D},                   {false, 0x808080, 0, 0, 0, 2, 0x0D0D},
        {false, 0x404040, 0, 0, 0, 0, 0x0D0D},                   {true, 0x404040, 5, ENDCAP_SQUARE, JOIN_BEVEL, 0, 0x0D0D},
        {true, 0, 3, ENDCAP_ROUND, JOIN_ROUND, 0, 0x0D0D},      {false, 0x808080, 0, 0, 0, 2, 0x0D0D},
        {true, 0, 5, ENDCAP_ROUND, JOIN_ROUND, 1, 0x0706},      {true, 0, 3, ENDCAP_ROUND, JOIN_ROUND, 0, 0x0D0D},
    };
    const std::vector<RECTL> rectangles[] = {{}, {{0, 0, 300, 200}}, {{10, 10, 500, 400}}};
    const EnginePath shape = polyline({fx(10, 10), fx(40, 10), fx(40, 40)}, true);
    const GDrawingContext context = device().drawingContext(nullptr);
    using Getter = GAttribute* (GGraphicBundle::*)() const;
    const Getter parts[] = {&GGraphicBundle::clip,  &GGraphicBundle::brush, &GGraphicBundle::pen,
                            &GGraphicBundle::joint, &GGraphicBundle::cap,   &GGraphicBundle::rasterOperation};
    // Each kind's parts by the inputs they come from, held so that no new
    // part can take an old one's address.
    using Inputs = std::tuple<bool, ULONG, LONG>;
    std::map<Inputs, GCountedRef> made[std::size(parts)];
    const GAttribute* before[std::size(parts)] = {};  // the call before's parts
    for (const DrawingInputs& call : calls) {
        SCOPED_TRACE(&call - calls);
        fCatcher->fGraphics.clear();
        EngineBrush brush(EngCreateSolidBrush(call.colour));
        const EngineClip clip = call.clip ? regionClip(rectangles[call.clip]) : nullptr;
        LINEATTRS line{};
        line.iEndCap = call.cap;
        line.iJoin = call.join;
        line.elWidth.l = call.width;
        GPathNT path(shape.get(), false);
        if (call.stroke)
            ASSERT_EQ(device().strokePath(&path, clip.get(), nullptr, brush.get(), nullptr, &line, call.mix), TRUE);
        else
            ASSERT_EQ(device().fillPath(&path, clip.get(), brush.get(), nullptr, call.mix, 0), TRUE);
        GGraphicBundle* bundle = onlyBundle();
        ASSERT_NE(bundle, nullptr);

        const GCountedRef expected[] = {
            GCountedRef(makeClip(context, clip.get())),
            GCountedRef(makeFillBrush(context, call.stroke ? nullptr : brush.get(), nullptr, call.mix)),
            GCountedRef(makePen(context, call.stroke ? brush.get() : nullptr, nullptr, call.mix,
                                call.stroke ? &line : nullptr, nullptr)),
            GCountedRef(call.stroke ? makeJoint(&line) : nullptr),
            GCountedRef(call.stroke ? makeCap(&line) : nullptr),
            GCountedRef(GRenderDeviceNT::ropAttribute(call.mix).release()),
        };
        // A fill has no pen, joint or cap of a line, nor a stroke a brush.
        const Inputs inputs[] = {
            {false, static_cast<ULONG>(call.clip), 0},
            {call.stroke, call.stroke ? 0 : call.colour, 0},
            {call.stroke, call.stroke ? call.colour : 0, call.stroke ? call.width : 0},
            {true, call.join, 0},
            {true, call.cap, 0},
            {false, call.mix, 0},
        };
        for (size_t i = 0; i < std::size(parts); ++i) {
            SCOPED_TRACE(i);
            GAttribute* part = (bundle->*parts[i])();
            ASSERT_EQ(part == nullptr, expected[i].get() == nullptr);
            const GAttribute* previous = std::exchange(before[i], part);
            if (!part)
                continue;
            expected[i]->setObjectId(part->objectId());
            EXPECT_TRUE(part->equalContents(expected[i].get()));
            const auto [earlier, isNew] = made[i].try_emplace(inputs[i], part);
            if (isNew) {
                for (const auto& [from, other] : made[i])
                    EXPECT_TRUE(from == inputs[i] || other.get() != part) << "a part of other inputs";
            } else {
                EXPECT_EQ(part, earlier->second.get()) << "the part made before from these inputs";
            }
            EXPECT_EQ(part->modified(), part != previous ? 1 : 0);
            part->setModified(0);  // as the writer leaves what it took
        }
    }
}

// A run of calls with the same parts carries one bundle, kept by the device
// from the run's second call on, and the writer gets the pen once for the
// run; a pen change in between reaches the writer, and so does the old pen
// when it comes back, in the bundle kept for it before.
TEST_F(RenderDeviceNTDrawing, ARunOfEqualCallsSharesOneBundleAndEveryPenChangeReachesTheWriter) {
    const EnginePath shape = polyline({fx(10, 10), fx(40, 10), fx(40, 40)}, false);
    EngineBrush black(EngCreateSolidBrush(0));
    fCatcher->fTakePens = true;
    const LONG widths[] = {3, 3, 3, 3, 7, 3, 3, 3};
    std::vector<GCountedRef> bundles;
    for (const LONG width : widths) {
        LINEATTRS line{};
        line.elWidth.l = width;
        GPathNT path(shape.get(), false);
        ASSERT_EQ(device().strokePath(&path, nullptr, nullptr, black.get(), nullptr, &line, 0x0D0D), TRUE);
        bundles.emplace_back(static_cast<GGraphic*>(fCatcher->fGraphics.back().get())->peekAttributes());
        EXPECT_EQ(static_cast<GPen*>(static_cast<GGraphicBundle*>(bundles.back().get())->pen())->width(), width);
    }
    EXPECT_NE(bundles[1].get(), bundles[0].get());
    EXPECT_EQ(bundles[2].get(), bundles[1].get()) << "kept from the run's second call";
    EXPECT_EQ(bundles[3].get(), bundles[1].get());
    EXPECT_NE(bundles[4].get(), bundles[3].get());
    EXPECT_EQ(bundles[5].get(), bundles[1].get()) << "a bundle kept is taken up again";
    EXPECT_EQ(bundles[6].get(), bundles[1].get());
    EXPECT_EQ(bundles[7].get(), bundles[1].get());
    EXPECT_EQ(fCatcher->fPenWidths, (std::vector<SHORT>{3, 7, 3}));
}

// Figures that come back to parts drawn a few calls before (lines of a few
// widths in turn) take up the bundle kept for those parts; parts asked for
// once, then again only after the device has remembered as many other lists
// as it keeps, get a bundle of their own.
TEST_F(RenderDeviceNTDrawing, LinesOfAFewWidthsInTurnTakeUpTheBundlesKeptForThem) {
    const EnginePath shape = polyline({fx(10, 10), fx(40, 10), fx(40, 40)}, false);
    EngineBrush black(EngCreateSolidBrush(0));
    auto stroke = [&](LONG width) {
        LINEATTRS line{};
        line.elWidth.l = width;
        GPathNT path(shape.get(), false);
        EXPECT_EQ(device().strokePath(&path, nullptr, nullptr, black.get(), nullptr, &line, 0x0D0D), TRUE);
        return GCountedRef(static_cast<GGraphic*>(fCatcher->fGraphics.back().get())->peekAttributes());
    };
    stroke(1);
    stroke(2);
    const GCountedRef one = stroke(1);
    const GCountedRef two = stroke(2);
    EXPECT_NE(one.get(), two.get());
    EXPECT_EQ(stroke(1).get(), one.get());
    EXPECT_EQ(stroke(2).get(), two.get());

    for (LONG width = 100; width < 100 + static_cast<LONG>(GLastDrawingBundle::kKept); ++width)
        stroke(width);
    const GCountedRef again = stroke(1);
    EXPECT_NE(again.get(), one.get()) << "forgotten after as many other lists as are kept";
    EXPECT_EQ(static_cast<GPen*>(static_cast<GGraphicBundle*>(again.get())->pen())->width(), 1);
}

}  // namespace
