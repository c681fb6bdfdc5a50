// How fast the PostScript writer turns the vector page of
// bench/support/vector_page.h into PostScript, beside the PCL 5e writer
// drawing the same page into GL/2, both sent to a channel that drops the
// bytes. Each run reports the heap allocations per page once the writer is
// warm and the bytes per page. Then a 1-bit page image through the
// writer's run-length images, beside libtiff's PackBits on the same rows.
#include "bench/support/allocation_counter.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/memory_tiff.h"
#include "bench/support/pcl5e_vector_page.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "framework/settings/value_attribute.h"
#include "graphics/bitmap.h"
#include "graphics/state.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"
#include "postscript/postscript.h"
#include "postscript/postscript_classes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using pcl5e_vector_page::configuration;
using pcl5e_vector_page::Page;

// Run-length rows (setting 580), in binary data as the printer takes it by
// default.
GState* runLengthDocument() {
    auto* document = new GState(246);
    document->add(new GValueAttribute(1, 580));
    return document;
}

template <class Writer>
void vectorPage(benchmark::State& state, const char* name) {
    registerPcl5eWriterClasses();
    registerPostScriptClasses();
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

void VectorPagePostScript(benchmark::State& state) {
    vectorPage<GPostScript>(state, "POSTSCRIPT");
}
BENCHMARK(VectorPagePostScript)->Unit(benchmark::kMillisecond);

void VectorPagePcl5e(benchmark::State& state) {
    vectorPage<GPcl5e>(state, "PCL");
}
BENCHMARK(VectorPagePcl5e)->Unit(benchmark::kMillisecond);

// ---- a page image through drawImage, beside libtiff's PackBits ----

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
// emitter's buffer, into a channel that drops the bytes.
void PostScriptDrawImageRunLength(benchmark::State& state) {
    registerPostScriptClasses();
    const std::vector<BYTE>& page = textLikePage();
    GBitmapDescription d;
    d.bits = const_cast<BYTE*>(page.data());
    d.byteCount = static_cast<DWORD>(page.size());
    d.bounds = GRect{0, 0, kPageWidth, kPageHeight};
    d.bitsPerPixel = 1;
    const GBitmap bitmap(d);
    GPostScript writer("POSTSCRIPT", nullptr, configuration(), 101, 0, 6, 2);
    DiscardingChannel channel;
    channel.open(u"job");
    GDocumentStart start(u"job", u"LPT1:", nullptr, runLengthDocument(), 0);
    start.setOutputChannel(&channel);
    processAndDrop(writer, start);
    const GRect whole{0, 0, kPageWidth, kPageHeight};
    const std::int64_t before = allocationCount();
    for (auto _ : state) {
        writer.drawImage(bitmap, nullptr, whole, whole, 0, 0, 0);
        benchmark::DoNotOptimize(channel.fBytes);
    }
    reportPageImage(state, before);
}
BENCHMARK(PostScriptDrawImageRunLength)->Unit(benchmark::kMillisecond);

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
