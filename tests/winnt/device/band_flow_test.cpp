// Pages drawn in bands through the DDI functions as the engine calls them on
// a banding surface: what each band sends to the writer (nothing when
// undrawn, one image at its rows with source AND destination when drawn),
// text kept as commands in the graphics-only mode placed on the page, the
// caller's objects as they were after each call, and a page end the chain
// refuses at the last band.
#include "winnt/device/render_device_nt.h"

#include "fonts/text_string.h"
#include "graphics/graphic_bundle.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_operation.h"
#include "fonts/text_string_graphic.h"
#include "platform/gdi/brush_objects.h"
#include "winnt/ddi/ddi_functions.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/string_objects.h"
#include "platform/gdi/surfaces.h"
#include "tests/fonts/engine_font.h"
#include "tests/winnt/device/render_device_nt_fixture.h"
#include "winnt/device/band_surface_nt.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// Stands in for the writer: keeps every raster and text graphic, and
/// refuses page ends when asked.
class BandCatcher : public RecordingStage {
public:
    explicit BandCatcher(DWORD id) : RecordingStage(id) {}
    WORD handleRasterGraphic(GRasterGraphic* graphic) override {
        fRasters.emplace_back(graphic);
        return 0;
    }
    WORD handleTextStringGraphic(GTextStringGraphic* graphic) override {
        fTexts.emplace_back(graphic);
        return 0;
    }
    WORD handlePageEnd(GPageEnd* page) override {
        RecordingStage::handlePageEnd(page);
        return fPageEndRefusal;
    }

    std::vector<GCountedRef> fRasters;
    std::vector<GCountedRef> fTexts;
    WORD fPageEndRefusal = 0;
};

struct FontDeleter {
    void operator()(FONTOBJ* pfo) const {
        DrvDestroyFont(pfo);
        deleteFontObject(pfo);
    }
};
using Font = std::unique_ptr<FONTOBJ, FontDeleter>;

struct StringDeleter {
    void operator()(STROBJ* pstro) const { deleteStringObject(pstro); }
};
using String = std::unique_ptr<STROBJ, StringDeleter>;

struct BrushDeleter {
    void operator()(BRUSHOBJ* pbo) const { EngDeleteBrush(pbo); }
};
using Brush = std::unique_ptr<BRUSHOBJ, BrushDeleter>;

struct ClipDeleter {
    void operator()(CLIPOBJ* pco) const { EngDeleteClip(pco); }
};
using Clip = std::unique_ptr<CLIPOBJ, ClipDeleter>;

class BandFlow : public RenderDeviceNTTest {
protected:
    /// A one-bit job in `mode`, its writer replaced, its first page open.
    void begin(WORD mode) {
        setJobDefault(255, static_cast<SHORT>(mode));
        setJobDefault(296, 3, 246);
        fMain.device->setOneBitOutput(1);
        ASSERT_TRUE(ready(fMain));
        ASSERT_NE(writerId(device()), 0u);
        fCatcher = new BandCatcher(writerId(device()));
        replaceWriter(device(), fCatcher);
        ASSERT_TRUE(startJobPage(fJob));
        ASSERT_TRUE(device().isBandingSurface());
        ASSERT_EQ(engineSurfaceBinding(fMain.surface).banding, true);
    }
    void TearDown() override {
        if (fJob)
            endJobPage(fJob);
        RenderDeviceNTTest::TearDown();
    }
    GRenderDeviceNT& device() { return *fMain.device; }
    SURFOBJ* surface() { return fMain.surfaceObject; }
    LONG bandHeight() { return device().bandSurface().bandHeight(); }

    /// Runs the page's bands; `draw` is called in each with its number.
    template <class Draw>
    BOOL playBands(Draw&& draw) {
        POINTL origin{};
        if (!DrvStartBanding(surface(), &origin))
            return FALSE;
        BOOL answer = TRUE;
        for (int number = 1; origin.y != -1 && number < 100; ++number) {
            draw(number);
            answer = DrvNextBand(surface(), &origin);
            if (!answer)
                break;
        }
        return answer;
    }

    GRasterGraphic* raster(size_t index) { return static_cast<GRasterGraphic*>(fCatcher->fRasters.at(index).get()); }

    BandCatcher* fCatcher = nullptr;
    DWORD fJob = 0;
    Brush fBlack{EngCreateSolidBrush(0)};
};

