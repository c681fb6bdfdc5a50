// The device's bit-block transfers as the writer receives them: raster
// graphics with their rectangles, raster operation, palette and mask, filled
// rectangles for blits without source, the source images read back row by
// row in every format and order, the kept image of the last source, the
// grey reduction with its LZW payload, and damaged surfaces.
#include "winnt/device/render_device_nt.h"

#include "framework/core/counted_ptr.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "graphics/brush.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_operation.h"
#include "pipeline/null_command.h"
#include "pipeline/printer.h"
#include "platform/gdi/palettes.h"
#include "platform/gdi/surfaces.h"
#include "platform/gdi/translate_objects.h"
#include "raster/palette_table.h"
#include "tests/support/lzw_decoder.h"
#include "tests/winnt/device/render_device_nt_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

/// Stands in for the writer: keeps every raster and rectangle graphic.
class BlitCatcher : public RecordingStage {
public:
    // The id goes straight to RecordingStage. begin passes the id of the writer it displaces, so
    // the catcher answers under the same one.
    explicit BlitCatcher(DWORD id) : RecordingStage(id) {}
    WORD handleRasterGraphic(GRasterGraphic* graphic) override { return keep(graphic); }
    WORD handleRectangleGraphic(GRectangleGraphic* graphic) override { return keep(graphic); }
    // Answers fScale whatever the states passed in, so a test picks the page's scale by setting
    // this field before the page starts.
    GScaleFactors pageScale(GState*, GState*, LONG, LONG*) override { return fScale; }

    // Counted references in order of arrival, so a test can still examine a graphic after the
    // device has let go of it.
    std::vector<GCountedRef> fGraphics;
    // The answer given for each graphic. Zero accepts it; any other value stands for a writer that
    // failed, and the graphic is kept all the same.
    WORD fRefusal = 0;
    GScaleFactors fScale;

private:
    WORD keep(GGraphic* graphic) {
        fGraphics.emplace_back(graphic);
        return fRefusal;
    }
};

/// An engine bitmap, locked, its bits filled from a seed.
class Dib {
public:
    // The same format, size and seed give the same bytes, so two bitmaps made with the default
    // seed are equal in content but lie in different memory.
    Dib(ULONG format, LONG width, LONG height, bool topDown, unsigned seed = 1) {
        const BYTE bits = surfaceBitsPerPixel(format);
        // Rows are rounded up to whole 32-bit units: 13 pixels of 4 bits are 52 bits, (52 + 31) /
        // 32 gives 2 units, so the stride is 8 bytes.
        const LONG stride = static_cast<LONG>((width * bits + 31) / 32 * 4);
        // With no bits passed in, the engine allocates the memory itself and frees it with the
        // surface.
        fHandle = EngCreateBitmap(SIZEL{width, height}, stride, format, topDown ? BMF_TOPDOWN : 0, nullptr);
        fSurface = EngLockSurface(reinterpret_cast<HSURF>(fHandle));
        std::mt19937 random(seed);
        auto* bytes = static_cast<BYTE*>(fSurface->pvBits);
        // The padding at the end of each row is filled too, so a reader that mistakes padding for
        // pixels gives itself away.
        for (ULONG i = 0; i < fSurface->cjBits; ++i)
            bytes[i] = static_cast<BYTE>(random());
    }
    ~Dib() {
        // The lock has to be given back before the surface it belongs to is deleted.
        EngUnlockSurface(fSurface);
        EngDeleteSurface(reinterpret_cast<HSURF>(fHandle));
    }
    // A copy would unlock and delete the same surface a second time.
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    // Gives out the engine's own structure, which stays writable even from a const Dib. Some tests
    // change iUniq, cjBits or lDelta through it to pose as another or a broken surface.
    SURFOBJ* surface() const { return fSurface; }
    /// Row `y` counted from the top, as many bytes as its pixels take.
    Bytes row(LONG y) const {
        const BYTE bits = surfaceBitsPerPixel(fSurface->iBitmapFormat);
        // pvScan0 is the top row in either order, and lDelta is negative for bottom-up bitmaps, so
        // one formula serves both.
        const auto* start = static_cast<const BYTE*>(fSurface->pvScan0) + std::ptrdiff_t{y} * fSurface->lDelta;
        return Bytes(start, start + (fSurface->sizlBitmap.cx * bits + 7) / 8);
    }

private:
    HBITMAP fHandle = nullptr;
    SURFOBJ* fSurface = nullptr;
};

// Each test first sets its job defaults and capabilities, then calls begin, then blits, and
// finally reads what the catcher kept. Anything that must be known when the device is enabled has
// to come before begin.
class BitBlockTransfer : public RenderDeviceNTTest {
protected:
    /// Enables the device with the defaults set so far, puts the catcher in
    /// the writer's place and opens a page.
    void begin(GScaleFactors scale = {}) {
        ASSERT_TRUE(ready(fMain));
        ASSERT_NE(writerId(device()), 0u);
        // The catcher is handed to the device's chain. fCatcher is only a way to look at it, and
        // the fixture never deletes it.
        fCatcher = new BlitCatcher(writerId(device()));
        // Set before the page is started below, so that the page opens with this scale already in
        // force.
        fCatcher->fScale = scale;
        replaceWriter(device(), fCatcher);
        ASSERT_TRUE(startJobPage(fJob));
    }
    void TearDown() override {
        // Zero means that no page was opened, or that the test ended the job itself and cleared
        // the field so it is not ended twice.
        if (fJob)
            endJobPage(fJob);
        RenderDeviceNTTest::TearDown();
    }

