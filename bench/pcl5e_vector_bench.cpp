// How fast the PCL 5e writer turns a page of vector drawing into GL/2: 4,000
// stroked segments in 8 greys and 800 filled polygons of 3 to 8 sides, each
// in its own grey, sent to a channel that drops the bytes. Each run reports
// the heap allocations per page once the writer is warm (expected 0).
#include "bench/support/allocation_counter.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "graphics/brush.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/pen.h"
#include "graphics/rgb_color.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"
#include "raster/dither_matrix.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

GColorPaint* grey(BYTE level) {
    return new GColorPaint(new GRGBColor(level, level, level, 255));
}

GConfiguration* configuration() {
    auto* configuration = new GConfiguration(198);
    auto* holder = new GConfiguration(112);
    holder->add(new GCapabilities(136, 16));
    configuration->add(holder);
    std::vector<BYTE> thresholds(256);
    for (size_t i = 0; i < thresholds.size(); ++i)
        thresholds[i] = static_cast<BYTE>(i * 37 % 256);
    auto* matrices = new GConfiguration(330);
    matrices->add(new GDitherMatrix(16, 16, thresholds.data(), 600, 600, 1, 0, 0, 0));
    configuration->add(matrices);
    return configuration;
}

/// The drawing of one page, made once.
struct Page {
    std::vector<std::unique_ptr<GPen>> pens;
    std::vector<std::unique_ptr<GBrush>> brushes;
    std::vector<std::unique_ptr<GPolyLineGraphic>> segments;
    std::vector<std::unique_ptr<GPolygonGraphic>> polygons;
    GNoPen noPen;
    GNoBrush noBrush;

    Page() {
        for (int i = 0; i < 8; ++i)
            pens.emplace_back(new GPen(3, grey(static_cast<BYTE>(i * 32)), 0));
        for (int i = 0; i < 4000; ++i) {
            GPoint points[2] = {{static_cast<SHORT>(i % 4800), static_cast<SHORT>(i / 4 % 6000)},
                                {static_cast<SHORT>(i % 4800 + 150), static_cast<SHORT>(i / 4 % 6000 + 90)}};
            segments.emplace_back(new GPolyLineGraphic(GArrayHolder<GPoint>(points, 2, 1), nullptr, 0));
        }
        for (int i = 0; i < 800; ++i) {
            brushes.emplace_back(new GBrush(grey(static_cast<BYTE>(i * 7 % 251 + 2)), 0));
            const int sides = 3 + i % 6;
            std::vector<GPoint> points;
            for (int s = 0; s < sides; ++s)
                points.push_back({static_cast<SHORT>(i * 5 % 4500 + s * 40), static_cast<SHORT>(i * 7 % 6000 + s * s * 9)});
            polygons.emplace_back(
                new GPolygonGraphic(GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(sides), 1), nullptr, 0));
        }
    }

    void draw(GPcl5e& writer) {
        writer.handleNoBrush(&noBrush);
        for (size_t i = 0; i < segments.size(); ++i) {
            if (i % 500 == 0)
                writer.handlePen(pens[i / 500 % 8].get());
            writer.handlePolyLineGraphic(segments[i].get());
        }
        writer.handleNoPen(&noPen);
        for (size_t i = 0; i < polygons.size(); ++i) {
            writer.handleBrush(brushes[i].get());
            writer.handlePolygonGraphic(polygons[i].get());
        }
    }
};

void VectorPage(benchmark::State& state) {
    registerPcl5eWriterClasses();
    GPcl5e writer("PCL", nullptr, configuration(), 101, 0, 6, 2);
    DiscardingChannel channel;
    channel.open(u"job");
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    start.setOutputChannel(&channel);
    processAndDrop(writer, start);
    Page page;
    GPageStart pageStart(0);
    GPageEnd pageEnd(0);
    auto onePage = [&] {
        processAndDrop(writer, pageStart);
        page.draw(writer);
        processAndDrop(writer, pageEnd);
    };
    onePage();  // warm: patterns defined, buffers grown
    onePage();
    const std::int64_t before = allocationCount();
    std::int64_t pages = 0;
    for (auto _ : state) {
        onePage();
        ++pages;
    }
    state.counters["allocations/page"] =
        benchmark::Counter(static_cast<double>(allocationCount() - before) / static_cast<double>(pages));
    state.counters["bytes/page"] = benchmark::Counter(static_cast<double>(channel.fBytes) / static_cast<double>(pages + 2));
}
BENCHMARK(VectorPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
