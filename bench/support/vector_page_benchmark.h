// Times the vector page of bench/support/pcl5e_vector_page.h drawn through
// a writer in a started job over a channel that drops the bytes, page after
// page, and reports the heap allocations per page once the writer is warm
// and the bytes per page. The caller registers the classes the writer reads.
#pragma once

#include "bench/support/allocation_counter.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_vector_page.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"

#include <benchmark/benchmark.h>

#include <cstdint>

/// Runs the page through a `Writer` made with the printer-language `name`.
template <class Writer>
void benchmarkVectorPage(benchmark::State& state, const char* name) {
    Writer writer(name, nullptr, pcl5e_vector_page::configuration(), 101, 0, 6, 2);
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
