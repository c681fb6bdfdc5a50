// How fast the PostScript writer sets bench/support/text_page.h's page of
// text beside the PCL 5e writer: later pages, once the fonts are out, and
// whole one-page jobs, where the PostScript writer sends DejaVu Sans as
// Type 42 (its default, given font memory for it) or as Type 1 made from
// the outlines.
//
// How fast the PostScript writer turns the vector page of
// bench/support/vector_page.h into PostScript, beside the PCL 5e writer
// drawing the same page into GL/2, both sent to a channel that drops the
// bytes. Each run reports the heap allocations per page once the writer is
// warm and the bytes per page. Then a 1-bit page image through the
// writer's run-length images, beside libtiff's PackBits on the same rows.
#include "bench/support/allocation_counter.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_vector_page.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "bench/support/text_like_page.h"
#include "bench/support/text_page.h"
#include "bench/support/vector_page_benchmark.h"
#include "framework/settings/setting_ids.h"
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

// Run-length rows (setting 580), in binary data as the printer takes it by
// default.
GState* runLengthDocument() {
    auto* document = new GState(setting::documentState);
    document->add(new GValueAttribute(1, setting::ascii85Images));
    return document;
}

void VectorPagePostScript(benchmark::State& state) {
    registerPcl5eWriterClasses();
    registerPostScriptClasses();
    benchmarkVectorPage<GPostScript>(state, "POSTSCRIPT");
}
BENCHMARK(VectorPagePostScript)->Unit(benchmark::kMillisecond);

void VectorPagePcl5e(benchmark::State& state) {
    registerPcl5eWriterClasses();
    registerPostScriptClasses();
    benchmarkVectorPage<GPcl5e>(state, "PCL");
}
BENCHMARK(VectorPagePcl5e)->Unit(benchmark::kMillisecond);

// ---- a page of text ----

// Outline fonts as Type 1 (setting 570).
GState* typeOneDocument() {
    auto* document = new GState(setting::documentState);
    document->add(new GValueAttribute(2, setting::fontDownloadFormat));
    return document;
}

void TextPagePostScript(benchmark::State& state) {
    registerPostScriptClasses();
    text_page::benchmarkLaterPages<GPostScript>(state, "POSTSCRIPT");
}
BENCHMARK(TextPagePostScript)->Unit(benchmark::kMillisecond);

void TextPagePcl5e(benchmark::State& state) {
    registerPostScriptClasses();
    text_page::benchmarkLaterPages<GPcl5e>(state, "PCL");
}
BENCHMARK(TextPagePcl5e)->Unit(benchmark::kMillisecond);

// DejaVu Sans goes as Type 42 where its tables take at most a quarter of
// the font memory: 4 MB, not the writer's own 1 MB.
void FirstTextPagePostScriptType42(benchmark::State& state) {
    registerPostScriptClasses();
    text_page::benchmarkFirstPages<GPostScript>(state, "POSTSCRIPT", nullptr, 4u << 20);
}
BENCHMARK(FirstTextPagePostScriptType42)->Unit(benchmark::kMillisecond);

void FirstTextPagePostScriptType1(benchmark::State& state) {
    registerPostScriptClasses();
    text_page::benchmarkFirstPages<GPostScript>(state, "POSTSCRIPT", typeOneDocument);
}
BENCHMARK(FirstTextPagePostScriptType1)->Unit(benchmark::kMillisecond);

void FirstTextPagePcl5e(benchmark::State& state) {
    registerPostScriptClasses();
    text_page::benchmarkFirstPages<GPcl5e>(state, "PCL");
}
BENCHMARK(FirstTextPagePcl5e)->Unit(benchmark::kMillisecond);

// ---- a page image through drawImage, beside libtiff's PackBits ----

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
    libtiffPackBitsPage(state);
}
BENCHMARK(LibtiffPackBitsPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
