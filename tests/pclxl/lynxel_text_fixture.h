#pragma once

// A PCL XL writer with a page of Letter paper started, for the text tests:
// printer fonts in the configuration, DejaVu fonts realised by the engine
// stand-in, font doubles, and text runs built from codes and positions.

#include "fonts/bitmap_font.h"
#include "fonts/code_types.h"
#include "fonts/downloaded_font_list.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "tests/fonts/engine_font.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/test_fonts.h"
#include "tests/pclxl/lynxel_fixture.h"
#include "tests/pclxl/xl_font_reader.h"
#include "tests/support/model_download_memory.h"
#include "winnt/fonts/tt_font_pool_nt.h"

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

/// A font double of any technology.
class KindFontImp : public TestFontImp {
public:
    KindFontImp(const GFontCreationRecord& record, LONG kind) : TestFontImp(record), fKind(kind) {}
    LONG fontType() const override { return fKind; }

private:
    LONG fKind;
};

/// A printer font: `family`, selected by `selection`, in the character sets
/// `sets`, scalable unless `height` is given, at `location`.
inline GDeviceFontDescription xlResidentFont(const char* family, const char* selection, std::vector<LONG> sets,
                                             LONG location = 0, SHORT height = 0) {
    return GDeviceFontDescription(family, selection, sets.front(), sets, 400, 0, 32, 0, height ? 0 : 1, height, 0,
                                  location);
}

/// One writer for the text tests; a table of cases makes one per case.
class LynxelTextRig : public LynxelRig {
public:
    static constexpr WORD kLetter = 2;

    LynxelTextRig() = default;
    LynxelTextRig(const LynxelTextRig&) = delete;
    LynxelTextRig& operator=(const LynxelTextRig&) = delete;
    ~LynxelTextRig() {
        fCommands.clear();  // the fonts of the runs go before their bodies' engine fonts
        fKeepers.clear();
    }

    /// A job with the printer fonts `resident` (one list), budget `limit`
    /// (0: the default), edge to edge or not, and a page of Letter.
    void startTextJob(std::vector<GDeviceFontDescription> resident = {}, DWORD limit = 0, bool edgeToEdge = false) {
        auto* configuration = new GConfiguration(setting::stageConfiguration);
        auto* fonts = new GDeviceFontListComposite();
        auto* list = new GDeviceFontList(1);
        for (const GDeviceFontDescription& font : resident)
            list->addFont(font);
        fonts->add(list);
        configuration->add(fonts);
        configuration->add(mapOf(setting::mediaSizeMap, {{kLetter, new GStringAttribute("LETTER", 0)}}));
        if (limit != 0)
            configuration->add(modelDownloadMemory(static_cast<SHORT>(limit / 10485)));
        GState* document = nullptr;
        if (edgeToEdge) {
            document = new GState(setting::documentState);
            document->add(new GValueAttribute(1, setting::edgeToEdge));
        }
        startJob(configuration, document);
        ASSERT_EQ(startPage(letterPage()), 0);
        take();
    }

    static GState* letterPage() {
        auto* page = new GState(setting::pageState);
        page->add(new GMedia("Letter", {5100, 6600}, {4800, 6360}, {100, 120}, 0, kLetter, 600, 600, 259, 0, "",
                             "Plain"));
        return page;
    }