    GRenderDeviceNT& device() { return *fMain.device; }
    /// Sends on what the chain holds back (the solid rectangles its
    /// reducing filter keeps to merge), as the page's next drawing would.
    void releaseHeld() { ASSERT_EQ(device().sendDrawingCommand(std::make_unique<GNullCommand>(0)), 0); }
    size_t drawn() const { return fCatcher->fGraphics.size(); }
    // at() throws on an index past the end, so a graphic that never arrived fails the test instead
    // of reading stray memory.
    GGraphic* graphic(size_t index) { return static_cast<GGraphic*>(fCatcher->fGraphics.at(index).get()); }
    // Null when the graphic is of another kind, such as the rectangle sent for a blit without
    // source.
    GRasterGraphic* raster(size_t index) { return dynamic_cast<GRasterGraphic*>(graphic(index)); }
    GGraphicBundle* bundle(size_t index) { return static_cast<GGraphicBundle*>(graphic(index)->peekAttributes()); }
    // Answers 0 both for a bundle without raster operation and for an operation of 0, so a test
    // expecting 0 does not tell the two apart.
    WORD rop(size_t index) {
        auto* operation = static_cast<GRasterOperation*>(bundle(index)->rasterOperation());
        return operation ? operation->rop() : WORD{0};
    }
    /// The last image that reached the writer.
    GBitmap lastImage() { return raster(drawn() - 1)->bitmap(); }

    BlitCatcher* fCatcher = nullptr;
    DWORD fJob = 0;
};

// Fetches one of the graphic's two rectangles by value, so that it can be compared in a single
// expression.
GRect rectOf(const GRasterGraphic& graphic, bool source) {
    GRect out;
    return source ? graphic.sourceRectangle(out) : graphic.destinationRectangle(out);
}

