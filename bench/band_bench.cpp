// The sample job's first page (every kind of graphics) rendered entirely in
// bands at 600 dpi: through the DDI as the engine plays a banding surface
// (each band's calls moved and clipped, the band bitmap sent to the PCL 5e
// writer and into a spooler job), and beside it, in the same run, what that
// page costs without bands: the engine drawing it alone on a page bitmap of
// the band's depth, and the writer's `rasterOut` of that bitmap. The banded
// page should cost at most 1.5 times the two together. Its allocations are
// reported per band: the band bitmap is made once, so they stay the same
// whatever the page holds.
#include "bench/support/allocation_counter.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_vector_page.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "bench/support/printing_device.h"
#include "graphics/bitmap.h"
#include "graphics/rgb_color.h"
#include "host/job_devmode.h"
#include "host/job_drawing.h"
#include "host/job_text.h"
#include "host/render.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"
#include "raster/palette_table.h"
#include "tests/support/build_paths.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <vector>

namespace {

const JobScript& sampleJob() {
    static const JobScriptReading reading = readJobScriptFile(std::string(kSourceDir) + "/host/jobs/sample.job");
    return *reading.script;
}

// The host builds the DEVMODE with the driver's classes registered for the
// while and takes them out after; the driver in this same process needs
// them again.
std::vector<BYTE> bandedDevmode(HANDLE printer, const std::u16string& name) {
    std::vector<BYTE> devmode = buildJobDevmode(printer, name, sampleJob(), JobRender::kAll);
    registerGraphicsDriverClasses();
    return devmode;
}

DrawingCalls driverCalls() {
    DrawingCalls calls;
    calls.realizeBrush = DrvRealizeBrush;
    calls.strokePath = DrvStrokePath;
    calls.fillPath = DrvFillPath;
    calls.strokeAndFillPath = DrvStrokeAndFillPath;
    calls.paint = DrvPaint;
    calls.bitBlt = DrvBitBlt;
    calls.stretchBlt = DrvStretchBlt;
    calls.textOut = DrvTextOut;
    calls.destroyFont = DrvDestroyFont;
    return calls;
}

void BandedSamplePageThroughDdi(benchmark::State& state) {
    PrintingDevice device(u"bands", bandedDevmode);
    if (!device.ready() || !device.surface() || !engineSurfaceBinding(device.surface()->hsurf).banding) {
        state.SkipWithError("the printer could not be set up to draw in bands");
        return;
    }
    const JobPage& page = sampleJob().pages.at(0);
    const DrawingCalls calls = driverCalls();
    SURFOBJ* surface = device.surface();
    std::int64_t bands = 0;
    auto onePage = [&] {
        POINTL origin{};
        if (!DrvStartPage(surface) || !DrvStartBanding(surface, &origin))
            return false;
        while (origin.y != -1) {
            PERBANDINFO info{};
            DrvQueryPerBandInfo(surface, &info);
            JobPageDrawer drawer(calls, surface, nullptr, JobBand{origin, info.szlBand});
            for (const JobDrawing& drawing : page.drawings)
                drawer.draw(drawing);
            ++bands;
            if (!DrvNextBand(surface, &origin))
                return false;
        }
        return true;
    };
    if (!onePage()) {  // warm: the band bitmap is made
        state.SkipWithError("the driver did not play the page");
        return;
    }
    bands = 0;
    const std::int64_t before = allocationCount();
    for (auto _ : state)
        onePage();
    const auto allocations = static_cast<double>(allocationCount() - before);
    state.counters["allocations/band"] = allocations / static_cast<double>(bands ? bands : 1);
    state.counters["bands/page"] =
        static_cast<double>(bands) / static_cast<double>(state.iterations() ? state.iterations() : 1);
}
BENCHMARK(BandedSamplePageThroughDdi)->Unit(benchmark::kMillisecond);

/// The sample's first page on an 8-bit grey page bitmap, the band's depth.
class EnginePage {
public:
    EnginePage() {
        const JobScript& script = sampleJob();
        const auto size = paperPixels(script.paper.value_or(0), script.orientation.value_or(1), 600);
        fSize = SIZEL{size->first, size->second};
        fBitmap = EngCreateBitmap(fSize, (fSize.cx + 3) / 4 * 4, BMF_8BPP, BMF_TOPDOWN, nullptr);
        fSurface = EngLockSurface(reinterpret_cast<HSURF>(fBitmap));
    }
    ~EnginePage() {
        EngUnlockSurface(fSurface);
        EngDeleteSurface(reinterpret_cast<HSURF>(fBitmap));
    }
    EnginePage(const EnginePage&) = delete;
    EnginePage& operator=(const EnginePage&) = delete;

    void draw() {
        RECTL whole{0, 0, fSize.cx, fSize.cy};
        EngEraseSurface(fSurface, &whole, 0xFF);
        drawPageWithEngine(sampleJob().pages.at(0), fSurface, fFonts, "sample.job", fErrors);
    }
    /// The page's bits as the device converts a band: a bitmap over them
    /// with the grey palette.
    GBitmap bitmap() const {
        std::vector<GRGBColor> greys;
        for (int i = 0; i < 256; ++i)
            greys.emplace_back(static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 255);
        std::vector<const GColor*> list;
        for (const GRGBColor& grey : greys)
            list.push_back(&grey);
        GBitmapDescription d;
        d.bits = static_cast<BYTE*>(fSurface->pvBits);
        d.byteCount = fSurface->cjBits;
        d.rowAlignment = 4;
        d.bounds = GRect{0, 0, static_cast<SHORT>(fSize.cx), static_cast<SHORT>(fSize.cy)};
        d.bitsPerPixel = 8;
        d.palette = new GPaletteTable(list);
        d.bottomUp = 0;
        return GBitmap(d);
    }
    SIZEL size() const { return fSize; }

private:
    SIZEL fSize{};
    HBITMAP fBitmap = nullptr;
    SURFOBJ* fSurface = nullptr;
    HostFonts fFonts{600, nullptr};
    std::ostringstream fErrors;
};

void EngineDrawsSamplePageAlone(benchmark::State& state) {
    EnginePage page;
    for (auto _ : state)
        page.draw();
}
BENCHMARK(EngineDrawsSamplePageAlone)->Unit(benchmark::kMillisecond);

void RasterOutOfTheEnginePage(benchmark::State& state) {
    EnginePage page;
    page.draw();
    registerPcl5eWriterClasses();
    GPcl5e writer("PCL", nullptr, pcl5e_vector_page::configuration(), 101, 0, 6, 2);
    DiscardingChannel channel;
    channel.open(u"job");
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    start.setOutputChannel(&channel);
    processAndDrop(writer, start);
    GPageStart pageStart(0);
    processAndDrop(writer, pageStart);
    const GBitmap image = page.bitmap();
    const GRect area{0, 0, static_cast<SHORT>(page.size().cx), static_cast<SHORT>(page.size().cy)};
    for (auto _ : state) {
        writer.rasterOut(image, nullptr, area, area, 0, 0, 1);
        writer.flushBuffer();
    }
    state.counters["bytes sent/page"] =
        benchmark::Counter(static_cast<double>(channel.fBytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(RasterOutOfTheEnginePage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
