// The vector page of bench/support/vector_page.h drawn through the DDI as
// an application's page reaches the driver: the engine's paths, clip and
// brushes, the device's conversion into graphics with their bundles, the
// printer stage and the PCL 5e writer, into a spooler job whose bytes the
// spooler drops, as the direct writer's are. Beside it, in the same run, the same page handed straight to a
// writer whose bytes are dropped: the DDI page should cost at most three
// times the direct one.
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_vector_page.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "bench/support/printing_device.h"
#include "bench/support/vector_page.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/clip_objects.h"
#include "platform/gdi/surfaces.h"
#include "platform/spooler/print_jobs.h"
#include "winnt/ddi/ddi_functions.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

POINTFIX fix(const VectorPagePoint& point) {
    return POINTFIX{point.x * 16, point.y * 16};
}

ULONG greyWord(BYTE level) {
    return ULONG{level} << 16 | ULONG{level} << 8 | level;
}

/// The page as the engine's objects, made once and drawn on every page.
struct EnginePage {
    std::vector<PATHOBJ*> segments;
    std::vector<PATHOBJ*> polygons;
    std::vector<BRUSHOBJ*> pens;
    std::vector<BRUSHOBJ*> fills;
    CLIPOBJ* clip = EngCreateClip();
    LINEATTRS line{};

    EnginePage() {
        line.fl = LA_GEOMETRIC;
        line.elWidth.e = VectorPage::kPenWidth;
        for (int i = 0; i < VectorPage::kSegments; ++i) {
            const std::vector<VectorPagePoint> points = VectorPage::segment(i);
            POINTFIX end = fix(points[1]);
            segments.push_back(EngCreatePath());
            PATHOBJ_bMoveTo(segments.back(), fix(points[0]));
            PATHOBJ_bPolyLineTo(segments.back(), &end, 1);
            pens.push_back(EngCreateSolidBrush(greyWord(VectorPage::segmentGrey(i))));
        }
        for (int i = 0; i < VectorPage::kPolygons; ++i) {
            std::vector<POINTFIX> points;
            for (const VectorPagePoint& point : VectorPage::polygon(i))
                points.push_back(fix(point));
            polygons.push_back(EngCreatePath());
            PATHOBJ_bMoveTo(polygons.back(), points[0]);
            PATHOBJ_bPolyLineTo(polygons.back(), points.data() + 1, static_cast<ULONG>(points.size() - 1));
            PATHOBJ_bCloseFigure(polygons.back());
            fills.push_back(EngCreateSolidBrush(greyWord(VectorPage::polygonGrey(i))));
        }
    }
    ~EnginePage() {
        for (PATHOBJ* path : segments)
            EngDeletePath(path);
        for (PATHOBJ* path : polygons)
            EngDeletePath(path);
        for (BRUSHOBJ* brush : pens)
            EngDeleteBrush(brush);
        for (BRUSHOBJ* brush : fills)
            EngDeleteBrush(brush);
        EngDeleteClip(clip);
    }
    EnginePage(const EnginePage&) = delete;
    EnginePage& operator=(const EnginePage&) = delete;

    /// Answers how many calls the driver did not draw.
    int draw(SURFOBJ* surface) {
        int refused = 0;
        for (size_t i = 0; i < segments.size(); ++i)
            refused += DrvStrokePath(surface, segments[i], clip, nullptr, pens[i], nullptr, &line, 0x0D0D) != TRUE;
        for (size_t i = 0; i < polygons.size(); ++i)
            refused += DrvFillPath(surface, polygons[i], clip, fills[i], nullptr, 0x0D0D, FP_ALTERNATEMODE) != TRUE;
        return refused;
    }
};

void DdiVectorPage(benchmark::State& state) {
    limitWritePrinter({false, 0xFFFFFFFF, true});
    PrintingDevice device(u"vectors");
    if (!device.ready()) {
        state.SkipWithError("the printer could not be set up");
        return;
    }
    EnginePage page;
    auto onePage = [&] {
        const bool drawn = DrvStartPage(device.surface()) && page.draw(device.surface()) == 0;
        return DrvSendPage(device.surface()) && drawn;
    };
    if (!onePage()) {  // warm
        state.SkipWithError("the driver did not draw the page");
        return;
    }
    for (auto _ : state)
        onePage();
    limitWritePrinter({});
}
BENCHMARK(DdiVectorPage)->Unit(benchmark::kMillisecond);

void DirectVectorPage(benchmark::State& state) {
    registerPcl5eWriterClasses();
    GPcl5e writer("PCL", nullptr, pcl5e_vector_page::configuration(), 101, 0, 6, 2);
    DiscardingChannel channel;
    channel.open(u"job");
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    start.setOutputChannel(&channel);
    processAndDrop(writer, start);
    pcl5e_vector_page::Page page;
    GPageStart pageStart(0);
    GPageEnd pageEnd(0);
    auto onePage = [&] {
        processAndDrop(writer, pageStart);
        page.draw(writer);
        processAndDrop(writer, pageEnd);
    };
    onePage();  // warm
    for (auto _ : state)
        onePage();
}
BENCHMARK(DirectVectorPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
