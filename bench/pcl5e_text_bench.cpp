// How fast the PCL 5e writer sets a page of text: 60 lines of 80 DejaVu Sans
// characters (10 points at 600 dpi) as TrueType soft-font text, the font and
// its characters sent on the first page of the job, to a channel that drops
// the bytes. The runs carry glyph indices and keep their glyphs, as text
// output makes them. Each run reports the heap allocations per character
// once the writer is warm.
#include "bench/support/text_page.h"
#include "pcl5e/pcl5e.h"

#include <benchmark/benchmark.h>

namespace {

void TextPage(benchmark::State& state) {
    text_page::benchmarkLaterPages<GPcl5e>(state, "PCL");
}
BENCHMARK(TextPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