TEST_F(BandFlow, AnUndrawnBandSendsNothingAndADrawnOneIsOneImageAtItsRows) {
    begin(GRenderDevice::kFullRasterMode);
    const LONG height = bandHeight();
    const LONG width = device().bandSurface().scaledPageSize().cx;
    ASSERT_GT(device().bandSurface().bandCount(), 2);
    EXPECT_TRUE(playBands([&](int number) {
        if (number == 2)
            DrvPaint(surface(), nullptr, fBlack.get(), nullptr, 0x0D0D);
    }));
    ASSERT_EQ(fCatcher->fRasters.size(), 1u);
    GRect destination;
    raster(0)->destinationRectangle(destination);
    EXPECT_EQ(destination, (GRect{0, static_cast<SHORT>(height), static_cast<SHORT>(width),
                                  static_cast<SHORT>(2 * height)}));
    auto* operation = static_cast<GRasterOperation*>(
        static_cast<GGraphicBundle*>(raster(0)->peekAttributes())->rasterOperation());
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->rop(), 0x8888);
    EXPECT_EQ(raster(0)->bitmap().bitsPerPixel(), 1);
    EXPECT_EQ(fCatcher->fLog.back(), "page end");
    EXPECT_FALSE(DrvNextBand(surface(), nullptr)) << "the page is over";
}

TEST_F(BandFlow, APageEndTheChainRefusesAtTheLastBandFailsTheBand) {
    begin(GRenderDevice::kFullRasterMode);
    fCatcher->fPageEndRefusal = 1906;
    EXPECT_FALSE(playBands([](int) {}));
    EXPECT_EQ(device().callOrderState(), GRenderDeviceNT::kFailed);
}

TEST_F(BandFlow, TextKeptAsCommandsSitsOnThePageAndLeavesTheCallersObjectsAsTheyWere) {
    begin(GRenderDevice::kGraphicsRasterMode);
    FontRealization realization;
    realization.image = dejaVuSans();
    realization.emHeight = 100;
    Font font(realizeFontObject(realization));
    ASSERT_NE(font, nullptr);
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given);
        StringRealization text;
        text.text = u"Band";
        text.origin = POINTL{100, 200};
        text.positionsGiven = given;
        String string(realizeStringObject(font.get(), text));
        ASSERT_NE(string, nullptr);
        Clip clip(EngCreateClip());
        const RECTL box{50, 100, 900, 300};
        ASSERT_TRUE(EngSetClipRegion(clip.get(), &box, 1, nullptr));
        const STROBJ stringBefore = *string;
        const CLIPOBJ clipBefore = *clip;
        const std::vector<GLYPHPOS> glyphsBefore =
            given ? std::vector<GLYPHPOS>(string->pgp, string->pgp + string->cGlyphs) : std::vector<GLYPHPOS>{};
        fCatcher->fTexts.clear();
        EXPECT_TRUE(playBands([&](int number) {
            if (number == 3) {
                EXPECT_TRUE(DrvTextOut(surface(), string.get(), font.get(), clip.get(), nullptr, nullptr,
                                       fBlack.get(), nullptr, nullptr, 0x0D0D));
            }
        }));
        ASSERT_EQ(fCatcher->fTexts.size(), 1u);
        auto* sent = static_cast<GTextStringGraphic*>(fCatcher->fTexts[0].get());
        EXPECT_EQ(sent->origin().y, 200 + 2 * bandHeight());
        EXPECT_EQ(sent->origin().x, 100);
        EXPECT_EQ(string->pgp, stringBefore.pgp);
        EXPECT_EQ(string->rclBkGround.top, stringBefore.rclBkGround.top);
        EXPECT_EQ(string->rclBkGround.bottom, stringBefore.rclBkGround.bottom);
        EXPECT_EQ(clip->rclBounds.top, clipBefore.rclBounds.top);
        EXPECT_EQ(clip->rclBounds.bottom, clipBefore.rclBounds.bottom);
        EXPECT_EQ(clip->iDComplexity, clipBefore.iDComplexity);
        for (size_t i = 0; i < glyphsBefore.size(); ++i)
            EXPECT_EQ(string->pgp[i].ptl.y, glyphsBefore[i].ptl.y);
        ASSERT_TRUE(device().startPage(surface()));
    }
}

TEST_F(BandFlow, ForcedBlackTextLeavesTheCallersBrushAsItWas) {
    begin(GRenderDevice::kFullRasterMode);
    device().setTextForcedBlack(1);
    FontRealization realization;
    realization.image = dejaVuSans();
    realization.emHeight = 100;
    Font font(realizeFontObject(realization));
    StringRealization text;
    text.text = u"Ink";
    text.origin = POINTL{100, 200};
    String string(realizeStringObject(font.get(), text));
    Brush grey(EngCreateSolidBrush(0x808080));
    const ULONG before = grey->iSolidColor;
    EXPECT_TRUE(playBands([&](int number) {
        if (number == 1) {
            DrvTextOut(surface(), string.get(), font.get(), nullptr, nullptr, nullptr, grey.get(), nullptr, nullptr,
                       0x0D0D);
        }
    }));
    EXPECT_EQ(grey->iSolidColor, before);
}

}  // namespace
