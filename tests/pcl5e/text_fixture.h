#pragma once

// A PCL 5e writer with a page of Letter paper started, for the text tests:
// printer fonts in the configuration, DejaVu fonts realised by the engine
// stand-in, font doubles, and text runs built from codes and positions.

#include "fonts/bitmap_font.h"
#include "fonts/code_types.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "pcl5e/pcl5e_downloaded_font.h"
#include "tests/fonts/engine_font.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/test_fonts.h"
#include "tests/pcl5e/writer_fixture.h"
#include "tests/support/model_download_memory.h"
#include "tests/support/pcl_soft_font_reader.h"
#include "winnt/fonts/tt_font_pool_nt.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class TextTest : public WriterTest {
protected:
    static constexpr WORD kLetter = 2;

    void TearDown() override {
        fCommands.clear();  // the fonts of the runs go before their bodies' engine fonts
        fKeepers.clear();
    }

    /// A job with capability 0 or without, the printer fonts `resident`
    /// (one list), budget `limit` (0: the default) and a page of Letter.
    void startTextJob(bool capabilityZero, std::vector<GDeviceFontDescription> resident = {}, DWORD limit = 0,
                      GState* page = nullptr) {
        GConfiguration* configuration = configurationWithCapabilities(capabilityZero ? std::initializer_list<DWORD>{0}
                                                                                     : std::initializer_list<DWORD>{});
        auto* fonts = new GDeviceFontListComposite();
        auto* list = new GDeviceFontList(1);
        for (const GDeviceFontDescription& font : resident)
            list->addFont(font);
        fonts->add(list);
        configuration->add(fonts);
        configuration->add(mapOf(setting::mediaSizeMap, {{kLetter, new GSelectionString("#1B&l2A", kLetter, 0)}}));
        if (limit != 0)
            configuration->add(modelDownloadMemory(static_cast<SHORT>(limit / 10485)));
        startJob(configuration);
        if (!page) {
            page = new GState(setting::pageState);
            page->add(new GMedia("Letter", {5100, 6600}, {4800, 6360}, {150, 120}, 0, kLetter, 600, 600, 259, 0, "",
                                 "Plain"));
        }
        ASSERT_EQ(startPage(page), 0);
        take();
    }

    /// The creation record of a 600-dpi font `face` of `emHeight` dots.
    static GFontCreationRecord recordOf(const char* face, SHORT emHeight, void* platformFont = nullptr) {
        GFontCreationRecord r;
        r.platformFont = platformFont;
        GFontDescriptionRecord& d = r.description;
        d.xResolution = d.yResolution = 600;
        d.emHeight = emHeight;
        d.ascent = static_cast<SHORT>(emHeight * 93 / 100);
        d.internalLeading = static_cast<SHORT>(emHeight / 6);
        d.weight = 400;
        d.charSet = 4;
        d.widthScale = d.heightScale = 1;
        d.averageCharWidth = static_cast<SHORT>(emHeight / 2);
        d.maxCharWidth = emHeight;
        d.firstChar = 32;
        d.lastChar = 255;
        d.breakChar = 32;
        d.faceName = face;
        d.unitsPerEm = 2048;
        r.rendering.renderedWeight = 400;
        r.rendering.sourceCodeType = kUnicodeCodes;
        return r;
    }

    /// A DejaVu TrueType font of `emHeight` dots, changed by `adjust`; the
    /// answer is a handle the test keeps, of which each run takes a copy.
    template <class Adjust>
    GTTFont& dejaVu(SHORT emHeight, Adjust adjust, size_t face = 0) {
        fEngineFonts.push_back(std::make_unique<EngineFont>(dejaVuFont(face), emHeight));
        const std::string name = face == 0 ? "DejaVu Sans" : "DejaVu Face " + std::to_string(face);
        GFontCreationRecord r = recordOf(name.c_str(), emHeight, fEngineFonts.back()->platformFont());
        adjust(r);
        fKeepers.push_back(std::make_unique<GTTFont>(r, nullptr));
        return static_cast<GTTFont&>(*fKeepers.back());
    }
    /// DejaVu Sans realised by the engine, its TrueType data read from
    /// `image` (kept by the caller), which may be damaged.
    GTTFont& dejaVuReading(const std::vector<BYTE>& image, SHORT emHeight = 83) {
        fEngineFonts.push_back(std::make_unique<EngineFont>(dejaVuSans(), emHeight));
        fEngineFonts.back()->showImage(image);
        const std::string name = "DejaVu Damaged " + std::to_string(fEngineFonts.size());
        fKeepers.push_back(
            std::make_unique<GTTFont>(recordOf(name.c_str(), emHeight, fEngineFonts.back()->platformFont()), nullptr));
        return static_cast<GTTFont&>(*fKeepers.back());
    }

    GTTFont& dejaVu(SHORT emHeight = 83) {
        return dejaVu(emHeight, [](GFontCreationRecord&) {});
    }

    /// DejaVu Sans as a bitmap font (glyph bitmaps only) of `emHeight` dots.
    template <class Adjust>
    GBitmapFont& dejaVuBitmap(SHORT emHeight, Adjust adjust) {
        fEngineFonts.push_back(std::make_unique<EngineFont>(dejaVuSans(), emHeight));
        GFontCreationRecord r = recordOf("DejaVu Bitmap", emHeight, fEngineFonts.back()->platformFont());
        adjust(r);
        fKeepers.push_back(std::make_unique<GBitmapFont>(r, nullptr));
        return static_cast<GBitmapFont&>(*fKeepers.back());
    }

    /// A font double: a bitmap-font body answering from its records.
    template <class Adjust>
    GFont& fontDouble(const char* face, SHORT emHeight, Adjust adjust) {
        GFontCreationRecord r = recordOf(face, emHeight);
        adjust(r);
        fKeepers.push_back(std::make_unique<TestFont>(new TestFontImp(r), nullptr));
        return *fKeepers.back();
    }

    /// Another handle on the body of `font`.
    static GFont* handleOn(const GFont& font) { return static_cast<GFont*>(font.copy()); }

    /// A run of `codes` in `codeType` at `positions` (x advancing by `step`
    /// from `origin` when none are given).
    GTextStringGraphic* run(const GFont& font, std::vector<WORD> codes, LONG codeType, GPoint origin = {600, 600},
                            SHORT step = 40, LONG defaultPlacement = 1, std::vector<GPoint> positions = {}) {
        if (positions.empty()) {
            for (size_t i = 0; i < codes.size(); ++i)
                positions.push_back(GPoint{static_cast<SHORT>(origin.x + step * static_cast<SHORT>(i)), origin.y});
        }
        auto* owned = new WORD[codes.size() + 1];
        std::copy(codes.begin(), codes.end(), owned);
        return new GTextStringGraphic(handleOn(font), owned, 1, codeType, positions.data(), defaultPlacement,
                                      static_cast<WORD>(codes.size()), nullptr);
    }

    /// A run of single bytes in `codeType` from `origin`, each advancing by
    /// `step`.
    GTextStringGraphic* byteRun(const GFont& font, std::string_view bytes, LONG codeType, GPoint origin = {600, 600},
                                SHORT step = 40, LONG defaultPlacement = 1) {
        const std::vector<SHORT> advances(bytes.size(), step);
        fByteRuns.emplace_back(bytes);  // the graphic borrows its bytes
        return new GTextStringGraphic(handleOn(font), codeType, fByteRuns.back().data(), advances.data(),
                                      defaultPlacement, static_cast<WORD>(bytes.size()), origin, nullptr, nullptr);
    }

    /// Sends a run and reads what the writer wrote.
    PclReadResult print(GTextStringGraphic* graphic) {
        EXPECT_EQ(send(graphic), 0);
        return takeRead();
    }

    static std::vector<WORD> unicode(std::u16string_view text) { return {text.begin(), text.end()}; }

    FontTestFactory& fFactory = FontTestFactory::make();
    std::unique_ptr<GTTFontPool> fPool{new GTTFontPoolNT};
    std::vector<std::unique_ptr<EngineFont>> fEngineFonts;
    std::vector<std::unique_ptr<GFont>> fKeepers;
    std::deque<std::string> fByteRuns;
};

/// A printer font: `family`, selected by `selection`, in the character sets
/// `sets`, scalable unless `height` is given, at `location`.
inline GDeviceFontDescription residentFont(const char* family, const char* selection, std::vector<LONG> sets,
                                           LONG location = 0, SHORT height = 0, LONG scalableKind = 1) {
    return GDeviceFontDescription(family, selection, sets.front(), sets, 400, 0, 32, 0, height ? 0 : scalableKind,
                                  height, 0, location);
}
