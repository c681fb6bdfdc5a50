// Pages drawn in bands through the DDI functions as the engine calls them on
// a banding surface: what each band sends to the writer (nothing when
// undrawn, one image at its rows with source AND destination when drawn),
// text kept as commands in the graphics-only mode placed on the page, the
// caller's objects as they were after each call, and a page end the chain
// refuses at the last band.
#include "winnt/device/render_device_nt.h"

#include "fonts/text_string.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "graphics/graphic_bundle.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_operation.h"
#include "fonts/text_string_graphic.h"
#include "platform/gdi/brush_objects.h"
#include "winnt/ddi/ddi_functions.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/string_objects.h"
#include "platform/gdi/surfaces.h"
#include "platform/gdi/engine_drawing.h"
#include "platform/gdi/palettes.h"
#include "platform/gdi/translate_objects.h"
#include "tests/fonts/engine_font.h"
#include "tests/support/pcl5e_reader.h"
#include "tests/winnt/device/render_device_nt_fixture.h"
#include "tests/support/engine_objects.h"
#include "tests/winnt/device/driver_text_objects.h"
#include "winnt/device/band_surface_nt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <malloc.h>
#include <random>
#include <initializer_list>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Stands in for the writer: keeps every raster and text graphic, and
/// refuses page ends when asked.
class BandCatcher : public RecordingStage {
public:
    explicit BandCatcher(DWORD id) : RecordingStage(id) {}
    // The raster is stored before the hook runs, so a hook can already find it in fRasters. The
    // reference kept here lets a test look at the graphic after the call has returned; the answer
    // 0 lets the chain go on.
    WORD handleRasterGraphic(GRasterGraphic* graphic) override {
        fRasters.emplace_back(graphic);
        if (fOnRaster)
            fOnRaster();
        return 0;
    }
    // begin() stores the wanted scale before it opens the first page, so the answer is in place
    // when the chain asks. Without one, the default-built factors are given back.
    GScaleFactors pageScale(GState*, GState*, LONG, LONG*) override { return fScale; }
    WORD handleTextStringGraphic(GTextStringGraphic* graphic) override {
        fTexts.emplace_back(graphic);
        return 0;
    }
    // The base class handles the page end first, whatever the answer will be. fPageEndRefusal then
    // decides: 0 accepts the page, while a value such as 1906 is handed back as an error and makes
    // the last band fail.
    WORD handlePageEnd(GPageEnd* page) override {
        RecordingStage::handlePageEnd(page);
        return fPageEndRefusal;
    }

    // Graphics in the order they arrived, added up over all pages of a test. A test that plays
    // several pages and expects a count for each must clear the list in between.
    std::vector<GCountedRef> fRasters;
    std::vector<GCountedRef> fTexts;
    WORD fPageEndRefusal = 0;
    GScaleFactors fScale;
    /// Runs while the band is sent, its bitmap still drawn.
    std::function<void()> fOnRaster;
};

