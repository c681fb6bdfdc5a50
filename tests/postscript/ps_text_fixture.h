#pragma once

// A PostScript writer with a page of Letter paper started, for the text
// tests: printer-resident fonts in the configuration, DejaVu fonts realised
// by the engine stand-in, and text runs built from codes and positions.

#include "fonts/bitmap_font.h"
#include "fonts/code_types.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/settings/setting_ids.h"
#include "postscript/ps_downloaded_font.h"
#include "tests/fonts/engine_font.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/postscript/postscript_fixture.h"
#include "tests/support/model_download_memory.h"
#include "winnt/fonts/tt_font_pool_nt.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

/// A printer font: `family` (a list ending in ","), selected by
/// `selection`, in the character sets `sets`, scalable.
inline GDeviceFontDescription psResidentFont(const char* family, const char* selection, std::vector<LONG> sets) {
    return GDeviceFontDescription(family, selection, sets.front(), sets, 400, 0, 32, 0, 1, 0, 0, 0);
}

class PSTextTest : public ::testing::Test {
protected:
    void TearDown() override {
        fRig.fCommands.clear();  // the fonts of the runs go before their bodies' engine fonts
        fKeepers.clear();
    }

    /// A job with the printer fonts `resident` (list 424), font download
    /// kind `downloadKind` (setting 570), the font memory of `fBudgetUnits`
    /// (setting 202, the writer's own 1 MB when 0) and a page of Letter.
    void startTextJob(std::vector<GDeviceFontDescription> resident = {}, SHORT downloadKind = 2) {
        auto* configuration = new GConfiguration(setting::stageConfiguration);
        auto* fonts = new GDeviceFontListComposite();
        auto* list = new GDeviceFontList(424);
        for (const GDeviceFontDescription& font : resident)
            list->addFont(font);
        fonts->add(list);
        configuration->add(fonts);
        if (fBudgetUnits)
            configuration->add(modelDownloadMemory(static_cast<SHORT>(fBudgetUnits)));
        fRig.startJob(configuration, settingsOf(setting::documentState, {{570, downloadKind}, {571, 2}}));
        auto* page = new GState(setting::pageState);
        page->add(letterMedia());
        ASSERT_EQ(fRig.startPage(page), 0);
        fRig.fWriter->emitter().flush();
        fMark = fRig.bytes().size();
    }

    /// What the writer wrote since the last call (the emitter flushed).
    std::string take() {
        fRig.fWriter->emitter().flush();
        std::string text = fRig.bytes().substr(fMark);
        fMark = fRig.bytes().size();
        return text;
    }

    /// Ends the page and the job; answers the whole job.
    std::string finish() {
        EXPECT_EQ(fRig.endPage(), 0);
        EXPECT_EQ(fRig.endDocument(), 0);
        return fRig.bytes();
    }

    static GFontCreationRecord recordOf(const char* face, SHORT emHeight, void* platformFont = nullptr) {
        GFontCreationRecord r;
        r.platformFont = platformFont;
        GFontDescriptionRecord& d = r.description;
        d.xResolution = d.yResolution = 600;
        d.emHeight = emHeight;
        d.ascent = static_cast<SHORT>(emHeight * 93 / 100);
        d.weight = 400;
        d.charSet = 16;
        d.widthScale = d.heightScale = 1;
        d.averageCharWidth = static_cast<SHORT>(emHeight / 2);
        d.maxCharWidth = emHeight;
        d.firstChar = 32;
        d.lastChar = 0xFFFC;
        d.breakChar = 32;
        d.faceName = face;
        d.unitsPerEm = 2048;
        r.rendering.renderedWeight = 400;
        r.rendering.kindFlags = GFontRenderingRecord::kSendOwnData;
        r.rendering.sourceCodeType = kUnicodeCodes;
        r.rendering.renderMode = 4;
        return r;
    }

    /// DejaVu Sans (or the DejaVu face `face`) as a TrueType font of
    /// `emHeight` dots, changed by `adjust`.
    template <class Adjust>
    GTTFont& dejaVu(SHORT emHeight, Adjust adjust, size_t face = 0) {
        fEngineFonts.push_back(std::make_unique<EngineFont>(dejaVuFont(face), emHeight));
        const std::string name = face == 0 ? "DejaVu Sans" : "DejaVu Face " + std::to_string(face);
        GFontCreationRecord r = recordOf(name.c_str(), emHeight, fEngineFonts.back()->platformFont());
        adjust(r);
        fKeepers.push_back(std::make_unique<GTTFont>(r, nullptr));
        return static_cast<GTTFont&>(*fKeepers.back());
    }
    GTTFont& dejaVu(SHORT emHeight = 100) {
        return dejaVu(emHeight, [](GFontCreationRecord&) {});
    }
    /// A font realised by the engine from `image` (kept by the caller).
    GTTFont& trueTypeFrom(const std::vector<BYTE>& image, const char* face, SHORT emHeight = 100) {
        fEngineFonts.push_back(std::make_unique<EngineFont>(image, emHeight));
        fKeepers.push_back(
            std::make_unique<GTTFont>(recordOf(face, emHeight, fEngineFonts.back()->platformFont()), nullptr));
        return static_cast<GTTFont&>(*fKeepers.back());
    }

