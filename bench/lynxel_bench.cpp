// How fast the PCL XL writer turns the vector page of
// bench/support/vector_page.h into PCL XL, beside the PCL 5e writer drawing
// the same page into GL/2, both sent to a channel that drops the bytes. Each
// run reports the heap allocations per page once the writer is warm
// (expected 0) and the bytes per page. Then a 1-bit page image through the
// writer's run-length images, beside libtiff's PackBits on the same rows.
//
// And a page of text: 60 lines of 80 DejaVu Sans characters (10 points at
// 600 dpi). The first page of a job downloads every glyph it uses, beside
// FreeType loading those glyphs unscaled; later pages only select and
// print, beside the PCL 5e writer doing the same.
#include "bench/support/allocation_counter.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "bench/support/text_like_page.h"
#include "bench/support/text_page.h"
#include "bench/support/vector_page_benchmark.h"
#include "fonts/tt_font.h"
#include "graphics/bitmap.h"
#include "pcl5e/pcl5e.h"
#include "pclxl/lynxel.h"
#include "pclxl/pclxl_classes.h"
#include "tests/fonts/freetype_face.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace {

void VectorPagePclXl(benchmark::State& state) {
    registerPcl5eWriterClasses();
    registerPclxlClasses();
    benchmarkVectorPage<GLynxel>(state, "PCLXL");
}
BENCHMARK(VectorPagePclXl)->Unit(benchmark::kMillisecond);

void VectorPagePcl5e(benchmark::State& state) {
    registerPcl5eWriterClasses();
    registerPclxlClasses();
    benchmarkVectorPage<GPcl5e>(state, "PCL");
}
BENCHMARK(VectorPagePcl5e)->Unit(benchmark::kMillisecond);

// ---- a page image through writeImage, beside libtiff's PackBits ----

// The page as a run-length image: bitmap source, encoder, blocks and the
// writer's stream; with no channel bound, the stream's bytes go nowhere.
void LynxelWriteImageRunLength(benchmark::State& state) {
    const std::vector<BYTE>& page = textLikePage();
    GBitmapDescription d;
    d.bits = const_cast<BYTE*>(page.data());
    d.byteCount = static_cast<DWORD>(page.size());
    d.bounds = GRect{0, 0, kPageWidth, kPageHeight};
    d.bitsPerPixel = 1;
    const GBitmap bitmap(d);
    GLynxel writer;
    const GRect whole{0, 0, kPageWidth, kPageHeight};
    const std::int64_t before = allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(writer.writeImage(bitmap, nullptr, whole, whole, 0, 0));
    reportPageImage(state, before);
}
BENCHMARK(LynxelWriteImageRunLength)->Unit(benchmark::kMillisecond);

void LibtiffPackBitsPage(benchmark::State& state) {
    libtiffPackBitsPage(state);
}
BENCHMARK(LibtiffPackBitsPage)->Unit(benchmark::kMillisecond);

// ---- a page of text ----

// Every iteration is a new job, so each downloads every glyph it uses; the
// font is made anew too, so no download record carries over.
void FirstTextPagePclXl(benchmark::State& state) {
    registerPclxlClasses();
    text_page::Setup setup;
    for (auto _ : state) {
        state.PauseTiming();
        auto font = std::make_unique<GTTFont>(text_page::sansRecord(setup.engineFont.platformFont()), nullptr);
        auto lines = text_page::pageOfText(*font);
        auto job = std::make_unique<text_page::Job<GLynxel>>("PCLXL");
        state.ResumeTiming();
        job->page(lines);
        state.PauseTiming();
        job.reset();
        lines.clear();
        font.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstTextPagePclXl)->Unit(benchmark::kMillisecond);

// FreeType loading the first page's glyphs once each, unscaled: the least
// a download of their outlines can cost.
void FirstTextPageFreeType(benchmark::State& state) {
    const FreeTypeFace face(dejaVuSans());
    std::set<WORD> glyphs;
    for (const std::vector<WORD>& line : text_page::pageGlyphs())
        glyphs.insert(line.begin(), line.end());
    for (auto _ : state) {
        for (WORD glyph : glyphs)
            benchmark::DoNotOptimize(FT_Load_Glyph(face.face(), glyph, FT_LOAD_NO_SCALE));
    }
}
BENCHMARK(FirstTextPageFreeType)->Unit(benchmark::kMillisecond);

void LaterTextPagesPclXl(benchmark::State& state) {
    registerPclxlClasses();
    text_page::benchmarkLaterPages<GLynxel>(state, "PCLXL");
}
BENCHMARK(LaterTextPagesPclXl)->Unit(benchmark::kMillisecond);

void LaterTextPagesPcl5e(benchmark::State& state) {
    text_page::benchmarkLaterPages<GPcl5e>(state, "PCL");
}
BENCHMARK(LaterTextPagesPcl5e)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
