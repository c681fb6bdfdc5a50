// How fast the PCL XL writer turns the vector page of
// bench/support/vector_page.h into PCL XL, beside the PCL 5e writer drawing
// the same page into GL/2, both sent to a channel that drops the bytes. Each
// run reports the heap allocations per page once the writer is warm
// (expected 0) and the bytes per page.
#include "bench/support/allocation_counter.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_vector_page.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "pcl5e/pcl5e.h"
#include "pclxl/lynxel.h"
#include "pclxl/pclxl_classes.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"

#include <benchmark/benchmark.h>

namespace {

using pcl5e_vector_page::configuration;
using pcl5e_vector_page::Page;

template <class Writer>
void vectorPage(benchmark::State& state, const char* name) {
    registerPcl5eWriterClasses();
    registerPclxlClasses();
    Writer writer(name, nullptr, configuration(), 101, 0, 6, 2);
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
    onePage();  // warm: buffers grown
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

void VectorPagePclXl(benchmark::State& state) {
    vectorPage<GLynxel>(state, "PCLXL");
}
BENCHMARK(VectorPagePclXl)->Unit(benchmark::kMillisecond);

void VectorPagePcl5e(benchmark::State& state) {
    vectorPage<GPcl5e>(state, "PCL");
}
BENCHMARK(VectorPagePcl5e)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