/// The pixels of a bitmap's first `rows` rows that are not white.
size_t darkPixels(const SURFOBJ& surface, LONG rows) {
    size_t dark = 0;
    // The band bitmap can have more rows than the band, so the caller passes the band's height.
    // Taking the smaller of the two keeps the loop inside a bitmap that has fewer rows than asked
    // for.
    for (LONG y = 0; y < std::min(rows, surface.sizlBitmap.cy); ++y) {
        // The offset is computed in ptrdiff_t so that a tall bitmap does not overflow LONG, and a
        // negative lDelta, as in a bottom-up bitmap, steps correctly from the top row.
        const auto* row = static_cast<const BYTE*>(surface.pvScan0) + std::ptrdiff_t{y} * surface.lDelta;
        for (LONG x = 0; x < surface.sizlBitmap.cx; ++x) {
            switch (surface.iBitmapFormat) {
            // A set bit is white and the leftmost pixel is the highest bit of its byte: x = 10
            // looks at byte 1 with mask 0x20 and counts when that bit is clear.
            case BMF_1BPP: dark += (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 1; break;
            case BMF_8BPP: dark += row[x] != 0xFF ? 1 : 0; break;
            // The three bytes ANDed together give 0xFF just when all of them are 0xFF, so a pixel
            // with a single lower component already counts as dark.
            default: dark += (row[3 * x] & row[3 * x + 1] & row[3 * x + 2]) != 0xFF ? 1 : 0; break;
            }
        }
    }
    return dark;
}

// Fixture for a page played band by band. A test calls begin() first, which sets up the job and
// opens page one; playBands() then takes that page to its end. Drawing another page needs
// device().startPage() first. TearDown ends whatever job fJob still names.
class BandFlow : public RenderDeviceNTTest {
protected:
    /// A job in `mode` at `bits` a pixel (1, 8 or 24), its writer replaced
    /// unless the job file is wanted, the page scaled by the chain when
    /// `scale` is given, its first page open.
    void begin(WORD mode, bool catchWriter = true, int bits = 1, std::optional<GScaleFactors> scale = {}) {
        // The settings go in before ready(), and the depth takes two of them: 1 bit is color mode
        // 3 with one-bit output, 8 bits is mode 1 with one-bit output, and 24 bits is mode 0
        // without it.
        setJobDefault(setting::renderingMode, static_cast<SHORT>(mode));
        setJobDefault(setting::colorMode, bits == 1 ? 3 : bits == 8 ? 1 : 0, 246);
        fMain.device->setOneBitOutput(bits == 24 ? 0 : 1);
        // The printer lets the chain scale pages: a scaling capability set
        // with neither refusal bit.
        if (scale)
            fMain.device->configuration()->findById(setting::capabilitiesGroup)->add(new GCapabilities(135, 8));
        ASSERT_TRUE(ready(fMain));
        // The catcher is built with the id of the writer it replaces, so the chain must have a
        // writer by now; an id of 0 would leave nothing to replace.
        ASSERT_NE(writerId(device()), 0u);
        if (catchWriter) {
            fCatcher = new BandCatcher(writerId(device()));
            if (scale)
                fCatcher->fScale = *scale;
            // The swap comes after ready() and before the page is opened, so the whole first page
            // reaches the catcher. fCatcher is a plain pointer for the tests to look through; the
            // fixture does not delete it.
            replaceWriter(device(), fCatcher);
        }
        ASSERT_TRUE(startJobPage(fJob));
        ASSERT_TRUE(device().isBandingSurface());
        // The device and the engine's record of the surface must agree on banding, since the tests
        // play the engine's part by calling the banding functions themselves.
        ASSERT_EQ(engineSurfaceBinding(fMain.surface).banding, true);
    }
    void TearDown() override {
        // fJob is 0 when begin() stopped at a failed assertion before a job existed, or when a
        // test ended the job itself. There is then nothing to end.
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
        // Bands are numbered from 1. On a page of four bands `draw` runs with 1 to 4, and the
        // fourth DrvNextBand finishes the page and sets origin.y to -1, which ends the loop. A
        // FALSE from either banding function becomes the result.
        POINTL origin{};
        if (!DrvStartBanding(surface(), &origin))
            return FALSE;
        BOOL answer = TRUE;
        // The limit of 100 keeps a driver that does not report the end of the page from looping
        // forever.
        for (int number = 1; origin.y != -1 && number < 100; ++number) {
            draw(number);
            // This one call finishes the band just drawn and sets up the next, so everything for a
            // band has to be drawn before it. On the last band it ends the page as well, which is
            // where a refused page end shows.
            answer = DrvNextBand(surface(), &origin);
            if (!answer)
                break;
        }
        return answer;
    }

    // at() throws when fewer rasters came than the test expects, instead of reading past the list.
    // The cast holds because handleRasterGraphic is what fills fRasters.
    GRasterGraphic* raster(size_t index) { return static_cast<GRasterGraphic*>(fCatcher->fRasters.at(index).get()); }

    BandCatcher* fCatcher = nullptr;
    DWORD fJob = 0;
    EngineBrush fBlack{EngCreateSolidBrush(0)};
};

TEST_F(BandFlow, AnUndrawnBandSendsNothingAndADrawnOneIsOneImageAtItsRows) {
    begin(GRenderDevice::kFullRasterMode);
    const LONG height = bandHeight();
    const LONG width = device().bandSurface().scaledPageSize().cx;
    // With more than two bands, the second has undrawn bands on both sides and is not the last, so
    // it has the full band height that the expected rectangle relies on.
    ASSERT_GT(device().bandSurface().bandCount(), 2);
    EXPECT_TRUE(playBands([&](int number) {
        if (number == 2)
            DrvPaint(surface(), nullptr, fBlack.get(), nullptr, 0x0D0D);
    }));
    ASSERT_EQ(fCatcher->fRasters.size(), 1u);
    GRect destination;
    raster(0)->destinationRectangle(destination);
    // Band 2 starts one band height down the page. With bands of 2192 rows the image must cover
    // rows 2192 to 4384, over the full width.
    EXPECT_EQ(destination, (GRect{0, static_cast<SHORT>(height), static_cast<SHORT>(width),
                                  static_cast<SHORT>(2 * height)}));
    auto* operation = static_cast<GRasterOperation*>(
        static_cast<GGraphicBundle*>(raster(0)->peekAttributes())->rasterOperation());
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->rop(), 0x8888);
    EXPECT_EQ(raster(0)->bitmap().bitsPerPixel(), 1);
    EXPECT_EQ(fCatcher->fLog.back(), "page end");
    // The last DrvNextBand inside playBands has already ended the page, so one more call must be
    // refused.
    EXPECT_FALSE(DrvNextBand(surface(), nullptr)) << "the page is over";
}

TEST_F(BandFlow, APageEndTheChainRefusesAtTheLastBandFailsTheBand) {
    begin(GRenderDevice::kFullRasterMode);
    // Set after begin(), which creates the catcher. Nothing is drawn in this test, so no band
    // sends an image and the failure can come from the page end alone.
    fCatcher->fPageEndRefusal = 1906;
    EXPECT_FALSE(playBands([](int) {}));
    EXPECT_EQ(device().callOrderState(), GRenderDeviceNT::kFailed);
}