TEST_F(BitBlockTransfer, EachOperationSendsItsGraphicRectanglesAndRasterOperation) {
    begin();
    const Dib dib(BMF_8BPP, 40, 30, false);
    const Dib mask(BMF_1BPP, 40, 30, false);
    SURFOBJ* s = dib.surface();
    RECTL target{100, 200, 140, 230};
    // The same area as target with top and bottom exchanged. The graphics must still carry the
    // ordered rectangle, 200 to 230.
    RECTL flipped{100, 230, 140, 200};
    RECTL source{5, 6, 25, 16};
    POINTL at{3, 4};
    GRenderDeviceNT& d = device();
    ASSERT_TRUE(d.bitBlt(s, nullptr, nullptr, nullptr, &target, &at, nullptr, nullptr, nullptr, 0x8888));
    ASSERT_TRUE(d.stretchBlt(s, nullptr, nullptr, nullptr, nullptr, nullptr, &target, &source, nullptr, 4));
    ASSERT_TRUE(d.stretchBlt(s, mask.surface(), nullptr, nullptr, nullptr, nullptr, &flipped, &source, nullptr, 4));
    ASSERT_TRUE(d.copyBits(s, nullptr, nullptr, &flipped, &at));
    ASSERT_TRUE(d.stretchBltROP(s, nullptr, nullptr, nullptr, nullptr, nullptr, &target, &source, nullptr, 4, nullptr,
                                0x6666));
    // With a point as source, the rectangle takes the destination's size: from (3, 4), 40 wide and
    // 30 high, to (43, 34). The plain stretch and the copy carry 0xCCCC, a source copy. The mask
    // makes it 0xAACC: source where the mask is set, destination left alone elsewhere.
    const struct {
        WORD rop;
        GRect source;
        GRect destination;
        bool mask;
    } expected[] = {
        {0x8888, {3, 4, 43, 34}, {100, 200, 140, 230}, false},
        {0xCCCC, {5, 6, 25, 16}, {100, 200, 140, 230}, false},
        {0xAACC, {5, 6, 25, 16}, {100, 200, 140, 230}, true},
        {0xCCCC, {3, 4, 43, 34}, {100, 200, 140, 230}, false},
        {0x6666, {5, 6, 25, 16}, {100, 200, 140, 230}, false},
    };
    ASSERT_EQ(drawn(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(raster(i), nullptr);
        EXPECT_EQ(raster(i)->isPreScaled(), 0);
        EXPECT_EQ(rop(i), expected[i].rop);
        EXPECT_EQ(rectOf(*raster(i), true), expected[i].source);
        EXPECT_EQ(rectOf(*raster(i), false), expected[i].destination);
        EXPECT_EQ(raster(i)->mask().isNull() == 0, expected[i].mask);
    }
    // The mask travels as the one-bit image it is.
    EXPECT_EQ(raster(2)->mask().bitsPerPixel(), 1);
}

TEST_F(BitBlockTransfer, RasterModeMakesBitBltPreScaledButNotCopyBits) {
    // Must precede begin, which enables the device with the defaults set so far.
    setJobDefault(setting::renderingMode, GRenderDevice::kGraphicsRasterMode);
    begin();
    const Dib dib(BMF_8BPP, 8, 8, false);
    RECTL target{0, 0, 8, 8};
    ASSERT_TRUE(device().bitBlt(dib.surface(), nullptr, nullptr, nullptr, &target, nullptr, nullptr, nullptr,
                                nullptr, 0xCCCC));
    ASSERT_TRUE(device().copyBits(dib.surface(), nullptr, nullptr, &target, nullptr));
    ASSERT_TRUE(device().stretchBlt(dib.surface(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &target,
                                    nullptr, 4));
    ASSERT_EQ(drawn(), 3u);
    // All three calls draw the same surface onto the same rectangle, so the entry point alone
    // decides the mark.
    EXPECT_EQ(raster(0)->isPreScaled(), 1);
    EXPECT_EQ(raster(1)->isPreScaled(), 0);
    EXPECT_EQ(raster(2)->isPreScaled(), 0);
}

// Drawn as vectors, a scaled page's images come at the page's own size,
// as its other drawings do: the chain scales them with the page.
TEST_F(BitBlockTransfer, AScaledPageInVectorModeLeavesImagesToThePagesScale) {
    // The printer lets the chain scale pages: a scaling capability set
    // with neither refusal bit.
    MPersistent* capabilities = fMain.device->configuration()->findById(setting::capabilitiesGroup);
    ASSERT_NE(capabilities, nullptr);
    // Added before begin, so the capability is in the configuration when the device is enabled and
    // the page opens.
    capabilities->add(new GCapabilities(135, 8));
    begin(GScaleFactors{0.5F, 0.5F});
    // Checks the premise: on a page that is not scaled, finding no pre-scaled image would prove
    // nothing.
    ASSERT_EQ(device().isPageScaled(), 1);
    const Dib dib(BMF_8BPP, 8, 8, false);
    RECTL target{0, 0, 8, 8};
    ASSERT_TRUE(device().bitBlt(dib.surface(), nullptr, nullptr, nullptr, &target, nullptr, nullptr, nullptr,
                                nullptr, 0xCCCC));
    ASSERT_TRUE(device().copyBits(dib.surface(), nullptr, nullptr, &target, nullptr));
    ASSERT_TRUE(device().stretchBlt(dib.surface(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &target,
                                    nullptr, 4));
    ASSERT_TRUE(device().stretchBltROP(dib.surface(), nullptr, nullptr, nullptr, nullptr, nullptr, &target, &target,
                                       nullptr, 4, nullptr, 0xCCCC));
    ASSERT_EQ(drawn(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(raster(i)->isPreScaled(), 0) << i;
}

// Drawn in bands, the band bitmap is already at the page's scale: the
// band's blit says so.
TEST_F(BitBlockTransfer, ABandOfAScaledPageDrawnInBandsIsPreScaled) {
    MPersistent* capabilities = fMain.device->configuration()->findById(setting::capabilitiesGroup);
    ASSERT_NE(capabilities, nullptr);
    capabilities->add(new GCapabilities(135, 8));
    // Together with the half scale given to begin, this is the one difference from the vector
    // case, where the same bitBlt is not marked.
    setJobDefault(setting::renderingMode, GRenderDevice::kGraphicsRasterMode);
    begin(GScaleFactors{0.5F, 0.5F});
    ASSERT_EQ(device().isPageScaled(), 1);
    const Dib dib(BMF_8BPP, 8, 8, false);
    RECTL target{0, 0, 8, 8};
    ASSERT_TRUE(device().bitBlt(dib.surface(), nullptr, nullptr, nullptr, &target, nullptr, nullptr, nullptr,
                                nullptr, 0xCCCC));
    ASSERT_EQ(drawn(), 1u);
    EXPECT_EQ(raster(0)->isPreScaled(), 1);
}

// Coordinates outside -32768 to 32767 are cut to the nearest end of that range, and the corners
// are put in order.
TEST_F(BitBlockTransfer, RectanglesAreOrderedAndHeldTo16Bits) {
    begin();
    const Dib dib(BMF_8BPP, 8, 8, true);
    RECTL target{-40000, 70000, 50, 10};
    // The destination's extent is 50 + 40000 = 40050 across and 10 - 70000 = -69990 down. From
    // (32760, -5) the source therefore ends at (72810, -69995), which is cut to (32767, -32768)
    // and then ordered.
    POINTL at{32760, -5};
    ASSERT_TRUE(device().bitBlt(dib.surface(), nullptr, nullptr, nullptr, &target, &at, nullptr, nullptr, nullptr,
                                0xCCCC));
    ASSERT_EQ(drawn(), 1u);
    // -40000 is cut to -32768 and 70000 to 32767; then 10, the smaller vertical value, becomes the
    // top.
    EXPECT_EQ(rectOf(*raster(0), false), (GRect{-32768, 10, 50, 32767}));
    // The source runs from the point by the destination's signed extent.
    EXPECT_EQ(rectOf(*raster(0), true), (GRect{32760, -32768, 32767, -5}));
}

TEST_F(BitBlockTransfer, StretchingOntoAnUpturnedDestinationTurnsTheRowsOver) {
    begin();
    const Dib dib(BMF_8BPP, 6, 4, false);
    // Top 40 lies below bottom 0, which asks for the image upside down. The graphic's rectangle is
    // ordered, so the turn has to be made in the image's rows.
    RECTL upturned{0, 40, 60, 0};
    RECTL source{0, 0, 6, 4};
    ASSERT_TRUE(device().stretchBlt(dib.surface(), nullptr, nullptr, nullptr, nullptr, nullptr, &upturned, &source,
                                    nullptr, 4));
    ASSERT_EQ(drawn(), 1u);
    const GBitmap image = lastImage();
    for (LONG y = 0; y < 4; ++y) {
        Bytes row(6);
        // An 8-bit image hands back one index per pixel, so six pixels are six bytes. Row 0 must
        // equal the bitmap's row 3, and row 3 its row 0.
        ASSERT_EQ(image.getScanline(row.data(), 0, 6, y, kBlueGreenRed), 6u);
        EXPECT_EQ(row, dib.row(3 - y)) << y;
    }
}

TEST_F(BitBlockTransfer, ABlitWithoutSourceFillsItsRectangle) {
    begin();
    // Both pairs of edges are reversed here. The box expected below is the ordered one, 10, 20 to
    // 50, 60.
    RECTL target{50, 60, 10, 20};
    ASSERT_TRUE(device().bitBlt(nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr, nullptr, nullptr,
                                0x5A5A));
    ASSERT_TRUE(device().bitBlt(nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr, nullptr, nullptr, 0));
    // Without this the chain could still be holding a rectangle back, and the count below would
    // fall short.
    releaseHeld();
    ASSERT_EQ(drawn(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto* rectangle = dynamic_cast<GRectangleGraphic*>(graphic(i));
        ASSERT_NE(rectangle, nullptr);
        EXPECT_EQ(rectangle->boundingBox(), (GRect{10, 20, 50, 60}));
    }
    EXPECT_EQ(rop(0), 0x5A5A);
    // The blit passed no brush, and the rectangle says so rather than inventing a colour.
    EXPECT_NE(dynamic_cast<GNoBrush*>(bundle(0)->brush()), nullptr);
    EXPECT_EQ(rop(1), 0);
    // Operation 0 turns every pixel black whatever source or brush is given, so the rectangle
    // carries a solid black brush though none was passed.
    auto* brush = dynamic_cast<GBrush*>(bundle(1)->brush());
    ASSERT_NE(brush, nullptr);
    auto* paint = dynamic_cast<GColorPaint*>(brush->paint());
    ASSERT_NE(paint, nullptr);
    const GRGBColor black = paint->color()->toRGBColor();
    EXPECT_EQ((std::array<BYTE, 3>{black.red(), black.green(), black.blue()}), (std::array<BYTE, 3>{0, 0, 0}));
}

TEST_F(BitBlockTransfer, PalettesComeFromTheTranslationOfIndexedImagesOnly) {
    begin();
    ULONG table[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0, 0xFFFFFF, 0x808080, 0x123456, 0x654321};
    // The table has 8 entries although a 4-bit image could index 16. The palette takes the table's
    // count.
    XLATEOBJ translate{0, XO_TABLE, PAL_RGB, PAL_RGB, 8, table};
    const Dib four(BMF_4BPP, 8, 2, false);
    const Dib sixteen(BMF_16BPP, 8, 2, false);
    RECTL target{0, 0, 8, 2};
    ASSERT_TRUE(device().copyBits(four.surface(), nullptr, &translate, &target, nullptr));
    ASSERT_TRUE(device().copyBits(sixteen.surface(), nullptr, &translate, &target, nullptr));
    ASSERT_EQ(drawn(), 2u);
    ASSERT_NE(raster(0)->bitmap().palette(), nullptr);
    EXPECT_EQ(raster(0)->bitmap().palette()->entries(), 8u);
    const GRGBColor first = raster(0)->bitmap().palette()->at(0)->toRGBColor();
    // In this pair of palette types the high byte is red, so 0xFF0000 must not come out as blue.
    EXPECT_EQ(first.red(), 255);
    EXPECT_EQ(first.blue(), 0);
    // A 16-bit pixel holds its colour itself, so the same translation must leave this image
    // without a palette.
    EXPECT_EQ(raster(1)->bitmap().palette(), nullptr);
}

TEST(ColorsFromXlate, EachPaletteTypePairReadsPureRedAsRed) {
    constexpr USHORT kNone = 0;
    // Only a PAL_BGR source with an unnamed destination reads red from the low byte. In the other
    // pairs listed, even PAL_BGR to PAL_BGR, it comes from the high byte.
    const struct {
        USHORT destination;
        USHORT source;
        ULONG pureRed;
    } rows[] = {
        {kNone, kNone, 0xFF0000},      {PAL_RGB, PAL_RGB, 0xFF0000},    {kNone, PAL_INDEXED, 0xFF0000},
        {PAL_RGB, PAL_BITFIELDS, 0xFF0000}, {kNone, PAL_BGR, 0x0000FF}, {PAL_BGR, kNone, 0xFF0000},
        {PAL_BGR, PAL_RGB, 0xFF0000},  {PAL_BGR, PAL_INDEXED, 0xFF0000}, {PAL_BGR, PAL_BGR, 0xFF0000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.destination << "/" << row.source);
        ULONG table[2] = {row.pureRed, 0x00FF00};
        // The structure takes the source type before the destination type, the reverse of the
        // order in the rows above.
        XLATEOBJ translate{0, XO_TABLE, row.source, row.destination, 2, table};
        std::vector<GRGBColor> colours;
        GRenderDeviceNT::colorsFromXlate(&translate, table, colours);
        ASSERT_EQ(colours.size(), 2u);
        EXPECT_EQ((std::array<BYTE, 4>{colours[0].red(), colours[0].green(), colours[0].blue(), colours[0].alpha()}),
                  (std::array<BYTE, 4>{255, 0, 0, 255}));
        // Green is the middle byte in both orders, so this entry reads the same for each pair.
        EXPECT_EQ(colours[1].green(), 255);
    }
    ULONG table[1] = {0xFF0000};
    // A source type outside the known pairs adds no colours, and neither does a missing table in
    // the second call.
    XLATEOBJ unknown{0, XO_TABLE, 0x10, PAL_RGB, 1, table};
    std::vector<GRGBColor> colours;
    GRenderDeviceNT::colorsFromXlate(&unknown, table, colours);
    GRenderDeviceNT::colorsFromXlate(&unknown, nullptr, colours);
    EXPECT_TRUE(colours.empty());
}

TEST(ColorsFromXlate, AnIndexedSourcePastItsTableAnswersBlack) {
    ULONG table[2] = {0xFF0000, 0x00FF00};
    XLATEOBJ translate{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 2, table};
    EXPECT_EQ(XLATEOBJ_iXlate(&translate, 1), 0x00FF00u);
    // With two entries the last valid index is 1, so 2 is just past the end.
    EXPECT_EQ(XLATEOBJ_iXlate(&translate, 2), 0u);
    // Claims five entries but has no table: the count alone must not lead to a read.
    XLATEOBJ empty{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 5, nullptr};
    EXPECT_EQ(XLATEOBJ_iXlate(&empty, 1), 0u);
    EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 1), 0u);
}

TEST_F(BitBlockTransfer, EveryFormatInEitherOrderReadsBackTheSourceRows) {
    begin();
    for (const ULONG format : {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP}) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << format << (topDown ? " top-down" : " bottom-up"));
            // Thirteen pixels end inside a byte at 1 and 4 bits and need padding at 1, 4, 8, 16
            // and 24 bits, so stride and row length differ there. The format doubles as the seed.
            const Dib dib(format, 13, 5, topDown, format);
            SURFOBJ* s = dib.surface();
            const RECTL whole{0, 0, 13, 5};
            // Converts directly without sending a graphic, so the catcher takes no part here.
            const std::unique_ptr<GBitmap> image = device().bitmapFromSurface(s, nullptr, whole, 0, 0, 0);
            ASSERT_NE(image, nullptr);
            const BYTE bits = surfaceBitsPerPixel(format);
            // The wide formats arrive as triples; each is read against a
            // top-down bitmap over a copy of the same rows.
            GBitmapDescription copy;
            Bytes rows;
            for (LONG y = 0; y < 5; ++y) {
                Bytes row = dib.row(y);
                // Pads the row to the alignment of 4 declared below: 13 pixels of 24 bits are 39
                // bytes and become 40.
                row.resize((row.size() + 3) / 4 * 4);
                rows.insert(rows.end(), row.begin(), row.end());
            }
            // Taken only after the last insert, since a growing vector can move its storage.
            copy.bits = rows.data();
            copy.byteCount = static_cast<DWORD>(rows.size());
            copy.rowAlignment = 4;
            copy.bounds = GRect{0, 0, 13, 5};
            copy.bitsPerPixel = bits;
            const GBitmap reference(copy);
            for (LONG y = 0; y < 5; ++y) {
                // Room for the widest row: 13 pixels of 4 bytes are 52.
                Bytes got(64), want(64);
                const DWORD n = image->getScanline(got.data(), 0, 13, y, kBlueGreenRed);
                ASSERT_GT(n, 0u);
                got.resize(n);
                // These two formats are converted on the way, so the raw rows would not match. The
                // others come back exactly as stored.
                if (bits == 16 || bits == 32)
                    want.resize(reference.getScanline(want.data(), 0, 13, y, kBlueGreenRed));
                else
                    want = dib.row(y);
                EXPECT_EQ(got, want) << y;
            }
        }
    }
}

TEST_F(BitBlockTransfer, EncodedSourcesArriveAsTheirIndicesWithThePalette) {
    begin();
    // 3 x 2, bottom row 1 1 2, top row 0 then 3 3 (4-bit: 3 4 3 for RLE4).
    Bytes eight{2, 1, 1, 2, 0, 0, 0, 2, 1, 0, 2, 3, 0, 1};
    // In the stream above, 2 1 and 1 2 write 1 1 2, 0 0 ends the row, 0 2 1 0 skips one pixel, 2 3
    // writes 3 3 and 0 1 ends the image. The skipped pixel reads as 0. Here 3 0x12 alternates the
    // two half bytes, giving 1 2 1.
    Bytes four{3, 0x12, 0, 0, 3, 0x34, 0, 1};
    ULONG table[5] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0};
    XLATEOBJ translate{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 5, table};
    const struct {
        Bytes* bits;
        ULONG format;
        Bytes top;
        Bytes bottom;
    } cases[] = {{&eight, BMF_8RLE, {0, 3, 3}, {1, 1, 2}}, {&four, BMF_4RLE, {3, 4, 3}, {1, 2, 1}}};
    RECTL target{0, 0, 3, 2};
    for (const auto& c : cases) {
        HBITMAP handle = EngCreateBitmap(SIZEL{3, 2}, static_cast<LONG>(c.bits->size()), c.format, 0, c.bits->data());
        SURFOBJ* s = EngLockSurface(reinterpret_cast<HSURF>(handle));
        ASSERT_TRUE(device().copyBits(s, nullptr, &translate, &target, nullptr));
        (*c.bits)[1] = 0;  // the image keeps an expansion of its own
        EngUnlockSurface(s);
        EngDeleteSurface(reinterpret_cast<HSURF>(handle));
        const GBitmap image = lastImage();
        // The 4-bit encoding is expanded to a whole byte per index too.
        ASSERT_EQ(image.bitsPerPixel(), 8);
        ASSERT_NE(image.palette(), nullptr);
        EXPECT_EQ(image.palette()->entries(), 5u);
        Bytes row(3);
        ASSERT_EQ(image.getScanline(row.data(), 0, 3, 0, kBlueGreenRed), 3u);
        EXPECT_EQ(row, c.top);
        // Encoded images start with the bottom row, so the first row of the stream is the last row
        // of the image.
        ASSERT_EQ(image.getScanline(row.data(), 0, 3, 1, kBlueGreenRed), 3u);
        EXPECT_EQ(row, c.bottom);
    }
    // A run of four pixels in a row only three wide. The call still answers true, and the count at
    // the end shows that nothing was sent.
    Bytes damaged{4, 1, 0, 1};
    HBITMAP handle = EngCreateBitmap(SIZEL{3, 2}, 4, BMF_8RLE, 0, damaged.data());
    SURFOBJ* s = EngLockSurface(reinterpret_cast<HSURF>(handle));
    EXPECT_TRUE(device().copyBits(s, nullptr, &translate, &target, nullptr)) << "undrawn";
    EngUnlockSurface(s);
    EngDeleteSurface(reinterpret_cast<HSURF>(handle));
    EXPECT_EQ(drawn(), 2u);
}

