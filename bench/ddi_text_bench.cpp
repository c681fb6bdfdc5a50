// A page of text through the DDI: 60 lines of 80 DejaVu Sans characters
// (10 points at 600 dpi), each line one DrvTextOut with the engine's
// string object, through the device's font choice, the printer stage and
// the PCL 5e writer into a spooler job in a temporary store. Beside it, in
// the same run, the same lines as text graphics handed straight to a
// writer whose bytes are dropped: the DDI page should cost at most three
// times the direct one.
#include "bench/support/bench_services.h"
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "bench/support/printing_device.h"
#include "fonts/code_types.h"
#include "fonts/fonts_classes.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/clip_objects.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/string_objects.h"
#include "tests/fonts/engine_font.h"
#include "winnt/fonts/tt_font_pool_nt.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 60;
constexpr int kColumns = 80;
// Ten points at 600 dpi is 10 * 600 / 72 = 83.3 pixels, taken as 83. Both pages use this one size,
// so their costs stay comparable.
constexpr LONG kEmHeight = 83;
const std::u16string kText = u"The quick brown fox jumps over the lazy dog, 0123456789 times; ÀÉÎÕÜ ßæøå! ";

std::u16string lineText(int line) {
    std::u16string text;
    for (int column = 0; column < kColumns; ++column)
        text.push_back(kText[static_cast<size_t>((line + column) % static_cast<int>(kText.size()))]);
    return text;
}

/// The page's lines as the engine's string objects over one realised font.
struct EngineText {
    FONTOBJ* font = nullptr;
    std::vector<STROBJ*> lines;
    BRUSHOBJ* black = EngCreateSolidBrush(0);
    CLIPOBJ* clip = EngCreateClip();

    // If the font cannot be realised, font stays null and the loop makes no lines. Callers must
    // test font, because draw would then find nothing to refuse and answer 0.
    EngineText() {
        FontRealization realization;
        realization.image = dejaVuSans();
        realization.emHeight = kEmHeight;
        font = realizeFontObject(realization);
        for (int line = 0; font && line < kLines; ++line) {
            StringRealization layout;
            layout.text = lineText(line);
            layout.origin = POINTL{300, 300 + line * 100};
            // Default placement means that the characters follow one another at the font's own
            // advances, so only the origin of the line is given here.
            layout.accel = SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL;
            lines.push_back(realizeStringObject(font, layout));
        }
    }
    // The strings go first because they were realised over the font. The driver is told of the
    // font's end while the font object still exists, so DrvDestroyFont must stay ahead of
    // deleteFontObject.
    ~EngineText() {
        for (STROBJ* line : lines)
            deleteStringObject(line);
        DrvDestroyFont(font);
        deleteFontObject(font);
        EngDeleteBrush(black);
        EngDeleteClip(clip);
    }
    // The destructor frees raw pointers, so a copy would free the same objects twice.
    EngineText(const EngineText&) = delete;
    EngineText& operator=(const EngineText&) = delete;

    // Answers how many lines the driver did not draw; 0 means that the whole page was accepted.
    int draw(SURFOBJ* surface) {
        int refused = 0;
        for (STROBJ* line : lines)
            refused += DrvTextOut(surface, line, font, clip, nullptr, nullptr, black, nullptr, nullptr, 0x0D0D) != TRUE;
        return refused;
    }
};

void DdiTextPage(benchmark::State& state) {
    PrintingDevice device(u"text");
    if (!device.ready()) {
        state.SkipWithError("the printer could not be set up");
        return;
    }
    // Declared after the device so that it is destroyed first: its destructor still calls the
    // driver through DrvDestroyFont.
    EngineText page;
    auto onePage = [&] {
        const bool drawn = DrvStartPage(device.surface()) && page.draw(device.surface()) == 0;
        // DrvSendPage stands first so that the page is ended even when its start or a line was
        // refused; with drawn in front, the && would skip it.
        return DrvSendPage(device.surface()) && drawn;
    };
    if (!page.font || !onePage()) {  // warm: the font and its characters go out
        state.SkipWithError("the driver did not draw the page");
        return;
    }
    for (auto _ : state)
        onePage();
}
BENCHMARK(DdiTextPage)->Unit(benchmark::kMillisecond);

GFontCreationRecord sansRecord(void* platformFont) {
    GFontCreationRecord r;
    r.platformFont = platformFont;
    GFontDescriptionRecord& d = r.description;
    d.xResolution = d.yResolution = 600;
    d.emHeight = kEmHeight;
    d.weight = 400;
    d.charSet = 16;
    d.widthScale = d.heightScale = 1;
    // The range runs from the space to 0xFFFC and so takes in every character of kText, the
    // accented ones included.
    d.firstChar = 32;
    d.lastChar = 0xFFFC;
    d.breakChar = 32;
    d.faceName = "DejaVu Sans";
    // DejaVu Sans is designed on a grid of 2048 units to the em, so at 83 pixels an advance of
    // 1024 units is 41.5 pixels.
    d.unitsPerEm = 2048;
    r.rendering.renderedWeight = 400;
    r.rendering.kindFlags = GFontRenderingRecord::kSendOwnData;
    r.rendering.sourceCodeType = kUnicodeCodes;
    r.rendering.renderMode = 4;
    return r;
}

void DirectTextPage(benchmark::State& state) {
    registerPcl5eWriterClasses();
    registerFontsClasses();
    // Neither this object nor the pool is named again, but as the earlier locals they are built
    // before the font and the writer and destroyed after them.
    const BenchServices services;
    const GTTFontPoolNT pool;
    EngineFont engineFont(dejaVuSans(), kEmHeight);
    const GTTFont font(sansRecord(engineFont.platformFont()), nullptr);
    auto* configuration = new GConfiguration(198);
    GPcl5e writer("PCL", nullptr, configuration, 101, 0, 6, 2);
    DiscardingChannel channel;
    channel.open(u"job");
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    // The document start carries the channel to the writer, so the channel is opened and set
    // before the start is processed. This happens once, outside the timed pages.
    start.setOutputChannel(&channel);
    processAndDrop(writer, start);
    // The graphics are built once, ahead of the timed loop, so a timed page holds the writer's
    // work and not the making of strings.
    std::vector<std::unique_ptr<GTextStringGraphic>> lines;
    for (int line = 0; line < kLines; ++line) {
        const std::u16string text = lineText(line);
        auto* codes = new WORD[text.size()];
        std::vector<GPoint> positions;
        for (size_t column = 0; column < text.size(); ++column) {
            codes[column] = text[column];
            // Characters advance by a fixed 46 pixels here: column 79 stands at 300 + 79 * 46 =
            // 3934. That and the lowest line at 6200 fit in a SHORT.
            positions.push_back({static_cast<SHORT>(300 + column * 46), static_cast<SHORT>(300 + line * 100)});
        }
        lines.emplace_back(new GTextStringGraphic(static_cast<GFont*>(font.copy()), codes, 1, kUnicodeCodes,
                                                  positions.data(), 1, static_cast<WORD>(text.size()), nullptr));
    }
    GPageStart pageStart(0);
    GPageEnd pageEnd(0);
    auto onePage = [&] {
        processAndDrop(writer, pageStart);
        for (auto& line : lines)
            writer.handleTextStringGraphic(line.get());
        processAndDrop(writer, pageEnd);
    };
    onePage();  // warm: the font and its characters go out
    for (auto _ : state)
        onePage();
}
BENCHMARK(DirectTextPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