TEST_F(BandFlow, TextKeptAsCommandsSitsOnThePageAndLeavesTheCallersObjectsAsTheyWere) {
    begin(GRenderDevice::kGraphicsRasterMode);
    FontRealization realization;
    realization.image = dejaVuSans();
    realization.emHeight = 100;
    DriverFont font(realizeFontObject(realization));
    ASSERT_NE(font, nullptr);
    // The string is tried with its glyph positions supplied and without them, because the driver
    // gets the positions in a different way in each case and has to leave the string alone in
    // both.
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given);
        StringRealization text;
        text.text = u"Band";
        text.origin = POINTL{100, 200};
        text.positionsGiven = given;
        DriverString string(realizeStringObject(font.get(), text));
        ASSERT_NE(string, nullptr);
        EngineClip clip(EngCreateClip());
        const RECTL box{50, 100, 900, 300};
        ASSERT_TRUE(EngSetClipRegion(clip.get(), &box, 1, nullptr));
        // These are shallow copies, enough to compare pointers and bounds later. The glyph
        // positions need a copy of their own, since the saved pgp would point at the same array
        // the driver might change.
        const STROBJ stringBefore = *string;
        const CLIPOBJ clipBefore = *clip;
        const std::vector<GLYPHPOS> glyphsBefore =
            given ? std::vector<GLYPHPOS>(string->pgp, string->pgp + string->cGlyphs) : std::vector<GLYPHPOS>{};
        // The catcher is shared by both passes, and each pass expects exactly one text.
        fCatcher->fTexts.clear();
        EXPECT_TRUE(playBands([&](int number) {
            // The coordinates handed over are relative to the band, so drawing in band 3 tests the
            // move to page coordinates by two band heights.
            if (number == 3) {
                EXPECT_TRUE(DrvTextOut(surface(), string.get(), font.get(), clip.get(), nullptr, nullptr,
                                       fBlack.get(), nullptr, nullptr, 0x0D0D));
            }
        }));
        ASSERT_EQ(fCatcher->fTexts.size(), 1u);
        auto* sent = static_cast<GTextStringGraphic*>(fCatcher->fTexts[0].get());
        // The string was given at row 200 of band 3, so it belongs at 200 plus two band heights on
        // the page: 4584 if a band has 2192 rows. Bands span the full width, so x stays 100.
        EXPECT_EQ(sent->origin().y, 200 + 2 * bandHeight());
        EXPECT_EQ(sent->origin().x, 100);
        // The pointer itself must be the old one: positions the driver shifted into an array of
        // its own may not stay attached to the string.
        EXPECT_EQ(string->pgp, stringBefore.pgp);
        EXPECT_EQ(string->rclBkGround.top, stringBefore.rclBkGround.top);
        EXPECT_EQ(string->rclBkGround.bottom, stringBefore.rclBkGround.bottom);
        EXPECT_EQ(clip->rclBounds.top, clipBefore.rclBounds.top);
        EXPECT_EQ(clip->rclBounds.bottom, clipBefore.rclBounds.bottom);
        EXPECT_EQ(clip->iDComplexity, clipBefore.iDComplexity);
        for (size_t i = 0; i < glyphsBefore.size(); ++i)
            EXPECT_EQ(string->pgp[i].ptl.y, glyphsBefore[i].ptl.y);
        // playBands has ended the page, so a new one must be open before the next pass can start
        // banding.
        ASSERT_TRUE(device().startPage(surface()));
    }
}

// The parameter is the number of bits a pixel, passed on to begin().
class ScaledBandText : public BandFlow, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Depths, ScaledBandText, ::testing::Values(1, 8, 24));