TEST_F(BitBlockTransfer, TheSameSourceIsConvertedOnceAPage) {
    begin();
    const Dib dib(BMF_8BPP, 16, 16, false);
    // Made with the same default seed, so its bytes equal the first bitmap's. Only the memory they
    // lie in differs.
    const Dib other(BMF_8BPP, 16, 16, false);
    RECTL target{0, 0, 16, 16};
    const auto blit = [&](SURFOBJ* s) {
        ASSERT_TRUE(device().copyBits(s, nullptr, nullptr, &target, nullptr));
    };
    blit(dib.surface());
    blit(dib.surface());
    EXPECT_EQ(raster(0)->bitmap().imp(), raster(1)->bitmap().imp()) << "one shared image";
    // With equal stamps as well, reuse must also depend on which bits the surface points to.
    other.surface()->iUniq = dib.surface()->iUniq;
    blit(other.surface());
    EXPECT_NE(raster(2)->bitmap().imp(), raster(1)->bitmap().imp()) << "other bits";
    // A stamp of zero tells a driver not to keep the surface, so even two blits in a row are
    // converted separately.
    dib.surface()->iUniq = 0;
    blit(dib.surface());
    blit(dib.surface());
    EXPECT_NE(raster(3)->bitmap().imp(), raster(4)->bitmap().imp()) << "no stamp";
    // A stamp other than zero makes the source worth keeping again, which gives sendPage a kept
    // image to drop.
    dib.surface()->iUniq = 77;
    blit(dib.surface());
    EXPECT_EQ(device().isSourceCached(), 1);
    ASSERT_TRUE(device().sendPage());
    EXPECT_EQ(device().isSourceCached(), 0);
    // Opens a page again, since TearDown ends one through endJobPage.
    ASSERT_TRUE(device().startPage(fMain.surfaceObject));
}

