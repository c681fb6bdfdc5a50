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
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "bench/support/text_like_page.h"
#include "bench/support/vector_page_benchmark.h"
#include "fonts/code_types.h"
#include "fonts/fonts_classes.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "framework/settings/capabilities.h"
#include "pcl5e/pcl5e.h"
#include "graphics/bitmap.h"
#include "pclxl/lynxel.h"
#include "pclxl/pclxl_classes.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"
#include "tests/fonts/engine_font.h"
#include "tests/fonts/freetype_face.h"
#include "winnt/fonts/tt_font_pool_nt.h"
#include "winnt/services/os_factory_nt.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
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

constexpr int kLines = 60;
constexpr int kColumns = 80;
constexpr SHORT kEmHeight = 83;

/// The Windows services with no printers behind them.
class BenchServices : public GOSFactoryNT {
public:
    std::u16string printerName(const GPrinterInstance*) override { return u"Bench"; }
    GPrinterInstance* createSession(const GPrinterRecord&) override { return nullptr; }
    GPrinterInstance* createRenderDevice(const GPrinterRecord&) override { return nullptr; }
    std::u16string settingsFilePath(const GPrinterInstance*) override { return u""; }
    void* printerHandle(const GPrinterInstance*) override { return nullptr; }
};

/// The PCL 5e writer sends two-byte text (capability 0), as the PCL XL
/// writer always does.
GConfiguration* textConfiguration() {
    auto* configuration = new GConfiguration(198);
    auto* holder = new GConfiguration(112);
    auto* capabilities = new GCapabilities(136, 16);
    capabilities->set(0);
    holder->add(capabilities);
    configuration->add(holder);
    return configuration;
}

GFontCreationRecord sansRecord(void* platformFont) {
    GFontCreationRecord r;
    r.platformFont = platformFont;
    GFontDescriptionRecord& d = r.description;
    d.xResolution = d.yResolution = 600;
    d.emHeight = kEmHeight;
    d.ascent = 77;
    d.internalLeading = 14;
    d.weight = 400;
    d.charSet = 4;
    d.widthScale = d.heightScale = 1;
    d.averageCharWidth = 41;
    d.maxCharWidth = 83;
    d.firstChar = 32;
    d.lastChar = 255;
    d.breakChar = 32;
    d.faceName = "DejaVu Sans";
    r.rendering.renderedWeight = 400;
    r.rendering.sourceCodeType = kUnicodeCodes;
    return r;
}

/// The glyphs of a page, line by line.
std::vector<std::vector<WORD>> pageGlyphs() {
    const FreeTypeFace face(dejaVuSans());
    const std::u16string text = u"The quick brown fox jumps over the lazy dog, 0123456789 times; ÀÉÎÕÜ ßæøå! ";
    std::vector<std::vector<WORD>> lines(kLines);
    for (int line = 0; line < kLines; ++line) {
        for (int column = 0; column < kColumns; ++column) {
            const char16_t c = text[static_cast<size_t>((line + column) % static_cast<int>(text.size()))];
            lines[static_cast<size_t>(line)].push_back(static_cast<WORD>(FT_Get_Char_Index(face.face(), c)));
        }
    }
    return lines;
}

/// The lines of one page as glyph-index runs, as text output makes them.
std::vector<std::unique_ptr<GTextStringGraphic>> pageOfText(const GTTFont& font) {
    std::vector<std::unique_ptr<GTextStringGraphic>> lines;
    int line = 0;
    for (const std::vector<WORD>& codes : pageGlyphs()) {
        std::vector<GPoint> positions;
        for (int column = 0; column < kColumns; ++column)
            positions.push_back({static_cast<SHORT>(300 + column * 55), static_cast<SHORT>(300 + line * 100)});
        auto* owned = new WORD[codes.size()];
        std::copy(codes.begin(), codes.end(), owned);
        lines.emplace_back(new GTextStringGraphic(static_cast<GFont*>(font.copy()), owned, 1, kGlyphIndexCodes,
                                                  positions.data(), 1, static_cast<WORD>(codes.size()), nullptr));
        lines.back()->makeSelfContained();
        ++line;
    }
    return lines;
}

/// A writer of `Writer`'s kind in a started job over a dropping channel,
/// with DejaVu Sans realised for its text.
template <class Writer>
struct TextJob {
    explicit TextJob(const char* name) : writer(name, nullptr, textConfiguration(), 101, 0, 6, 2) {
        channel.open(u"job");
        start.setOutputChannel(&channel);
        processAndDrop(writer, start);
    }
    void page(std::vector<std::unique_ptr<GTextStringGraphic>>& lines) {
        processAndDrop(writer, pageStart);
        for (auto& line : lines)
            writer.handleTextStringGraphic(line.get());
        processAndDrop(writer, pageEnd);
    }

    Writer writer;
    DiscardingChannel channel;
    GDocumentStart start{u"job", u"LPT1:", nullptr, 0};
    GPageStart pageStart{0};
    GPageEnd pageEnd{0};
};

struct TextSetup {
    TextSetup() {
        registerPcl5eWriterClasses();
        registerPclxlClasses();
        registerFontsClasses();
    }
    const BenchServices services;
    const GTTFontPoolNT pool;
    EngineFont engineFont{dejaVuSans(), kEmHeight};
};

// Every iteration is a new job, so each downloads every glyph it uses; the
// font is made anew too, so no download record carries over.
void FirstTextPagePclXl(benchmark::State& state) {
    TextSetup setup;
    for (auto _ : state) {
        state.PauseTiming();
        auto font = std::make_unique<GTTFont>(sansRecord(setup.engineFont.platformFont()), nullptr);
        auto lines = pageOfText(*font);
        auto job = std::make_unique<TextJob<GLynxel>>("PCLXL");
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
    for (const std::vector<WORD>& line : pageGlyphs())
        glyphs.insert(line.begin(), line.end());
    for (auto _ : state) {
        for (WORD glyph : glyphs)
            benchmark::DoNotOptimize(FT_Load_Glyph(face.face(), glyph, FT_LOAD_NO_SCALE));
    }
}
BENCHMARK(FirstTextPageFreeType)->Unit(benchmark::kMillisecond);

template <class Writer>
void laterTextPages(benchmark::State& state, const char* name) {
    TextSetup setup;
    const GTTFont font(sansRecord(setup.engineFont.platformFont()), nullptr);
    auto lines = pageOfText(font);
    TextJob<Writer> job(name);
    job.page(lines);  // the font and its characters go out
    job.page(lines);
    const std::int64_t before = allocationCount();
    std::int64_t pages = 0;
    for (auto _ : state) {
        job.page(lines);
        ++pages;
    }
    const double characters = static_cast<double>(pages) * kLines * kColumns;
    state.counters["allocations/character"] =
        benchmark::Counter(static_cast<double>(allocationCount() - before) / characters);
    state.counters["bytes/page"] =
        benchmark::Counter(static_cast<double>(job.channel.fBytes) / static_cast<double>(pages + 2));
}

void LaterTextPagesPclXl(benchmark::State& state) {
    laterTextPages<GLynxel>(state, "PCLXL");
}
BENCHMARK(LaterTextPagesPclXl)->Unit(benchmark::kMillisecond);

void LaterTextPagesPcl5e(benchmark::State& state) {
    laterTextPages<GPcl5e>(state, "PCL");
}
BENCHMARK(LaterTextPagesPcl5e)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