TEST_P(ScaledBandText, ScaledTextReachesBandsOfEveryDepth) {
    {
        const int bits = GetParam();
        // At half scale the text, given at (400, 600) with an em of 200, lands near (200, 300)
        // with an em of about 100. That is inside the first band, so a single raster is expected.
        begin(GRenderDevice::kFullRasterMode, true, bits, GScaleFactors{0.5F, 0.5F});
        ASSERT_EQ(device().isPageScaled(), 1);
        FontRealization realization;
        realization.image = dejaVuSans();
        realization.emHeight = 200;
        DriverFont font(realizeFontObject(realization));
        StringRealization text;
        text.text = u"Scaled";
        text.origin = POINTL{400, 600};
        DriverString string(realizeStringObject(font.get(), text));
        size_t dark = 0;
        // Counts the band's own rows and adds them up over all rasters. The hook holds `dark` by
        // reference, so no raster may be sent once this block has been left.
        fCatcher->fOnRaster = [&] { dark += darkPixels(*device().bandSurface().surface(), bandHeight()); };
        EXPECT_TRUE(playBands([&](int number) {
            if (number == 1) {
                EXPECT_TRUE(DrvTextOut(surface(), string.get(), font.get(), nullptr, nullptr, nullptr, fBlack.get(),
                                       nullptr, nullptr, 0x0D0D));
            }
        }));
        ASSERT_EQ(fCatcher->fRasters.size(), 1u);
        EXPECT_GT(dark, 500u) << "the glyphs are on the band";
        // Glyphs so far apart that no bitmap holds them all: the call
        // fails, nothing is left behind.
        ASSERT_TRUE(device().startPage(surface()));
        // The banding functions are called directly here, because the failing text call and the
        // steps after it have to be checked one by one.
        POINTL origin{};
        ASSERT_TRUE(DrvStartBanding(surface(), &origin));
        ASSERT_NE(string->pgp, nullptr);
        GLYPHPOS& last = string->pgp[string->cGlyphs - 1];
        const POINTL kept = last.ptl;
        // The other glyphs keep their places while the last moves about 134 million pixels right
        // and down. A box around all of them is then far too large for a bitmap.
        last.ptl = POINTL{kept.x + 0x7FFFFFF, kept.y + 0x7FFFFFF};
        EXPECT_FALSE(DrvTextOut(surface(), string.get(), font.get(), nullptr, nullptr, nullptr, fBlack.get(), nullptr,
                                nullptr, 0x0D0D));
        last.ptl = kept;
        // The failed call must not spoil the page: its remaining bands still step through to the
        // end.
        while (origin.y != -1)
            ASSERT_TRUE(DrvNextBand(surface(), &origin));
    }
}

// The engine would draw a band asked for below the page's resolution with
// its own glyphs and dashes at that size; the band bitmap scales every call
// of the page drawn at full size instead.
TEST_F(BandFlow, APageScaledDownIsAskedForAtItsOwnResolutionAndTheBandScalesIt) {
    begin(GRenderDevice::kFullRasterMode, true, 1, GScaleFactors{0.5F, 0.5F});
    // The surface keeps the unscaled page size, which is what the band information is compared
    // with.
    const SIZEL page = surface()->sizlBitmap;
    POINTL origin{};
    ASSERT_TRUE(DrvStartBanding(surface(), &origin));
    PERBANDINFO info{};
    ASSERT_EQ(DrvQueryPerBandInfo(surface(), &info), 1u);
    EXPECT_EQ(info.ulHorzRes, static_cast<ULONG>(page.cx));
    EXPECT_EQ(info.ulVertRes, static_cast<ULONG>(page.cy));
    EXPECT_EQ(info.szlBand.cx, page.cx);
    // At half scale one band row stands for two page rows, and one more row is added: a band of
    // 2192 rows answers 4385.
    EXPECT_EQ(info.szlBand.cy, 2 * bandHeight() + 1) << "a band's rows on the page";
    EXPECT_EQ(device().bandSurface().isScaled(), 1);
    // Steps to the end so that the page is closed before TearDown ends the job.
    while (origin.y != -1)
        ASSERT_TRUE(DrvNextBand(surface(), &origin));
}

