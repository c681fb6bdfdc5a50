// How fast the PCL 5e writer turns a page of vector drawing into GL/2 (the
// page of bench/support/vector_page.h), sent to a channel that drops the
// bytes. Each run reports the heap allocations per page once the writer is
// warm (expected 0).
#include "bench/support/allocation_counter.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_vector_page.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"

#include <benchmark/benchmark.h>

namespace {

using pcl5e_vector_page::configuration;
using pcl5e_vector_page::Page;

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