    /// The creation record of a 600-dpi font `face` of `emHeight` dots.
    static GFontCreationRecord recordOf(const char* face, SHORT emHeight, void* platformFont = nullptr) {
        GFontCreationRecord r;
        r.platformFont = platformFont;
        GFontDescriptionRecord& d = r.description;
        d.xResolution = d.yResolution = 600;
        d.emHeight = emHeight;
        d.ascent = static_cast<SHORT>(emHeight * 93 / 100);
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

    /// DejaVu Sans (or `image`, kept by the caller) as a TrueType font of
    /// `emHeight` dots, changed by `adjust`.
    template <class Adjust>
    GTTFont& dejaVu(SHORT emHeight, Adjust adjust, const std::vector<BYTE>* image = nullptr) {
        fEngineFonts.push_back(std::make_unique<EngineFont>(dejaVuSans(), emHeight));
        if (image)
            fEngineFonts.back()->showImage(*image);
        GFontCreationRecord r = recordOf("DejaVu Sans", emHeight, fEngineFonts.back()->platformFont());
        adjust(r);
        fKeepers.push_back(std::make_unique<GTTFont>(r, nullptr));
        return static_cast<GTTFont&>(*fKeepers.back());
    }
    GTTFont& dejaVu(SHORT emHeight = 83) {
        return dejaVu(emHeight, [](GFontCreationRecord&) {});
    }

    /// DejaVu Sans as a bitmap font of `emHeight` dots named `face`.
    GBitmapFont& dejaVuBitmap(SHORT emHeight, const char* face = "DejaVu Bitmap") {
        fEngineFonts.push_back(std::make_unique<EngineFont>(dejaVuSans(), emHeight));
        fKeepers.push_back(
            std::make_unique<GBitmapFont>(recordOf(face, emHeight, fEngineFonts.back()->platformFont()), nullptr));
        return static_cast<GBitmapFont&>(*fKeepers.back());
    }

    /// A font double of technology `kind`.
    template <class Adjust>
    GFont& fontDouble(const char* face, SHORT emHeight, LONG kind, Adjust adjust) {
        GFontCreationRecord r = recordOf(face, emHeight);
        adjust(r);
        fKeepers.push_back(std::make_unique<TestFont>(new KindFontImp(r, kind), nullptr));
        return *fKeepers.back();
    }

    static GFont* handleOn(const GFont& font) { return static_cast<GFont*>(font.copy()); }

    /// A run of 16-bit `codes` in `codeType`, x advancing by `step` from
    /// `origin`.
    GTextStringGraphic* run(const GFont& font, std::vector<WORD> codes, LONG codeType, GPoint origin = {600, 600},
                            SHORT step = 40) {
        std::vector<GPoint> positions;
        for (size_t i = 0; i < codes.size(); ++i)
            positions.push_back(GPoint{static_cast<SHORT>(origin.x + step * static_cast<SHORT>(i)), origin.y});
        auto* owned = new WORD[codes.size() + 1];
        std::copy(codes.begin(), codes.end(), owned);
        return new GTextStringGraphic(handleOn(font), owned, 1, codeType, positions.data(), 1,
                                      static_cast<WORD>(codes.size()), nullptr);
    }

    /// A run of single bytes in `codeType` from `origin`, each advancing by
    /// `step`.
    GTextStringGraphic* byteRun(const GFont& font, std::string_view bytes, LONG codeType, GPoint origin = {600, 600},
                                SHORT step = 40) {
        const std::vector<SHORT> advances(bytes.size(), step);
        fByteRuns.emplace_back(bytes);  // the graphic borrows its bytes
        return new GTextStringGraphic(handleOn(font), codeType, fByteRuns.back().data(), advances.data(), 1,
                                      static_cast<WORD>(bytes.size()), origin, nullptr, nullptr);
    }

    /// Sends a run; answers the operators it wrote.
    std::vector<XLOp> print(GTextStringGraphic* graphic) {
        EXPECT_EQ(send(graphic), 0);
        return takeRead().ops;
    }

    /// Every operator of the job so far, from the start.
    std::vector<XLOp> allOps() {
        xlFlushStream(fWriter->stream());
        const std::vector<uint8_t> bytes(fChannel.fBytes.begin(), fChannel.fBytes.end());
        const XLReadResult read = readXL(bytes);
        EXPECT_EQ(read.fault, "") << "at " << read.faultOffset;
        return read.ops;
    }

    /// The font table of the whole job so far; it must hold.
    XLFontTable fontTable(const std::set<std::string>& resident = {}) {
        const XLFontTable table = readFontTable(allOps(), resident);
        EXPECT_EQ(table.fault, "");
        return table;
    }

    static std::vector<WORD> unicode(std::u16string_view text) { return {text.begin(), text.end()}; }

    FontTestFactory& fFactory = FontTestFactory::make();
    std::unique_ptr<GTTFontPool> fPool{new GTTFontPoolNT};
    std::vector<std::unique_ptr<EngineFont>> fEngineFonts;
    std::vector<std::unique_ptr<GFont>> fKeepers;
    std::deque<std::string> fByteRuns;
};

class LynxelTextTest : public ::testing::Test, public LynxelTextRig {};

/// The operator codes of `ops`, in order.
inline std::vector<uint8_t> codesOf(const std::vector<XLOp>& ops) {
    std::vector<uint8_t> codes;
    for (const XLOp& op : ops)
        codes.push_back(op.code);
    return codes;
}

inline size_t countOf(const std::vector<XLOp>& ops, uint8_t code) {
    size_t n = 0;
    for (const XLOp& op : ops)
        n += op.code == code;
    return n;
}

inline const XLOp* firstOf(const std::vector<XLOp>& ops, uint8_t code) {
    for (const XLOp& op : ops) {
        if (op.code == code)
            return &op;
    }
    return nullptr;
}
