// How fast the PCL 5e writer sends a pre-scaled 1-bit 600 dpi Letter page in
// monochrome (run-length rows, one raster data command each) into a channel
// that drops the bytes, against libtiff's PackBits encoder on the same rows
// in the same run; and whether pages kept on disk keep memory flat: 500
// pages of 5,000 commands stored, replayed and deleted, with the heap blocks
// still live after each page counted.
#include "bench/support/allocation_counter.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/memory_tiff.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "graphics/bitmap.h"
#include "graphics/state.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/command_composite_on_disk.h"
#include "pipeline/document_commands.h"
#include "pipeline/null_command.h"
#include "pipeline/state_commands.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPageWidth = 5100;
constexpr int kPageHeight = 6600;
constexpr int kRowBytes = (kPageWidth + 7) / 8;

/// Text-like rows: short runs of black in lines of "glyphs", white between.
const std::vector<BYTE>& pageBits() {
    static const std::vector<BYTE> bits = [] {
        std::vector<BYTE> page(size_t(kRowBytes) * kPageHeight, 0);
        std::uint32_t noise = 99;
        for (int y = 300; y < kPageHeight - 300; ++y) {
            if (y % 100 > 70)
                continue;
            for (int x = 38; x < kRowBytes - 38; ++x) {
                noise = noise * 1103515245 + 12345;
                if ((x / 6) % 5 != 4)
                    page[size_t(y) * kRowBytes + x] = static_cast<BYTE>(noise >> 24 & (noise >> 16));
            }
        }
        return page;
    }();
    return bits;
}

GBitmap pageBitmap() {
    GBitmapDescription d;
    d.bits = const_cast<BYTE*>(pageBits().data());
    d.byteCount = static_cast<DWORD>(pageBits().size());
    d.bounds = GRect{0, 0, kPageWidth, kPageHeight};
    d.bitsPerPixel = 1;
    return GBitmap(d);
}

void RasterOutMonochromePage(benchmark::State& state) {
    registerPcl5eWriterClasses();
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    GPcl5e writer("PCL", nullptr, configuration, 101, 0, 6, 2);
    DiscardingChannel channel;
    channel.open(u"job");
    auto* document = new GState(setting::documentState);
    document->add(new GValueAttribute(SHORT{3}, setting::colorMode));
    GDocumentStart start(u"job", u"LPT1:", nullptr, document, 0);
    start.setOutputChannel(&channel);
    processAndDrop(writer, start);
    GPageStart pageStart(0);
    processAndDrop(writer, pageStart);
    const GBitmap page = pageBitmap();
    const GRect bounds{0, 0, kPageWidth, kPageHeight};
    for (auto _ : state) {
        writer.rasterOut(page, nullptr, bounds, bounds, 0, 0, 1);
        writer.flushBuffer();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowBytes * kPageHeight);
    state.counters["bytes sent/page"] =
        benchmark::Counter(static_cast<double>(channel.fBytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(RasterOutMonochromePage)->Unit(benchmark::kMillisecond);

void LibtiffPackBitsPage(benchmark::State& state) {
    std::vector<BYTE> page = pageBits();
    MemoryTiff file(page.size() * 2);
    for (auto _ : state) {
        TIFF* tiff = file.openPackBits(kPageWidth, kPageHeight, 1);
        for (int row = 0; row < kPageHeight; ++row)
            TIFFWriteEncodedStrip(tiff, static_cast<tstrip_t>(row), page.data() + size_t(row) * kRowBytes, kRowBytes);
        TIFFClose(tiff);
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowBytes * kPageHeight);
}
BENCHMARK(LibtiffPackBitsPage)->Unit(benchmark::kMillisecond);

// One iteration stores a page of 5,000 commands, closes it, walks it once
// and deletes it with its file. "live blocks growth" is the change in heap
// blocks still allocated between the tenth page and the last: flat memory
// keeps it near 0.
void StoredPagesReplayed(benchmark::State& state) {
    registerPcl5eWriterClasses();
    const auto directory =
        std::filesystem::temp_directory_path() / ("pd-pages-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    std::u16string name;
    for (char c : (directory / "page.spl").string())
        name += static_cast<char16_t>(c);
    std::int64_t liveAfterTen = 0;
    std::int64_t pages = 0;
    std::int64_t walked = 0;
    for (auto _ : state) {
        {
            GCountedRef page(new GCommandCompositeOnDisk(name, 1, 0));
            auto& stored = *static_cast<GCommandCompositeOnDisk*>(page.get());
            for (int i = 0; i < 5000; ++i)
                stored.addCounted(GCountedRef(new GNullCommand(static_cast<DWORD>(i))));
            stored.close();
            auto children = stored.createIterator();
            while (children->advance())
                ++walked;
        }
        if (++pages == 10)
            liveAfterTen = liveBlockCount();
    }
    std::filesystem::remove_all(directory);
    state.counters["live blocks growth"] = benchmark::Counter(static_cast<double>(liveBlockCount() - liveAfterTen));
    state.counters["commands walked/page"] =
        benchmark::Counter(static_cast<double>(walked), benchmark::Counter::kAvgIterations);
}
BENCHMARK(StoredPagesReplayed)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