    /// DejaVu Sans realised by the engine, its TrueType data read from
    /// `image` (kept by the caller), which may be damaged.
    GTTFont& dejaVuReading(const std::vector<BYTE>& image, SHORT emHeight = 100) {
        fEngineFonts.push_back(std::make_unique<EngineFont>(dejaVuSans(), emHeight));
        fEngineFonts.back()->showImage(image);
        const std::string name = "DejaVu Damaged " + std::to_string(fEngineFonts.size());
        fKeepers.push_back(
            std::make_unique<GTTFont>(recordOf(name.c_str(), emHeight, fEngineFonts.back()->platformFont()), nullptr));
        return static_cast<GTTFont&>(*fKeepers.back());
    }

    /// DejaVu Sans as a bitmap font (glyph bitmaps only) of `emHeight` dots.
    GBitmapFont& dejaVuBitmap(SHORT emHeight = 100) {
        fEngineFonts.push_back(std::make_unique<EngineFont>(dejaVuSans(), emHeight));
        GFontCreationRecord r = recordOf("DejaVu Bitmap", emHeight, fEngineFonts.back()->platformFont());
        fKeepers.push_back(std::make_unique<GBitmapFont>(r, nullptr));
        return static_cast<GBitmapFont&>(*fKeepers.back());
    }

    /// A font handle whose records say `face`, for printer-font matches.
    GTTFont& named(const char* face, LONG charSet, SHORT emHeight = 100) {
        return dejaVu(emHeight, [&](GFontCreationRecord& r) {
            r.description.faceName = face;
            r.description.charSet = charSet;
            r.rendering.kindFlags = GFontRenderingRecord::kResidentStandsIn;
        });
    }

    static GFont* handleOn(const GFont& font) { return static_cast<GFont*>(font.copy()); }

    /// A run of `codes` in `codeType` from `origin`, each `step` further.
    GTextStringGraphic* run(const GFont& font, std::vector<WORD> codes, LONG codeType = kUnicodeCodes,
                            GPoint origin = {600, 600}, SHORT step = 60) {
        std::vector<GPoint> positions;
        for (size_t i = 0; i < codes.size(); ++i)
            positions.push_back(GPoint{static_cast<SHORT>(origin.x + step * static_cast<SHORT>(i)), origin.y});
        auto* owned = new WORD[codes.size() + 1];
        std::copy(codes.begin(), codes.end(), owned);
        return new GTextStringGraphic(handleOn(font), owned, 1, codeType, positions.data(), 1,
                                      static_cast<WORD>(codes.size()), nullptr);
    }
    /// Single bytes in `codeType` from `origin`, each advancing by `step`.
    GTextStringGraphic* byteRun(const GFont& font, std::string_view bytes, LONG codeType, GPoint origin = {600, 600},
                                SHORT step = 60) {
        const std::vector<SHORT> advances(bytes.size(), step);
        fByteRuns.emplace_back(bytes);  // the graphic borrows its bytes
        return new GTextStringGraphic(handleOn(font), codeType, fByteRuns.back().data(), advances.data(), 1,
                                      static_cast<WORD>(bytes.size()), origin, nullptr, nullptr);
    }
    static std::vector<WORD> unicode(std::u16string_view text) { return {text.begin(), text.end()}; }

    WORD print(GTextStringGraphic* graphic) { return fRig.send(graphic); }

    FontTestFactory& fFactory = FontTestFactory::make();
    std::unique_ptr<GTTFontPool> fPool{new GTTFontPoolNT};
    std::vector<std::unique_ptr<EngineFont>> fEngineFonts;
    std::vector<std::unique_ptr<GFont>> fKeepers;
    std::deque<std::string> fByteRuns;
    PostScriptRig fRig;
    size_t fMark = 0;
    /// Font memory in units of about 10 KB; 640 lets DejaVu Sans go as Type 42.
    LONG fBudgetUnits = 0;
};
