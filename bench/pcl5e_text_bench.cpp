// How fast the PCL 5e writer sets a page of text: 60 lines of 80 DejaVu Sans
// characters (10 points at 600 dpi) as TrueType soft-font text, the font and
// its characters sent on the first page of the job, to a channel that drops
// the bytes. The runs carry glyph indices and keep their glyphs, as text
// output makes them. Each run reports the heap allocations per character
// once the writer is warm.
#include "bench/support/allocation_counter.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "fonts/code_types.h"
#include "fonts/fonts_classes.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"
#include "tests/fonts/engine_font.h"
#include "tests/fonts/freetype_face.h"
#include "winnt/services/os_factory_nt.h"
#include "winnt/fonts/tt_font_pool_nt.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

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

GConfiguration* configuration() {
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

/// The lines of one page, made once: printable text, each line its own run.
std::vector<std::unique_ptr<GTextStringGraphic>> pageOfText(const GTTFont& font) {
    const FreeTypeFace face(dejaVuSans());
    const std::u16string text = u"The quick brown fox jumps over the lazy dog, 0123456789 times; ÀÉÎÕÜ ßæøå! ";
    std::vector<std::unique_ptr<GTextStringGraphic>> lines;
    for (int line = 0; line < kLines; ++line) {
        std::vector<WORD> codes;
        std::vector<GPoint> positions;
        for (int column = 0; column < kColumns; ++column) {
            const char16_t c = text[static_cast<size_t>((line + column) % static_cast<int>(text.size()))];
            codes.push_back(static_cast<WORD>(FT_Get_Char_Index(face.face(), c)));
            positions.push_back({static_cast<SHORT>(300 + column * 55), static_cast<SHORT>(300 + line * 100)});
        }
        auto* owned = new WORD[codes.size()];
        std::copy(codes.begin(), codes.end(), owned);
        lines.emplace_back(new GTextStringGraphic(static_cast<GFont*>(font.copy()), owned, 1, kGlyphIndexCodes,
                                                  positions.data(), 1, static_cast<WORD>(codes.size()), nullptr));
        lines.back()->makeSelfContained();
    }
    return lines;
}

void TextPage(benchmark::State& state) {
    registerPcl5eWriterClasses();
    registerFontsClasses();
    const BenchServices services;
    const GTTFontPoolNT pool;
    EngineFont engineFont(dejaVuSans(), kEmHeight);
    const GTTFont font(sansRecord(engineFont.platformFont()), nullptr);
    GPcl5e writer("PCL", nullptr, configuration(), 101, 0, 6, 2);
    DiscardingChannel channel;
    channel.open(u"job");
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    start.setOutputChannel(&channel);
    processAndDrop(writer, start);
    auto lines = pageOfText(font);
    GPageStart pageStart(0);
    GPageEnd pageEnd(0);
    auto onePage = [&] {
        processAndDrop(writer, pageStart);
        for (auto& line : lines)
            writer.handleTextStringGraphic(line.get());
        processAndDrop(writer, pageEnd);
    };
    onePage();  // the font and its characters go out
    onePage();
    const std::int64_t before = allocationCount();
    std::int64_t pages = 0;
    for (auto _ : state) {
        onePage();
        ++pages;
    }
    const double characters = static_cast<double>(pages) * kLines * kColumns;
    const auto allocations = static_cast<double>(allocationCount() - before);
    state.counters["allocations/character"] = benchmark::Counter(allocations / characters);
    state.counters["bytes/page"] = benchmark::Counter(static_cast<double>(channel.fBytes) / static_cast<double>(pages + 2));
}
BENCHMARK(TextPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
