// A grey scan stretched over a 600 dpi Letter page through DrvStretchBlt:
// the engine's 8-bit DIB with its grey translation, the device's source
// conversion (a bitmap over the DIB's own bits), the printer stage and the
// PCL 5e writer, into a spooler job. Beside it, in the same run, the
// writer's `rasterOut` of the same image alone: the DDI page should cost
// at most 1.2 times as much. The allocations of each DDI page are counted
// at two image sizes: the layer copies no pixels, so they do not grow with
// the image.
#include "bench/support/allocation_counter.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_vector_page.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "bench/support/printing_device.h"
#include "graphics/bitmap.h"
#include "graphics/rgb_color.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"
#include "platform/gdi/clip_objects.h"
#include "platform/gdi/palettes.h"
#include "platform/gdi/translate_objects.h"
#include "raster/palette_table.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr LONG kPageWidth = 5100;
constexpr LONG kPageHeight = 6600;

/// A scan-like grey image: smooth shading with some grain, rows bottom-up
/// and padded to 4 bytes as a DIB's are.
class GreyScan {
public:
    GreyScan(LONG width, LONG height)
        : fWidth(width), fHeight(height), fStride((width + 3) / 4 * 4), fBits(size_t(fStride) * height),
          fGreys(256) {
        std::uint32_t noise = 7;
        for (LONG y = 0; y < height; ++y) {
            for (LONG x = 0; x < width; ++x) {
                noise = noise * 1103515245 + 12345;
                fBits[size_t(y) * fStride + x] = static_cast<BYTE>((x / 11 + y / 13) % 200 + (noise >> 28));
            }
        }
        for (ULONG i = 0; i < 256; ++i)
            fGreys[i] = i << 16 | i << 8 | i;
        fBitmap = EngCreateBitmap(SIZEL{width, height}, fStride, BMF_8BPP, 0, fBits.data());
        fSurface = fBitmap ? EngLockSurface(reinterpret_cast<HSURF>(fBitmap)) : nullptr;
        fTranslate = XLATEOBJ{0, XO_TABLE, PAL_INDEXED, PAL_BGR, 256, fGreys.data()};
    }
    ~GreyScan() {
        EngUnlockSurface(fSurface);
        EngDeleteSurface(reinterpret_cast<HSURF>(fBitmap));
    }
    GreyScan(const GreyScan&) = delete;
    GreyScan& operator=(const GreyScan&) = delete;

    SURFOBJ* surface() const { return fSurface; }
    XLATEOBJ* translate() { return &fTranslate; }
    LONG width() const { return fWidth; }
    LONG height() const { return fHeight; }

    /// The image as the device converts it: a bitmap over the same bits
    /// with the grey palette.
    GBitmap bitmap() {
        std::vector<GRGBColor> greys;
        for (int i = 0; i < 256; ++i)
            greys.emplace_back(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 255);
        std::vector<const GColor*> list;
        for (const GRGBColor& grey : greys)
            list.push_back(&grey);
        GBitmapDescription d;
        d.bits = fBits.data();
        d.byteCount = static_cast<DWORD>(fBits.size());
        d.rowAlignment = 4;
        d.bounds = GRect{0, 0, static_cast<SHORT>(fWidth), static_cast<SHORT>(fHeight)};
        d.bitsPerPixel = 8;
        d.palette = new GPaletteTable(list);
        d.bottomUp = 1;
        return GBitmap(d);
    }

private:
    LONG fWidth;
    LONG fHeight;
    LONG fStride;
    std::vector<BYTE> fBits;
    std::vector<ULONG> fGreys;
    HBITMAP fBitmap = nullptr;
    SURFOBJ* fSurface = nullptr;
    XLATEOBJ fTranslate{};
};

void DdiStretchBltPage(benchmark::State& state) {
    PrintingDevice device(u"scan");
    if (!device.ready()) {
        state.SkipWithError("the printer could not be set up");
        return;
    }
    GreyScan scan(static_cast<LONG>(state.range(0)), static_cast<LONG>(state.range(1)));
    CLIPOBJ* clip = EngCreateClip();
    clip->rclBounds = RECTL{0, 0, kPageWidth, kPageHeight};
    RECTL target{0, 0, kPageWidth, kPageHeight};
    RECTL source{0, 0, scan.width(), scan.height()};
    POINTL origin{0, 0};
    auto onePage = [&] {
        const bool drawn = DrvStartPage(device.surface()) &&
                           DrvStretchBlt(device.surface(), scan.surface(), nullptr, clip, scan.translate(), nullptr,
                                         &origin, &target, &source, nullptr, HALFTONE);
        return DrvSendPage(device.surface()) && drawn;
    };
    if (!onePage()) {  // warm
        state.SkipWithError("the driver did not draw the page");
        EngDeleteClip(clip);
        return;
    }
    const std::int64_t before = allocationCount();
    for (auto _ : state)
        onePage();
    reportAllocationsPerIteration(state, before);
    EngDeleteClip(clip);
}
BENCHMARK(DdiStretchBltPage)->Args({2550, 3300})->Args({1275, 1650})->Unit(benchmark::kMillisecond);

void RasterOutScanPage(benchmark::State& state) {
    registerPcl5eWriterClasses();
    GPcl5e writer("PCL", nullptr, pcl5e_vector_page::configuration(), 101, 0, 6, 2);
    DiscardingChannel channel;
    channel.open(u"job");
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    start.setOutputChannel(&channel);
    processAndDrop(writer, start);
    GPageStart pageStart(0);
    processAndDrop(writer, pageStart);
    GreyScan scan(2550, 3300);
    const GBitmap image = scan.bitmap();
    const GRect source{0, 0, 2550, 3300};
    const GRect destination{0, 0, kPageWidth, kPageHeight};
    for (auto _ : state) {
        writer.rasterOut(image, nullptr, source, destination, 0, 0, 0);
        writer.flushBuffer();
    }
    state.counters["bytes sent/page"] =
        benchmark::Counter(static_cast<double>(channel.fBytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(RasterOutScanPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
