// The sample job's pages drawn by the graphics engine alone into a 1-bit
// page bitmap at 600 dpi, as `host render` draws them: the cost a banded
// page through the driver is measured against (the bitmap is erased before
// each page, as a band is).
#include "host/job_script.h"
#include "host/job_text.h"
#include "host/render.h"
#include "platform/gdi/surfaces.h"
#include "tests/support/build_paths.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

const JobScript& sampleJob() {
    static const JobScriptReading reading = readJobScriptFile(std::string(kSourceDir) + "/host/jobs/sample.job");
    return *reading.script;
}

void EngineDrawsSamplePage(benchmark::State& state) {
    const JobScript& script = sampleJob();
    const JobPage& page = script.pages.at(static_cast<size_t>(state.range(0)));
    const auto size = paperPixels(script.paper.value_or(0), script.orientation.value_or(1), 600);
    const HBITMAP bitmap =
        EngCreateBitmap(SIZEL{size->first, size->second}, (size->first + 31) / 32 * 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    RECTL whole{0, 0, size->first, size->second};
    HostFonts fonts(600, nullptr);
    std::ostringstream errors;
    for (auto _ : state) {
        EngEraseSurface(surface, &whole, 1);
        drawPageWithEngine(page, surface, fonts, "sample.job", errors);
        benchmark::DoNotOptimize(surface->iUniq);
    }
    state.counters["pixels"] = static_cast<double>(size->first) * size->second;
    EngUnlockSurface(surface);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}

}  // namespace

// Page 1 holds every kind of graphics, page 2 the text.
BENCHMARK(EngineDrawsSamplePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