/// A 24-bit image of smooth colours (or noise), bottom-up.
void paint(const Dib& dib, bool noise) {
    std::mt19937 random(5);
    SURFOBJ* s = dib.surface();
    for (LONG y = 0; y < s->sizlBitmap.cy; ++y) {
        BYTE* row = static_cast<BYTE*>(s->pvScan0) + std::ptrdiff_t{y} * s->lDelta;
        // The three bytes of a pixel get the same value, and dropping the low four bits makes
        // runs: in row 0, pixels 0 to 3 are 0 and pixels 4 to 7 are 16. Such runs compress well;
        // the noise does not.
        for (LONG x = 0; x < s->sizlBitmap.cx * 3; ++x)
            row[x] = noise ? static_cast<BYTE>(random()) : static_cast<BYTE>((x / 3 * 4 + y) & 0xF0);
    }
}

/// The grey bytes of the 8-bit image, payload expanded by the test-side
/// decoder; rows padded to 4 bytes.
Bytes greyBytes(const GBitmap& image) {
    const Bytes stored(image.bits(), image.bits() + image.dataSize());
    // Plain rows are the grey bytes already.
    if (image.imp()->compression() != kLZWPayload)
        return stored;
    Bytes out;
    // The first four bytes are the expanded length, and the codes follow. EXPECT is used because
    // ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(referenceLzwDecode(Bytes(stored.begin() + 4, stored.end()), out));
    // Lowest byte first: 64 x 16 = 1024 is stored as 0, 4, 0, 0.
    const DWORD count = stored[0] | stored[1] << 8 | stored[2] << 16 | DWORD{stored[3]} << 24;
    EXPECT_EQ(out.size(), count);
    return out;
}