TEST_F(BandFlow, ForcedBlackTextLeavesTheCallersBrushAsItWas) {
    begin(GRenderDevice::kFullRasterMode);
    // Switched on for the device after begin(). The driver then has to print a grey brush as black
    // without writing the black into the brush it was lent.
    device().setTextForcedBlack(1);
    FontRealization realization;
    realization.image = dejaVuSans();
    realization.emHeight = 100;
    DriverFont font(realizeFontObject(realization));
    StringRealization text;
    text.text = u"Ink";
    text.origin = POINTL{100, 200};
    DriverString string(realizeStringObject(font.get(), text));
    // Grey differs from black, so a forced color written into the caller's brush would show in
    // iSolidColor afterwards.
    EngineBrush grey(EngCreateSolidBrush(0x808080));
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

namespace {

/// The calls a page is drawn with: the driver's, or the engine's own for
/// the reference (the same signatures).
struct PageCalls {
    // Both tables are filled by position, once with the Eng functions and once with the Drv
    // functions, so a change of order here must be made there too.
    PFN_DrvFillPath fillPath;
    PFN_DrvStrokePath strokePath;
    PFN_DrvPaint paint;
    PFN_DrvBitBlt bitBlt;
    PFN_DrvTextOut textOut;
};

// Builds a closed figure from page pixels as seen by the band whose top is `up`. Multiplying by 16
// gives the 28.4 fixed point of paths: the corner (100, 2500) with `up` 2192 becomes row 308,
// stored as 4928. Rows above the band come out negative and are left to the clip.
EnginePath polygon(std::initializer_list<POINTL> corners, LONG up) {
    EnginePath path(EngCreatePath());
    bool first = true;
    for (const POINTL& corner : corners) {
        POINTFIX at{corner.x * 16, (corner.y - up) * 16};
        if (first)
            PATHOBJ_bMoveTo(path.get(), at);
        else
            PATHOBJ_bPolyLineTo(path.get(), &at, 1);
        first = false;
    }
    PATHOBJ_bCloseFigure(path.get());
    return path;
}

/// A region clip of the rectangles seen from `up` rows down the page and
/// cut to the rows [0, rows).
EngineClip bandRegionClip(std::vector<RECTL> rects, LONG up, LONG width, LONG rows) {
    std::vector<RECTL> cut;
    for (const RECTL& r : rects) {
        // The rectangle of rows 4300 to 4400, seen with `up` 2192 and 2192 rows, becomes 2108 to
        // 2192; with `up` 4384 the rest of it becomes 0 to 16. The two parts meet without a gap or
        // an overlap.
        const RECTL moved{std::max<LONG>(r.left, 0), std::max<LONG>(r.top - up, 0), std::min(r.right, width),
                          std::min(r.bottom - up, rows)};
        // A rectangle outside the band ends up with its bottom at or above its top and is dropped
        // here, so the region holds no empty pieces.
        if (moved.left < moved.right && moved.top < moved.bottom)
            cut.push_back(moved);
    }
    EngineClip clip(EngCreateClip());
    EngSetClipRegion(clip.get(), cut.data(), static_cast<ULONG>(cut.size()), nullptr);
    // A null result tells the caller that nothing of the region lies in this band, and the drawing
    // is skipped.
    if (cut.empty())
        clip.reset();
    return clip;
}

/// A test page crossing the band boundaries: filled polygons, a wide line,
/// a hatch painted into a staircase region, a one-bit image and text, as
/// the engine hands them to the band whose top is `up` rows down the page
/// and which has `rows` rows (the whole page for the reference).
void drawTestPage(const PageCalls& calls, SURFOBJ* target, LONG up, LONG width, LONG rows, FONTOBJ* font,
                  SURFOBJ* image) {
    EngineBrush black(EngCreateSolidBrush(0));
    // The brush origin moves up with the band, so a pattern continues across a band boundary
    // instead of starting again at the top of each band.
    POINTL brushOrigin{0, -up};
    // The bottom is up + rows, so after the shift the clip is exactly the band's rows, 0 to
    // `rows`.
    const std::vector<RECTL> whole{{0, 0, width, up + rows}};
    if (EngineClip clip = bandRegionClip(whole, up, width, rows)) {
        const EnginePath box = polygon({{100, 100}, {900, 100}, {900, 2500}, {100, 2500}}, up);
        calls.fillPath(target, box.get(), clip.get(), black.get(), &brushOrigin, 0x0D0D, FP_ALTERNATEMODE);
        // The star's edges cross, and its middle is enclosed twice. Winding fill paints that
        // middle while alternate fill would leave it open, so the fill mode has to get through
        // correctly.
        const EnginePath star = polygon({{1500, 1800}, {2300, 4700}, {1000, 2900}, {2600, 2900}, {1300, 4700}}, up);
        calls.fillPath(target, star.get(), clip.get(), black.get(), &brushOrigin, 0x0D0D, FP_WINDINGMODE);
        EnginePath line(EngCreatePath());
        POINTFIX end{3000 * 16, (4500 - up) * 16};
        PATHOBJ_bMoveTo(line.get(), POINTFIX{50 * 16, (3000 - up) * 16});
        PATHOBJ_bPolyLineTo(line.get(), &end, 1);
        LINEATTRS wide{};
        // A geometric line takes its width from the floating point member of elWidth, which is why
        // `e` is set below.
        wide.fl = LA_GEOMETRIC;
        wide.iJoin = JOIN_MITER;
        wide.iEndCap = ENDCAP_SQUARE;
        wide.elWidth.e = 9.0F;
        wide.eMiterLimit = 10.0F;
        calls.strokePath(target, line.get(), clip.get(), nullptr, black.get(), &brushOrigin, &wide, 0x0D0D);
        // The 64 rows of the image lie on page rows 2150 to 2214. With bands of 2192 rows, the
        // second band gets a box starting at row -42 while the source corner stays at (0, 0), so
        // the driver has to skip 42 source rows.
        RECTL imageBox{1000, 2150 - up, 1000 + image->sizlBitmap.cx, 2150 - up + image->sizlBitmap.cy};
        ULONG indices[2] = {0, 1};
        XLATEOBJ translate{0, XO_TABLE, PAL_INDEXED, PAL_INDEXED, 2, indices};
        POINTL corner{0, 0};
        calls.bitBlt(target, image, nullptr, clip.get(), &translate, &imageBox, &corner, nullptr, nullptr, nullptr,
                     0xCCCC);
        StringRealization text;
        text.text = u"Bands of text";
        // Close to row 2192, so that with bands of that height glyphs come near or cross the
        // boundary. The string is made anew for each band because its positions are relative to
        // the band.
        text.origin = POINTL{300, 2195 - up};
        DriverString string(realizeStringObject(font, text));
        calls.textOut(target, string.get(), font, clip.get(), nullptr, nullptr, black.get(), nullptr, &text.origin,
                      0x0D0D);
    }
    // Three steps, each shifted to the right, form a region that is not a single rectangle. It
    // gets a clip of its own, so bands above row 4300 skip the hatch.
    const std::vector<RECTL> stairs{{2000, 4300, 3000, 4400}, {2200, 4400, 3500, 4500}, {2400, 4500, 3800, 4800}};
    if (EngineClip clip = bandRegionClip(stairs, up, width, rows)) {
        // The hatch is realized through DrvRealizeBrush for the reference as well as for the
        // driver's page, so both are painted from the same pattern.
        BrushRealizer realizer{DrvRealizeBrush, target};
        EngineBrush hatch(EngCreateHatchBrush(realizer, HS_DIAGCROSS, 0, 1));
        calls.paint(target, clip.get(), hatch.get(), &brushOrigin, 0x0D0D);
    }
}

// Adds a source image to the fixture. The image is made on request and released before the base
// class takes the job and device down.
class BandPixels : public BandFlow {
protected:
    /// A 64 x 64 one-bit image of seeded noise.
    void makeImage() {
        // 64 pixels at one bit are 8 bytes a row, 512 bytes in all.
        fImageHandle = EngCreateBitmap(SIZEL{64, 64}, 8, BMF_1BPP, BMF_TOPDOWN, nullptr);
        fImage = EngLockSurface(reinterpret_cast<HSURF>(fImageHandle));
        unsigned seed = 7;
        auto* bytes = static_cast<BYTE*>(fImage->pvBits);
        // The fixed seed gives the same noise on each run, and each byte takes bits 16 to 23 of
        // the state. The unsigned arithmetic wraps around by definition, so the overflow is
        // harmless.
        for (ULONG i = 0; i < fImage->cjBits; ++i)
            bytes[i] = static_cast<BYTE>((seed = seed * 1103515245 + 12345) >> 16);
    }
    void TearDown() override {
        // A surface is unlocked before it is deleted. Both members are still null when a test did
        // not call makeImage().
        if (fImage)
            EngUnlockSurface(fImage);
        if (fImageHandle)
            EngDeleteSurface(reinterpret_cast<HSURF>(fImageHandle));
        BandFlow::TearDown();
    }

    HBITMAP fImageHandle = nullptr;
    SURFOBJ* fImage = nullptr;
};

}  // namespace

TEST_F(BandPixels, TheBandedPageReadsBackAsTheEngineDrawsItAlone) {
    // The real writer stays in place because the job file itself is read back. fCatcher is null
    // throughout this test.
    begin(GRenderDevice::kFullRasterMode, false);
    makeImage();
    FontRealization realization;
    realization.image = dejaVuSans();
    realization.emHeight = 120;
    DriverFont font(realizeFontObject(realization));
    const SIZEL page = surface()->sizlBitmap;

    // The reference: the engine alone on a one-bit bitmap of the page.
    HBITMAP referenceHandle = EngCreateBitmap(page, (page.cx + 31) / 32 * 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* reference = EngLockSurface(reinterpret_cast<HSURF>(referenceHandle));
    ASSERT_NE(reference, nullptr);
    RECTL all{0, 0, page.cx, page.cy};
    // Starts the reference as white paper: a set bit is white here, as the comparison below reads
    // it.
    EngEraseSurface(reference, &all, 1);
    const PageCalls engine{EngFillPath, EngStrokePath, EngPaint, EngBitBlt, EngTextOut};
    // The reference is one band as tall as the page with its top at row 0, so no coordinate is
    // shifted.
    drawTestPage(engine, reference, 0, page.cx, page.cy, font.get(), fImage);

    // The driver, band by band as the engine plays a banding surface.
    const PageCalls driver{DrvFillPath, DrvStrokePath, DrvPaint, DrvBitBlt, DrvTextOut};
    POINTL origin{};
    ASSERT_TRUE(DrvStartBanding(surface(), &origin));
    while (origin.y != -1) {
        PERBANDINFO info{};
        ASSERT_EQ(DrvQueryPerBandInfo(surface(), &info), 1u);
        // The band's origin is the shift for everything drawn, and its height is asked for anew in
        // each band, as the clip is cut to it.
        drawTestPage(driver, surface(), origin.y, page.cx, info.szlBand.cy, font.get(), fImage);
        ASSERT_TRUE(DrvNextBand(surface(), &origin));
    }
    // The document is ended before the job is taken from the spooler, so the file is complete when
    // it is read.
    ASSERT_TRUE(device().endDoc(0));
    const std::string job = endSpoolerJob(fJob);
    // The job is over; a zero keeps TearDown from ending it a second time.
    fJob = 0;
    const std::string enter = "@PJL ENTER LANGUAGE=PCL\r\n";
    const size_t start = job.find(enter);
    ASSERT_NE(start, std::string::npos);
    // The reader gets just the bytes after the line that switches the printer to PCL, without the
    // job commands before it.
    const PclReadResult read = readPcl5e(std::string_view(job).substr(start + enter.size()));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_FALSE(read.rasters.empty());
    for (const PclRaster& raster : read.rasters)
        EXPECT_EQ(raster.rop, 0x88);
    // The first band is drawn: its raster stands at the page's corner.
    const auto printed = composeRasters(read, read.rasters[0].x, read.rasters[0].y, static_cast<size_t>(page.cx),
                                        static_cast<size_t>(page.cy));
    size_t differ = 0, ink = 0;
    LONG firstY = -1, firstX = -1;
    for (LONG y = 0; y < page.cy; ++y) {
        const auto* row = static_cast<const BYTE*>(reference->pvScan0) + std::ptrdiff_t{y} * reference->lDelta;
        for (LONG x = 0; x < page.cx; ++x) {
            const unsigned char expected = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 1;
            ink += expected;
            // The counter is raised only for a pixel that differs, and the first time it still
            // reads 0, which records the first position. The loop goes on to count the rest.
            if (printed[static_cast<size_t>(y)][static_cast<size_t>(x)] != expected && differ++ == 0) {
                firstY = y;
                firstX = x;
            }
        }
    }
    // Two blank pages would agree as well, so the reference must hold a fair amount of ink for the
    // match to mean something.
    EXPECT_GT(ink, 100000u) << "the page has something on it";
    EXPECT_EQ(differ, 0u) << "first at (" << firstX << ", " << firstY << ")";
    EngUnlockSurface(reference);
    EngDeleteSurface(reinterpret_cast<HSURF>(referenceHandle));
}

TEST_F(BandFlow, ALongJobHoldsOneBandBitmapAndNoMoreMemoryThanItsThirdPage) {
    begin(GRenderDevice::kFullRasterMode);
    // Taken with the first page already open, so the band bitmap is part of the count, and later
    // bands and pages must add nothing to it.
    const SurfaceCounts before = engineLiveSurfaces();
    size_t heldAfterPage3 = 0;
    for (int page = 1; page <= 200; ++page) {
        SCOPED_TRACE(page);
        if (page > 1) {
            ASSERT_TRUE(device().startPage(surface()));
        }
        POINTL origin{};
        ASSERT_TRUE(DrvStartBanding(surface(), &origin));
        const RECTL corner{100, 100, 300, 300};
        // This clip is still alive when the memory is measured below. That is so on each page, so
        // it does not disturb the comparison.
        EngineClip clip(EngCreateClip());
        EngSetClipRegion(clip.get(), &corner, 1, nullptr);
        for (int band = 1; origin.y != -1; ++band) {
            if (band == 1)
                DrvPaint(surface(), clip.get(), fBlack.get(), nullptr, 0x0D0D);
            ASSERT_TRUE(DrvNextBand(surface(), &origin));
            const SurfaceCounts now = engineLiveSurfaces();
            ASSERT_EQ(now.surfaces, before.surfaces) << "the band bitmap alone, made once";
            ASSERT_EQ(now.bytes, before.bytes);
        }
        // What the job holds between pages; what the catcher kept is gone.
        fCatcher->fRasters.clear();
        // clear() alone keeps the capacity, and that memory would be counted as held by the job.
        fCatcher->fRasters.shrink_to_fit();
        fCatcher->fLog.clear();
        fCatcher->fLog.shrink_to_fit();
        // The bytes malloc has handed out and not got back, for the program as a whole. Whatever a
        // page leaves behind adds up here over the 197 pages that follow the third.
        const size_t held = mallinfo2().uordblks;
        // The chain settles in over the first pages; from the third on a
        // page leaves nothing behind.
        if (page == 3)
            heldAfterPage3 = held;
        if (page == 200) {
            EXPECT_EQ(held, heldAfterPage3);
        }
    }
}

TEST_F(BandFlow, RandomPathsClipsAndRasterOperationsStayInsideTheBand) {
    begin(GRenderDevice::kFullRasterMode);
    // A fixed seed repeats the same sequence on each run, so a failure can be played again.
    std::mt19937 random(38);
    const SIZEL page = surface()->sizlBitmap;
    // One value in eight lies anywhere up to 0x7FFFFFE on either side of zero, which still fits 32
    // bits after the multiplication by 16. Another eighth lies between -499 and 0, and the rest
    // reach up to 499 past the page.
    auto coordinate = [&](LONG span) {
        switch (random() % 8) {
        case 0: return static_cast<LONG>(random() % 0x7FFFFFF) * (random() % 2 ? 1 : -1);  // far past 16 bits
        case 1: return -static_cast<LONG>(random() % 500);
        default: return static_cast<LONG>(random() % static_cast<ULONG>(span + 500));
        }
    };
    for (int round = 0; round < 3; ++round) {
        if (round > 0) {
            ASSERT_TRUE(device().startPage(surface()));
        }
        POINTL origin{};
        ASSERT_TRUE(DrvStartBanding(surface(), &origin));
        while (origin.y != -1) {
            for (int call = 0; call < 25; ++call) {
                // None to three rectangles, which may overlap or lie outside the band. With none
                // the clip stays trivial, as the check at the end of the call expects.
                std::vector<RECTL> rects(random() % 4);
                for (RECTL& r : rects) {
                    const LONG x = coordinate(page.cx), y = coordinate(page.cy);
                    r = RECTL{x, y, x + static_cast<LONG>(random() % 3000), y + static_cast<LONG>(random() % 3000)};
                }
                EngineClip clip(EngCreateClip());
                EngSetClipRegion(clip.get(), rects.data(), static_cast<ULONG>(rects.size()), nullptr);
                EnginePath path(EngCreatePath());
                PATHOBJ_bMoveTo(path.get(), POINTFIX{coordinate(page.cx) * 16, coordinate(page.cy) * 16});
                // Counts down to and including 0, so a path gets one to six segments and is never
                // a bare starting point.
                for (int i = static_cast<int>(random() % 6); i >= 0; --i) {
                    // Three points are drawn even when a line uses just the first, since a Bezier
                    // segment needs all three.
                    POINTFIX points[3];
                    for (POINTFIX& p : points)
                        p = POINTFIX{coordinate(page.cx) * 16, coordinate(page.cy) * 16};
                    if (random() % 2)
                        PATHOBJ_bPolyBezierTo(path.get(), points, 3);
                    else
                        PATHOBJ_bPolyLineTo(path.get(), points, 1);
                }
                PATHOBJ_bCloseFigure(path.get());
                CLIPOBJ* pco = random() % 5 ? clip.get() : nullptr;
                // The edges are chosen independently, so the right may lie left of the left and
                // the bottom above the top.
                RECTL target{coordinate(page.cx), coordinate(page.cy), coordinate(page.cx), coordinate(page.cy)};
                // Any 16-bit operation can come up, including ones that read a source, while the
                // call below passes none. The answers of the drawing calls are not looked at; the
                // test checks the clip and that each band still goes through.
                const ROP4 rop4 = static_cast<ROP4>(random() & 0xFFFF);
                switch (random() % 4) {
                case 0:
                    DrvFillPath(surface(), path.get(), pco, fBlack.get(), nullptr, 0x0D0D,
                                random() % 2 ? FP_WINDINGMODE : FP_ALTERNATEMODE);
                    break;
                case 1: {
                    LINEATTRS line{};
                    line.fl = random() % 2 ? LA_GEOMETRIC : 0;
                    line.elWidth.e = static_cast<FLOATL>(random() % 40);
                    line.eMiterLimit = 10.0F;
                    DrvStrokePath(surface(), path.get(), pco, nullptr, fBlack.get(), nullptr, &line, 0x0D0D);
                    break;
                }
                case 2: DrvPaint(surface(), pco, fBlack.get(), nullptr, 0x0D0D); break;
                default:
                    DrvBitBlt(surface(), nullptr, nullptr, pco, nullptr, &target, nullptr, nullptr, fBlack.get(), nullptr,
                              rop4);
                    break;
                }
                // Checked for calls that passed no clip too. What counts is how many rectangles
                // went into the region: none, one or several.
                EXPECT_EQ(clip->iDComplexity, rects.empty() ? DC_TRIVIAL : rects.size() == 1 ? DC_RECT : DC_COMPLEX)
                    << "the caller's clip is as it was";
            }
            ASSERT_TRUE(DrvNextBand(surface(), &origin));
        }
    }
}

TEST_F(BandFlow, WithoutABandBitmapEveryDrawingAnswersTrueAndNothingIsSent) {
    begin(GRenderDevice::kFullRasterMode);
    POINTL origin{};
    ASSERT_TRUE(DrvStartBanding(surface(), &origin));
    // As when the engine refuses the bitmap: the band has none.
    device().bandSurface().freeBitmap();
    EnginePath box = polygon({{10, 10}, {500, 10}, {500, 500}}, 0);
    RECTL target{0, 0, 100, 100};
    // With nothing to draw on, the calls still report success, so the engine carries on and the
    // page comes out empty instead of failing.
    EXPECT_TRUE(DrvFillPath(surface(), box.get(), nullptr, fBlack.get(), nullptr, 0x0D0D, FP_ALTERNATEMODE));
    EXPECT_TRUE(DrvPaint(surface(), nullptr, fBlack.get(), nullptr, 0x0D0D));
    EXPECT_TRUE(DrvBitBlt(surface(), nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr, fBlack.get(),
                          nullptr, 0xF0F0));
    while (origin.y != -1)
        ASSERT_TRUE(DrvNextBand(surface(), &origin));
    EXPECT_TRUE(fCatcher->fRasters.empty());
}

TEST_F(BandFlow, ADocumentAbandonedBetweenBandsClosesItsPageAndEndsInAJobAbort) {
    begin(GRenderDevice::kFullRasterMode);
    POINTL origin{};
    ASSERT_TRUE(DrvStartBanding(surface(), &origin));
    // One step leaves the page open in its second band, which is where the document is given up.
    ASSERT_TRUE(DrvNextBand(surface(), &origin));
    EXPECT_TRUE(device().endDoc(ED_ABORTDOC));
    // Checked first because the next line subtracts 2 from an unsigned size.
    ASSERT_GE(fCatcher->fLog.size(), 2u);
    // The order matters: the open page is closed before the abort reaches the writer.
    EXPECT_EQ(fCatcher->fLog[fCatcher->fLog.size() - 2], "page end");
    EXPECT_EQ(fCatcher->fLog.back(), "job abort");
    EXPECT_EQ(device().callOrderState(), GRenderDeviceNT::kEnabled);
}
