// How fast the PCL 5e writer turns a page of vector drawing into GL/2 (the
// page of bench/support/vector_page.h), sent to a channel that drops the
// bytes. Each run reports the heap allocations per page once the writer is
// warm (expected 0).
#include "bench/support/pcl5e_writer_setup.h"
#include "bench/support/vector_page_benchmark.h"
#include "pcl5e/pcl5e.h"

#include <benchmark/benchmark.h>

namespace {

void VectorPage(benchmark::State& state) {
    registerPcl5eWriterClasses();
    benchmarkVectorPage<GPcl5e>(state, "PCL");
}
BENCHMARK(VectorPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