// One combination of job settings: the ids to turn on, the value of the colour mode, and whether a
// 24-bit image should then turn grey. The name becomes part of the test's name, so it may hold
// only letters, digits and underscores.
struct GreyCase {
    const char* name;
    std::vector<DWORD> settings;
    SHORT colourSetting;
    bool grey;
};

class GreyReduction : public BitBlockTransfer, public testing::WithParamInterface<GreyCase> {};

TEST_P(GreyReduction, ColourImagesTurnGreyOnlyWhenTheJobAsks) {
    const GreyCase& c = GetParam();
    setJobDefault(setting::colorMode, c.colourSetting, 246);
    begin();
    // Read at each conversion, so they are turned on in the job's settings.
    for (const DWORD id : c.settings) {
        MPersistent* setting = device().documentSettings()->findById(id);
        // An existing setting is changed in place. Only a missing one is added to the group, so no
        // id is entered twice.
        if (setting)
            static_cast<GValueAttribute*>(setting)->setValue(SHORT{1});
        else
            device().documentSettings()->findById(setting::jobSettingsGroup)->add(new GValueAttribute(1, id));
    }
    const Dib dib(BMF_24BPP, 64, 16, false);
    paint(dib, false);
    RECTL target{0, 0, 64, 16};
    ASSERT_TRUE(device().copyBits(dib.surface(), nullptr, nullptr, &target, nullptr));
    const GBitmap image = lastImage();
    if (!c.grey) {
        EXPECT_EQ(image.bitsPerPixel(), 24);
        return;
    }
    ASSERT_EQ(image.bitsPerPixel(), 8);
    EXPECT_EQ(image.imp()->compression(), kLZWPayload);
    // The source is bottom-up but the grey rows are stored from the top, which the indexing by y *
    // 64 + x below relies on.
    EXPECT_EQ(image.imp()->bottomUp(), 0);
    ASSERT_NE(image.palette(), nullptr);
    ASSERT_EQ(image.palette()->entries(), 256u);
    // The palette maps each index to the grey of the same value, so index 77 has to be 77, 77, 77.
    const GRGBColor entry = image.palette()->at(77)->toRGBColor();
    EXPECT_EQ((std::array<BYTE, 4>{entry.red(), entry.green(), entry.blue(), entry.alpha()}),
              (std::array<BYTE, 4>{77, 77, 77, 255}));
    const Bytes grey = greyBytes(image);
    // 64 is a multiple of 4, so the rows carry no padding and the size is exactly width times
    // height.
    ASSERT_EQ(grey.size(), 64u * 16);
    // The device's own conversion supplies the expected values, so the test does not depend on a
    // particular grey formula. Source pixels are stored blue first, which puts red at x * 3 + 2.
    const auto convert = device().grayConversion();
    for (LONG y = 0; y < 16; ++y) {
        const Bytes row = dib.row(y);
        for (LONG x = 0; x < 64; ++x)
            ASSERT_EQ(grey[y * 64 + x], convert(row[x * 3 + 2], row[x * 3 + 1], row[x * 3])) << x << "," << y;
    }
}

