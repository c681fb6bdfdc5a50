// How fast the PCL XL writer turns the vector page of
// bench/support/vector_page.h into PCL XL, beside the PCL 5e writer drawing
// the same page into GL/2, both sent to a channel that drops the bytes. Each
// run reports the heap allocations per page once the writer is warm
// (expected 0) and the bytes per page. Then a 1-bit page image through the
// writer's run-length images, beside libtiff's PackBits on the same rows.
#include "bench/support/allocation_counter.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/memory_tiff.h"
#include "bench/support/pcl5e_vector_page.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "pcl5e/pcl5e.h"
#include "graphics/bitmap.h"
#include "pclxl/lynxel.h"
#include "pclxl/pclxl_classes.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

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

// ---- a page image through writeImage, beside libtiff's PackBits ----

// A 1-bit page at 600 dpi Letter (638-byte rows) with 60 lines of
// text-like marks: short black runs of random lengths on the lines, white
// between them, as text leaves a page.
constexpr int kPageWidth = 5100;
constexpr int kPageHeight = 6600;
constexpr int kPageRowBytes = (kPageWidth + 7) / 8;

const std::vector<BYTE>& textLikePage() {
    static const std::vector<BYTE> page = [] {
        std::vector<BYTE> bits(size_t(kPageRowBytes) * kPageHeight, 0);
        std::uint32_t noise = 2024;
        auto next = [&noise] { return noise = noise * 1103515245u + 12345u; };
        for (int line = 0; line < 60; ++line) {
            const int top = 300 + line * 100;
            for (int y = top; y < top + 70 && y < kPageHeight; ++y)
                for (int x = 300; x < kPageWidth - 300; x += 8 + int(next() >> 28)) {
                    const int length = 1 + int(next() >> 29);
                    for (int k = 0; k < length; ++k)
                        bits[size_t(y) * kPageRowBytes + size_t(x + k) / 8] |= BYTE(0x80 >> ((x + k) % 8));
                }
        }
        return bits;
    }();
    return page;
}

void reportPageImage(benchmark::State& state, std::int64_t allocationsBefore) {
    reportAllocationsPerIteration(state, allocationsBefore);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageRowBytes * kPageHeight);
}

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
    std::vector<BYTE> page = textLikePage();
    MemoryTiff file(page.size() * 2);
    const std::int64_t before = allocationCount();
    for (auto _ : state) {
        TIFF* tiff = file.openPackBits(kPageWidth, kPageHeight, kPageHeight);
        TIFFWriteEncodedStrip(tiff, 0, page.data(), static_cast<tmsize_t>(page.size()));
        TIFFClose(tiff);
        benchmark::DoNotOptimize(file.data());
    }
    reportPageImage(state, before);
}
BENCHMARK(LibtiffPackBitsPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
