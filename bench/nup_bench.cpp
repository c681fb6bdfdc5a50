// What printing four pages to a sheet costs: a document of 100 vector pages
// (200 filled rectangles and 50 polylines each, every drawing with its own
// bundle as the render device sends it) through the printer stage and the
// PCL 5e writer into a channel that drops the bytes, once without filters
// and once through the model's filter chain laying the pages out four to a
// sheet, through that chain one page a sheet (what the other filters
// cost while their settings are off), and as a booklet (every page spooled
// to disk, read back in folding order and laid out two to a side). The
// four-up run should take at most 1.3 times as long as the run without
// filters, the booklet at most 3 times.
#include "bench/support/bench_services.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_vector_page.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "filters/filters_classes.h"
#include "framework/core/page_arena.h"
#include "framework/settings/setting_ids.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/pen.h"
#include "model/printer_model.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/printer.h"
#include "pipeline/render_device.h"
#include "tests/filters/filter_test_support.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace filtertest;

constexpr int kPages = 100;
constexpr int kRectangles = 200;
constexpr int kPolylines = 50;

GGraphicBundle* drawingBundle(int i) {
    auto* bundle = new GGraphicBundle;
    bundle->setClip(new GClipToPage);
    bundle->setPen(new GPen(3, pcl5e_vector_page::grey(static_cast<BYTE>(i * 7 % 200)), 0));
    bundle->setBrush(i % 2
                         ? static_cast<GAttribute*>(new GBrush(pcl5e_vector_page::grey(static_cast<BYTE>(i % 255)), 0))
                         : new GNoBrush);
    return bundle;
}

/// Sends `command` into the printer stage and lets go of both.
void send(GPrinter& printer, GCommand* command) {
    const GCountedRef entered(command);
    const GCountedRef answer(printer.process(command));
}

/// Draws as the DDI does: the graphic `make` answers, what the stages make
/// of it and the answer come from the device's page arena.
template <class Make>
void draw(GPrinter& printer, GRenderDevice& device, Make make) {
    const GPageArena::Scope arena(device.pageArena());
    send(printer, make());
}


void playDocument(GPrinter& printer, GRenderDevice& device, DiscardingChannel& channel, SHORT pagesPerSheet,
                  bool booklet) {
    GState* state = documentState(mediaOf(kLetter, 0, 100), {{setting::booklet, booklet ? SHORT{1} : SHORT{0}}});
    state->add(nupGroup(pagesPerSheet));
    printer.reset();
    auto* start = new GDocumentStart(u"job", u"LPT1:", &device, state, 0);
    start->setOutputChannel(&channel);
    send(printer, start);
    for (int page = 0; page < kPages; ++page) {
        send(printer, pageStart(mediaOf(kLetter, 0, 100)));
        for (int i = 0; i < kRectangles; ++i) {
            const auto x = static_cast<SHORT>(100 + i % 20 * 230);
            const auto y = static_cast<SHORT>(100 + i / 20 * 600);
            draw(printer, device, [&] {
                return new GRectangleGraphic(GRect{x, y, static_cast<SHORT>(x + 200), static_cast<SHORT>(y + 500)},
                                             drawingBundle(i), 0);
            });
        }
        for (int i = 0; i < kPolylines; ++i) {
            GPoint points[] = {{static_cast<SHORT>(50 * i), 100}, {static_cast<SHORT>(50 * i + 400), 3000},
                                     {static_cast<SHORT>(50 * i), 6000}};
            draw(printer, device,
                 [&] { return new GPolyLineGraphic(GArrayHolder<GPoint>(points, 3, 1), drawingBundle(i), 0); });
        }
        send(printer, new GPageEnd(0));
    }
    send(printer, new GDocumentEnd(0));
}

GPrinter* printerWith(bool filters) {
    auto* printer = new GPrinter("Printer", nullptr, nullptr, 76);
    if (filters)
        printer->add(buildFilterChain());
    printer->add(new GPcl5e("PCL", nullptr, pcl5e_vector_page::configuration(), setting::writerStage, 0, 6, 2));
    return printer;
}

void Document(benchmark::State& state, bool filters, SHORT pagesPerSheet, bool booklet) {
    registerPcl5eWriterClasses();
    registerFiltersClasses();
    // The booklet spools its pages in the system's temporary directory.
    BenchServices services;
    if (!std::getenv("TMP"))
        ::setenv("TMP", std::filesystem::temp_directory_path().c_str(), 1);
    FilterTestDevice device(100);
    const std::unique_ptr<GPrinter> printer(printerWith(filters));
    DiscardingChannel channel;
    channel.open(u"job");
    playDocument(*printer, device, channel, pagesPerSheet, booklet);  // warm
    for (auto _ : state)
        playDocument(*printer, device, channel, pagesPerSheet, booklet);
    state.counters["pages"] = benchmark::Counter(kPages, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(Document, WithoutFilters, false, 1, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Document, ThroughTheChainOnePerSheet, true, 1, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Document, FourUp, true, 4, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Document, Booklet, true, 1, true)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