// Settings 279 and 710 are each enough alone, while 253 counts only together with 245. With the
// colour mode at 0, even 279 leaves the image in colour.
INSTANTIATE_TEST_SUITE_P(
    Settings, GreyReduction,
    testing::Values(GreyCase{"booklet", {279}, 1, true}, GreyCase{"none", {}, 1, false},
                    GreyCase{"manualDuplexAlone", {253}, 1, false},
                    GreyCase{"manualDuplexAllowed", {253, 245}, 1, true}, GreyCase{"pageOrder", {710}, 1, true},
                    GreyCase{"colourOutput", {279}, 0, false}),
    [](const testing::TestParamInfo<GreyCase>& info) { return info.param.name; });

TEST_F(BitBlockTransfer, GreyImagesTooSmallOrNoisyStayUncompressed) {
    // A booklet is one of the settings that turn colour images grey, so both images below go
    // through the reduction.
    setJobDefault(setting::booklet, 1, 246);
    begin();
    const Dib tiny(BMF_24BPP, 3, 3, false);
    const Dib noise(BMF_24BPP, 64, 16, false);
    paint(noise, true);
    RECTL target{0, 0, 3, 3};
    ASSERT_TRUE(device().copyBits(tiny.surface(), nullptr, nullptr, &target, nullptr));
    ASSERT_TRUE(device().copyBits(noise.surface(), nullptr, nullptr, &target, nullptr));
    // A booklet holds its pages until the document ends.
    endJobPage(fJob);
    // The job is over, so TearDown must not end it again.
    fJob = 0;
    ASSERT_EQ(drawn(), 2u);
    EXPECT_EQ(raster(0)->bitmap().imp()->compression(), kPlainRows);
    // Three grey bytes are padded to four, times three rows.
    EXPECT_EQ(raster(0)->bitmap().dataSize(), 12u);
    EXPECT_EQ(lastImage().imp()->compression(), kPlainRows);
    // Random bytes give LZW nothing to gain, so the grey rows stay as they are.
    EXPECT_EQ(lastImage().dataSize(), 64u * 16);
}

TEST_F(BitBlockTransfer, DamagedSurfacesDrawNothing) {
    begin();
    const Dib dib(BMF_8BPP, 16, 16, false);
    SURFOBJ* s = dib.surface();
    RECTL target{0, 0, 16, 16};
    const auto blitAnswers = [&] {
        return device().copyBits(s, nullptr, nullptr, &target, nullptr);
    };
    // The 16 rows of 16 bytes need 256 bytes, so a single byte less already makes the surface
    // unusable.
    s->cjBits -= 1;
    EXPECT_TRUE(blitAnswers()) << "bits short of the rows";
    s->cjBits += 1;
    s->iBitmapFormat = 99;
    EXPECT_TRUE(blitAnswers()) << "unknown format";
    s->iBitmapFormat = BMF_8BPP;
    // A row takes 16 bytes, so a step of 7 would run each row into its neighbour. The right value
    // is restored before the surface is used again.
    s->lDelta = -7;
    EXPECT_TRUE(blitAnswers()) << "rows overlapping";
    s->lDelta = -16;
    EXPECT_EQ(drawn(), 0u);
    // More entries than an 8-bit image can index: only 256 are read.
    std::vector<ULONG> table(256, 0x123456);
    XLATEOBJ missing{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 256, nullptr};
    XLATEOBJ past{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 100000, table.data()};
    // With no stamp the surface is converted afresh for each translation, instead of the second
    // blit being able to reuse the first image.
    s->iUniq = 0;
    ASSERT_TRUE(device().copyBits(s, nullptr, &missing, &target, nullptr));
    ASSERT_TRUE(device().copyBits(s, nullptr, &past, &target, nullptr));
    ASSERT_EQ(drawn(), 2u);
    // Entries are announced but there is no table, so the image is drawn without a palette rather
    // than refused.
    EXPECT_EQ(raster(0)->bitmap().palette(), nullptr);
    EXPECT_EQ(raster(1)->bitmap().palette()->entries(), 256u);
    const Dib oneBit(BMF_1BPP, 8, 8, false);
    ASSERT_TRUE(device().copyBits(oneBit.surface(), nullptr, &past, &target, nullptr));
    // The limit follows the depth: one bit can index only two colours.
    EXPECT_EQ(lastImage().palette()->entries(), 2u);
}

TEST_F(BitBlockTransfer, ASourceTooLargeForThePageIsRefused) {
    begin();
    SURFOBJ huge{};
    // One pixel wider than the 16-bit limit of 32767. The surface has no bits at all, so the
    // refusal must come from the size before a row is read. Unlike a damaged surface, this one is
    // answered with false.
    huge.sizlBitmap = SIZEL{32768, 1};
    huge.iBitmapFormat = BMF_1BPP;
    RECTL target{0, 0, 10, 1};
    EXPECT_FALSE(device().bitBlt(&huge, nullptr, nullptr, nullptr, &target, nullptr, nullptr, nullptr, nullptr,
                                 0xCCCC));
    EXPECT_EQ(drawn(), 0u);
}

TEST_F(BitBlockTransfer, ARefusedBlitFailsTheDevice) {
    begin();
    fCatcher->fRefusal = 3;
    const Dib dib(BMF_8BPP, 4, 4, false);
    RECTL target{0, 0, 4, 4};
    // The writer's non-zero answer has to come back through the chain to the caller and leave the
    // device in its failed state.
    EXPECT_FALSE(device().copyBits(dib.surface(), nullptr, nullptr, &target, nullptr));
    EXPECT_EQ(device().callOrderState(), GRenderDeviceNT::kFailed);
}

TEST_F(BitBlockTransfer, OutOfOrderBlitsDrawNothingAndAnswerTrue) {
    // Enabled, but begin is not called: no page is open and no catcher is in place, so only the
    // answers can be checked here. fJob stays 0, and TearDown ends no page.
    ASSERT_TRUE(ready(fMain));
    const Dib dib(BMF_8BPP, 4, 4, false);
    RECTL target{0, 0, 4, 4};
    EXPECT_TRUE(device().copyBits(dib.surface(), nullptr, nullptr, &target, nullptr));
    EXPECT_TRUE(device().bitBlt(nullptr, nullptr, nullptr, nullptr, &target, nullptr, nullptr, nullptr, nullptr, 0));
}

}  // namespace
