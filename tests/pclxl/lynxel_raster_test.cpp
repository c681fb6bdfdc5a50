// The PCL XL writer's images, raster patterns and colour treatment in a
// job: the job's settings and the printer's protocol choose the
// compression, patterns grow with the resolution, raster graphics are cut
// to the page, and the colour treatment goes out after BeginPage. Every job
// is read to its end and its operators must nest as a printer requires.
#include "filters/huewise_filter.h"
#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "graphics/clip.h"
#include "graphics/graphic_bundle.h"
#include "graphics/huewise_attribute.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_paint.h"
#include "graphics/transform_attribute.h"
#include "pclxl/lynxel_image_writer.h"
#include "raster/dither_matrix.h"
#include "raster/palette_table.h"
#include "tests/filters/content_filter_support.h"
#include "tests/pclxl/lynxel_fixture.h"
#include "tests/pclxl/xl_image_blocks.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/support/owned_bitmap.h"

#include <cmath>

namespace {

using Bytes = std::vector<uint8_t>;

// The page's media carries this number and the configuration's media size map turns it into the
// name LETTER, so letterPage() and configurationOf() must use the same one.
constexpr SHORT kRasterLetter = 2;

// The settings a test varies, split by documentOf() and configurationOf() between the job's
// document state and the printer's configuration. The defaults describe a grey 600 dpi job at
// protocol 2.0. Where -1 is allowed, it leaves the setting out altogether, which is a different
// case from setting it to 0.
struct JobSettings {
    SHORT resolution = 600;
    int colour = 0;
    SHORT compression = 1;
    SHORT imageMode = 3;  // leaves the compression as set
    int patternScaling = -1;  // -1: no setting
    WORD protocolRevision = 0;  // of protocol class 2
    int bitsPerPixel = -1;  // -1: no setting
};

GState* documentOf(const JobSettings& settings) {
    auto* document = new GState(setting::documentState);
    auto* resolution = new GState(setting::resolutionGroup);
    resolution->add(new GValueAttribute(settings.resolution, setting::xResolution));
    resolution->add(new GValueAttribute(settings.resolution, setting::yResolution));
    document->add(resolution);
    // The setting runs the other way from the field: colour 1 is stored as colour mode 0, and
    // colour 0 as mode 1.
    document->add(new GValueAttribute(settings.colour ? 0 : 1, setting::colorMode));
    document->add(new GValueAttribute(settings.compression, setting::imageCompression));
    document->add(new GValueAttribute(settings.imageMode, setting::imageMode));
    // A negative value adds no attribute, so the writer has to fall back on its own default. The
    // brush pattern cases tell this apart from an explicit 0.
    if (settings.patternScaling >= 0)
        document->add(new GValueAttribute(static_cast<SHORT>(settings.patternScaling), setting::scalePatterns));
    if (settings.bitsPerPixel >= 0)
        document->add(new GValueAttribute(static_cast<SHORT>(settings.bitsPerPixel), setting::bitsPerPixel));
    return document;
}

// Adds to the configuration it is given, so a test can first put in its dither matrices or mapping
// tables and still get the protocol and media entries each job here starts with.
GConfiguration* configurationOf(const JobSettings& settings, GConfiguration* configuration = nullptr) {
    if (!configuration)
        configuration = new GConfiguration(setting::stageConfiguration);
    // The class is fixed at 2, so a protocolRevision of 1 makes protocol 2.1, the point from which
    // delta-row and adaptive compression are expected.
    configuration->add(new GValueAttribute(2, setting::protocolClass));
    configuration->add(new GValueAttribute(static_cast<SHORT>(settings.protocolRevision), setting::protocolRevision));
    configuration->add(mapOf(setting::mediaSizeMap, {{kRasterLetter, new GStringAttribute("LETTER", 0)}}));
    return configuration;
}

// Sizes are in dots at 600 dpi: 5100 x 6600 is 8.5 x 11 inches. The printable 4800 x 6360 lies 150
// and 120 dots in from the edges, as 4800 + 2 * 150 = 5100 and 6360 + 2 * 120 = 6600. The cutting
// test relies on these numbers.
GState* letterPage() {
    auto* page = new GState(setting::pageState);
    page->add(new GMedia("Letter", {5100, 6600}, {4800, 6360}, {150, 120}, 0, kRasterLetter, 600, 600, 259, 0, "", ""));
    return page;
}

/// A writer in a job and on a Letter page, with what it wrote read back.
class RasterRig : public LynxelRig {
public:
    void startRasterPage(const JobSettings& settings, GConfiguration* configuration = nullptr,
                         GState* page = nullptr) {
        startJob(configurationOf(settings, configuration), documentOf(settings));
        ASSERT_EQ(startPage(page ? page : letterPage()), 0);
        // Drops what opening the job and the page wrote, so the next take holds just what the test
        // sends. Tests that look at the page's opening start the job and page themselves.
        take();
    }

    /// Ends the page and the job; the whole job must nest.
    void endJob() {
        EXPECT_EQ(endPage(), 0);
        EXPECT_EQ(endDocument(), 0);
        // Nesting can be judged only from the first operator on, so this reads the channel's whole
        // record and not just the bytes since the last take. It must come last in a test, after
        // the page and document are closed.
        const Bytes bytes(fChannel.fBytes.begin(), fChannel.fBytes.end());
        const XLReadResult whole = readXL(bytes);
        ASSERT_EQ(whole.fault, "") << "at " << whole.faultOffset;
        EXPECT_EQ(checkNesting(whole.ops), "");
    }

    /// The images and patterns written since the last look.
    std::vector<XLImage> takeImages() {
        const XLReadResult read = takeRead();
        return decodeXLImages(read.ops);
    }
};

// Serves tests that need one job. Tests that run a table of cases make a RasterRig for each case
// instead, because settings are fixed when a job starts and no case may inherit another's output.
class LynxelRaster : public ::testing::Test, public RasterRig {};

// Each value covers up to three pixels and the slope changes with the row, so there are both short
// runs and differences between rows. At x = 10, y = 8 the value is 3 * 1 + 8 = 11. Larger values
// wrap at 256. Rows stay separate so that they can be compared directly with the decoded ones.
std::vector<Bytes> greyRows(int width, int height) {
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x)
            row.push_back(static_cast<uint8_t>((x / 3) * (y % 7) + y));
        rows.push_back(row);
    }
    return rows;
}

// Adds no padding between rows, so the result is exactly width x height bytes for an 8-bit image.
Bytes joinedRows(const std::vector<Bytes>& rows) {
    Bytes bits;
    for (const Bytes& row : rows)
        bits.insert(bits.end(), row.begin(), row.end());
    return bits;
}

/// A smooth 24-bit image, B, G, R in memory.
Bytes rasterPhotograph(int width, int height) {
    // Along a row green is constant, blue rises by one every six pixels and red moves by at most
    // 100 / 40 = 2.5 before rounding down, so there are no sharp steps. At 400 x 300 blue ends at
    // 60 + 698 / 6 = 176 and nothing wraps.
    Bytes bits;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits.insert(bits.end(), {static_cast<uint8_t>(60 + (x + y) / 6), static_cast<uint8_t>(y * 255 / height),
                                     static_cast<uint8_t>(128 + 100 * std::sin(x / 40.0))});
    return bits;
}

// Pairs the same compression setting with both revisions: 4 gives run-length at 2.0 and delta-row
// at 2.1, and 8 gives run-length and then adaptive. Image mode 2 overrides the setting, so a
// compression of 1 still ends as delta-row at 2.1.
TEST(LynxelRasterJob, CompressionFollowsTheJobAndTheProtocol) {
    struct Case {
        SHORT compression;
        SHORT imageMode;
        WORD revision;
        BYTE mode;
    };
    // Below protocol 2.1 everything but 0 and 1 goes run-length.
    const Case cases[] = {
        {0, 3, 0, kXLNoCompression}, {1, 3, 0, kXLRunLength}, {4, 3, 0, kXLRunLength},
        {8, 3, 0, kXLRunLength},     {4, 3, 1, kXLDeltaRow},  {8, 3, 1, kXLAdaptive},
        {16, 3, 1, kXLAdaptive},     {3, 3, 1, kXLNoCompression},
        // Image mode 2 asks for 512: an 8-bit image is no rasterPhotograph.
        {1, 2, 1, kXLDeltaRow},      {1, 2, 0, kXLRunLength},
    };
    const std::vector<Bytes> rows = greyRows(90, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.compression << " mode " << c.imageMode << " 2." << c.revision);
        RasterRig rig;
        JobSettings settings;
        settings.compression = c.compression;
        settings.imageMode = c.imageMode;
        settings.protocolRevision = c.revision;
        rig.startJob(configurationOf(settings), documentOf(settings));
        ASSERT_EQ(rig.startPage(letterPage()), 0);
        rig.take();
        // Source and destination are both 90 x 20, so no scaling is mixed into the result.
        EXPECT_EQ(rig.fWriter->writeImage(bitmapOf(joinedRows(rows), 90, 20, 8), nullptr, {0, 0, 90, 20},
                                          {300, 400, 390, 420}, 0, 0),
                  1);
        const std::vector<XLImage> images = rig.takeImages();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].fault, "");
        for (const XLImageBlock& block : images[0].blocks)
            EXPECT_EQ(block.compressMode, c.mode);
        // The compression may change only the encoding. This configuration holds no dither matrix,
        // so the decoded 8-bit rows must equal the input in each mode.
        EXPECT_EQ(images[0].rows, rows);
        rig.endJob();
    }
}

// The render device tells the writer the port kind in the document
// state: a rasterPhotograph in image mode 0 goes as JPEG to a bidirectional port
// (1) and delta-row compressed to any other (3); the printer's own settings
// hold no port kind.
TEST(LynxelRasterJob, ImageModeZeroCompressesByThePortKindOfTheDocument) {
    // Kinds 1 and 2 both lead to JPEG, and 3 to delta-row.
    const struct {
        SHORT portKind;
        BYTE mode;
    } cases[] = {{1, kXLJpeg}, {2, kXLJpeg}, {3, kXLDeltaRow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.portKind);
        RasterRig rig;
        JobSettings settings;
        // Three settings have to agree for the port kind to decide: colour output, since a
        // photograph in a grey job goes delta-row, image mode 0, and revision 1, since 2.0 has no
        // delta-row to fall back on.
        settings.colour = 1;
        settings.imageMode = 0;
        settings.protocolRevision = 1;
        GState* document = documentOf(settings);
        // The kind is added to the document state alone. The configuration passed beside it has
        // none, so a writer that looked there would not find it.
        document->add(new GValueAttribute(c.portKind, setting::portKind));
        rig.startJob(configurationOf(settings), document);
        ASSERT_EQ(rig.startPage(letterPage()), 0);
        rig.take();
        EXPECT_EQ(rig.fWriter->writeImage(bitmapOf(rasterPhotograph(400, 300), 400, 300, 24), nullptr, {0, 0, 400, 300},
                                          {600, 600, 1000, 900}, 0, 0),
                  1);
        const std::vector<XLImage> images = rig.takeImages();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].fault, "");
        // Stops here when there are no blocks, because the next check indexes the first one.
        ASSERT_FALSE(images[0].blocks.empty());
        EXPECT_EQ(images[0].blocks[0].compressMode, c.mode);
        rig.endJob();
    }
}

// Image mode 2 chooses JPEG for a colour photograph without a port kind in the job.
TEST_F(LynxelRaster, APhotographGoesAsOneJpegBlockInColour) {
    JobSettings settings;
    settings.colour = 1;
    settings.imageMode = 2;
    settings.protocolRevision = 1;
    startRasterPage(settings);
    EXPECT_EQ(fWriter->writeImage(bitmapOf(rasterPhotograph(400, 300), 400, 300, 24), nullptr, {0, 0, 400, 300},
                                  {600, 600, 1000, 900}, 0, 0),
              1);
    const std::vector<XLImage> images = takeImages();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].fault, "");
    ASSERT_EQ(images[0].blocks.size(), 1u);
    EXPECT_EQ(images[0].blocks[0].compressMode, kXLJpeg);
    // All 300 rows must be in the one block, so the picture is not split into bands.
    EXPECT_EQ(images[0].blocks[0].blockHeight, 300u);
    endJob();
}

// The same bitmap and image mode as in the colour test, but colour is left at 0. The output is
// then grey, colour space 1, and JPEG gives way to delta-row, so the choice depends on the job's
// colour as well as on the bitmap.
TEST_F(LynxelRaster, ThePhotographInGreyGoesDeltaRow) {
    JobSettings settings;
    settings.imageMode = 2;
    settings.protocolRevision = 1;
    startRasterPage(settings);
    EXPECT_EQ(fWriter->writeImage(bitmapOf(rasterPhotograph(400, 300), 400, 300, 24), nullptr, {0, 0, 400, 300},
                                  {600, 600, 1000, 900}, 0, 0),
              1);
    const std::vector<XLImage> images = takeImages();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].fault, "");
    EXPECT_EQ(images[0].colorSpace, 1);
    for (const XLImageBlock& block : images[0].blocks)
        EXPECT_EQ(block.compressMode, kXLDeltaRow);
    endJob();
}

// A colour depth of 0 means one bit a pixel, the halftoned result, and 2 means eight bits, sent as
// they are. Halftoning is expected for grey output at 600 dpi, and an explicit setting of 1 bit a
// pixel does not change that. Two-bit mode, 1200 dpi and colour output each turn it off.
TEST(LynxelRasterJob, GreyImagesAreHalftonedButNotInTwoBitModeOrAt1200Dpi) {
    struct Case {
        const char* name;
        SHORT resolution;
        int bitsPerPixel;
        int colour;
        uint8_t colorDepth;
    };
    const Case cases[] = {
        {"600 dpi", 600, -1, 0, 0},
        {"600 dpi, 1 bit a pixel", 600, 1, 0, 0},
        {"two-bit mode", 600, 2, 0, 2},
        {"1200 dpi", 1200, -1, 0, 2},
        {"colour output", 600, -1, 1, 2},
    };
    const std::vector<Bytes> rows = greyRows(64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* configuration = new GConfiguration(setting::stageConfiguration);
        auto* matrices = new GConfiguration(setting::ditherMatrixList);
        const BYTE thresholds[16] = {8, 136, 40, 168, 200, 72, 232, 104, 56, 184, 24, 152, 248, 120, 216, 88};
        // There is a matrix for each resolution, so the 1200 dpi case cannot pass merely because
        // no matrix fits.
        for (const WORD resolution : {WORD{600}, WORD{1200}})
            matrices->add(new GDitherMatrix(4, 4, thresholds, resolution, resolution, 0, 0, 0, 0));
        configuration->add(matrices);
        JobSettings settings;
        settings.resolution = c.resolution;
        settings.bitsPerPixel = c.bitsPerPixel;
        settings.colour = c.colour;
        RasterRig rig;
        // The configuration already holds the matrices, and configurationOf() completes it instead
        // of making a new one.
        rig.startJob(configurationOf(settings, configuration), documentOf(settings));
        ASSERT_EQ(rig.startPage(letterPage()), 0);
        rig.take();
        EXPECT_EQ(rig.fWriter->writeImage(bitmapOf(joinedRows(rows), 64, 64, 8), nullptr, {0, 0, 64, 64},
                                          {100, 100, 164, 164}, 0, 0),
                  1);
        const std::vector<XLImage> images = rig.takeImages();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].fault, "");
        // Holds for colour output too: an 8-bit bitmap without a palette stays grey in a colour
        // job.
        EXPECT_EQ(images[0].colorSpace, 1);
        EXPECT_EQ(images[0].colorDepth, c.colorDepth);
        // Halftoned rows hold one-bit pixels and cannot equal the source, so only the eight-bit
        // cases are compared value for value.
        if (c.colorDepth == 2) {
            EXPECT_EQ(images[0].rows, rows);
        }
        rig.endJob();
    }
}

// An enlarged pattern has a side of 8 * (resolution / 150) in whole numbers: 8 * 4 = 32 at 600 dpi
// and 8 * 2 = 16 at 300. At 100 dpi the factor would be 0, and the side stays 8. The first flag
// enlarges even with scaling set to 0. Without it, the second flag must be clear and scaling must
// not be off, and a missing setting counts as on.
TEST(LynxelRasterJob, BrushPatternsGrowWithTheResolution) {
    struct Case {
        const char* name;
        SHORT resolution;
        int hatch;
        int kind;
        int patternScaling;
        uint32_t side;
    };
    const Case cases[] = {
        {"first flag at 600 dpi", 600, 1, 0, 0, 32},
        {"second flag clear, scaling on", 600, 0, 0, 1, 32},
        {"second flag clear, scaling by default", 600, 0, 0, -1, 32},
        {"second flag clear, scaling off", 600, 0, 0, 0, 8},
        {"second flag set", 600, 0, 1, 1, 8},
        {"first flag at 300 dpi", 300, 1, 0, 0, 16},
        // Below 150 dpi a pattern keeps its own size rather than vanish.
        {"first flag at 100 dpi", 100, 1, 0, 0, 8},
    };
    // One byte for each row of the 8 x 8 one-bit pattern.
    const Bytes bits{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterRig rig;
        JobSettings settings;
        settings.resolution = c.resolution;
        settings.patternScaling = c.patternScaling;
        rig.startJob(configurationOf(settings), documentOf(settings));
        ASSERT_EQ(rig.startPage(letterPage()), 0);
        rig.take();
        GRasterPaint paint(bitmapOf(bits, 8, 8, 1, new GPaletteTable()), c.hatch, c.kind);
        EXPECT_EQ(rig.fWriter->writeRasterPattern(&paint, 5), 1);
        const std::vector<XLImage> images = rig.takeImages();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_TRUE(images[0].pattern);
        EXPECT_EQ(images[0].patternId, 5);
        EXPECT_EQ(images[0].destinationWidth, c.side);
        EXPECT_EQ(images[0].destinationHeight, c.side);
        // The source stays 8 pixels wide whatever the side, so the enlargement is carried by the
        // destination size and not by more pixel data.
        EXPECT_EQ(images[0].sourceWidth, 8u);
        EXPECT_EQ(images[0].fault, "");
        rig.endJob();
    }
}

// Covers three ways to have nothing to draw: a paint made without a bitmap, a bitmap of width 0
// that still has a byte of data, and no paint at all. Each must return 0.
TEST_F(LynxelRaster, AnEmptyPatternBitmapSendsNothing) {
    startRasterPage({});
    GRasterPaint none;
    EXPECT_EQ(fWriter->writeRasterPattern(&none, 5), 0);
    GRasterPaint empty(bitmapOf(Bytes(1, 0), 0, 8, 1), 1, 0);
    EXPECT_EQ(fWriter->writeRasterPattern(&empty, 5), 0);
    EXPECT_EQ(fWriter->writeRasterPattern(nullptr, 5), 0);
    // Checks raw bytes and not decoded images, so a half-begun pattern would be noticed as well.
    EXPECT_TRUE(take().empty());
    endJob();
}

// The bitmap maps one pixel to one unit, so cutting the destination cuts the source by the same
// amount. A destination from -100 to 100 loses its left half, and the cursor moves to 0 with 100
// pixels left. One from 4700 to 4900 stops at 4800. Under a scale of 2 the edge lies at 4800 / 2 =
// 2400, so 2300 to 2500 also keeps 100.
TEST(LynxelRasterJob, ARasterGraphicIsCutToThePage) {
    struct Case {
        const char* name;
        GRect destination;
        float scale;
        std::optional<std::pair<double, double>> cursor;  // none: nothing sent
        uint32_t sourceWidth;
        uint32_t destinationWidth;
    };
    // Letter's printable area is 4800 x 6360; a page scale of 2 halves it.
    const Case cases[] = {
        {"inside", {300, 300, 500, 500}, 1.0f, std::pair{300.0, 300.0}, 200, 200},
        {"left of the page", {-100, 100, 100, 300}, 1.0f, std::pair{0.0, 100.0}, 100, 100},
        {"past the right edge", {4700, 100, 4900, 300}, 1.0f, std::pair{4700.0, 100.0}, 100, 100},
        {"past the scaled edge", {2300, 100, 2500, 300}, 2.0f, std::pair{2300.0, 100.0}, 100, 100},
        {"wholly left", {-400, 100, -200, 300}, 1.0f, std::nullopt, 0, 0},
        {"wholly below", {100, 6400, 300, 6600}, 1.0f, std::nullopt, 0, 0},
    };
    const std::vector<Bytes> rows = greyRows(200, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterRig rig;
        auto* page = letterPage();
        // The transform has to be on the page before the page starts. At scale 1 none is added, so
        // those cases also cover a page without one.
        if (c.scale != 1.0f)
            page->add(new GTransformAttribute(0, GPoint{}, GScaleFactors{c.scale, c.scale}));
        rig.startRasterPage({}, nullptr, page);
        // The result is 0 for graphics wholly off the page as well: having nothing to draw is not
        // an error.
        EXPECT_EQ(rig.send(new GRasterGraphic(bitmapOf(joinedRows(rows), 200, 200, 8), nullptr, {0, 0, 200, 200},
                                              c.destination, GBitmap())),
                  0);
        const std::vector<XLImage> images = rig.takeImages();
        if (!c.cursor) {
            EXPECT_TRUE(images.empty());
        } else {
            ASSERT_EQ(images.size(), 1u);
            EXPECT_EQ(images[0].fault, "");
            EXPECT_EQ(images[0].cursor, c.cursor);
            EXPECT_EQ(images[0].sourceWidth, c.sourceWidth);
            EXPECT_EQ(images[0].destinationWidth, c.destinationWidth);
        }
        rig.endJob();
    }
}

// Coordinates reach the ends of the signed 16-bit range, where differences no longer fit in it:
// -32767 to 32767 is 65534 wide. Other cases have a source that sticks out of the 40 x 30 bitmap
// on all sides or lies wholly beyond it, or squeeze an image into one unit.
TEST_F(LynxelRaster, ImagesAtTheEdgesOfTheCoordinatesReadWhole) {
    struct Case {
        GRect source;
        GRect destination;
    };
    const Case cases[] = {
        {{0, 0, 40, 30}, {-32767, -32767, 32767, 32767}},
        {{0, 0, 40, 30}, {32700, 32700, 32767, 32767}},
        {{0, 0, 40, 30}, {-32767, 0, -32700, 30}},
        {{-10, -10, 50, 40}, {0, 0, 60, 50}},
        {{30, 20, 40, 30}, {0, 0, 1, 1}},
        {{0, 0, 40, 30}, {0, 0, 32767, 1}},
        {{32000, 32000, 32767, 32767}, {0, 0, 100, 100}},
    };
    startRasterPage({});
    const Bytes bits = joinedRows(greyRows(40, 30));
    for (const Case& c : cases) {
        // Return values are left unchecked on purpose of the case table: a case may send nothing
        // at all, but an image that is sent must decode without a fault. Each case goes through
        // both the direct call and a graphic command.
        fWriter->writeImage(bitmapOf(bits, 40, 30, 8), nullptr, c.source, c.destination, 0, 0);
        send(new GRasterGraphic(bitmapOf(bits, 40, 30, 8), nullptr, c.source, c.destination, GBitmap()));
        for (const XLImage& image : takeImages())
            EXPECT_EQ(image.fault, "") << c.destination.left << " " << c.destination.right;
    }
    // Also checks that none of these cases left the job's operators badly nested.
    endJob();
}

// The clip starts at 1000 and the image ends at 400, so they share no area. The graphic is still
// accepted with 0, and no image is begun.
TEST_F(LynxelRaster, AClipOutsideTheImageSendsNothing) {
    startRasterPage({});
    auto* graphic = new GRasterGraphic(bitmapOf(joinedRows(greyRows(100, 100)), 100, 100, 8), nullptr, {0, 0, 100, 100},
                                       {300, 300, 400, 400}, GBitmap());
    auto* bundle = new GGraphicBundle();
    // The clip travels with the graphic as an attribute, so the bundle has to be attached before
    // the graphic is sent.
    bundle->add(new GClipToSingleRectangle(GRect{1000, 1000, 1200, 1200}, 0, 1, 177));
    graphic->setAttributes(bundle);
    EXPECT_EQ(send(graphic), 0);
    EXPECT_TRUE(takeImages().empty());
    endJob();
}

// A region of 0 keeps what lies inside the clip: 300 to 400 cut by 350 to 1000 leaves 50 units
// from 350, and cut by 0 to 320 leaves 20 from 300. A region of 1 marks an exterior clip, which a
// single smaller rectangle cannot express, so the image goes out at its full 100.
TEST(LynxelRasterJob, ARasterGraphicIsCutToItsClipUnlessTheClipIsExterior) {
    struct Case {
        const char* name;
        GRect clip;
        LONG region;
        std::pair<double, double> cursor;
        uint32_t destinationWidth;
    };
    const Case cases[] = {
        {"clip over the lower right", {350, 350, 1000, 1000}, 0, {350, 350}, 50},
        {"clip over the upper left", {0, 0, 320, 330}, 0, {300, 300}, 20},
        {"exterior clip", {350, 350, 1000, 1000}, 1, {300, 300}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterRig rig;
        rig.startRasterPage({});
        auto* graphic = new GRasterGraphic(bitmapOf(joinedRows(greyRows(100, 100)), 100, 100, 8), nullptr,
                                           {0, 0, 100, 100}, {300, 300, 400, 400}, GBitmap());
        auto* bundle = new GGraphicBundle();
        bundle->add(new GClipToSingleRectangle(c.clip, c.region, 1, 177));
        graphic->setAttributes(bundle);
        EXPECT_EQ(rig.send(graphic), 0);
        const std::vector<XLImage> images = rig.takeImages();
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].fault, "");
        EXPECT_EQ(images[0].cursor, c.cursor);
        EXPECT_EQ(images[0].destinationWidth, c.destinationWidth);
        // The image is drawn one pixel to a unit, so a source width other than the destination
        // width would mean that the cut had rescaled it.
        EXPECT_EQ(images[0].sourceWidth, c.destinationWidth);
        rig.endJob();
    }
}

// Each colour-treatment table maps a choice to the choice + 100, so the
// device values show which choice each attribute took.
GConfiguration* treatmentTables() {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    // Builds one mapping list under the given setting id, with an association from each choice to
    // its device value.
    auto plus100 = [](DWORD id, std::initializer_list<SHORT> choices) {
        auto* list = new MAssociationList(id);
        for (SHORT choice : choices)
            list->insert(new MPersistentAssociation(new GValueAttribute(choice, 0),
                                                    new GValueAttribute(static_cast<SHORT>(choice + 100), 0), 0));
        return list;
    };
    // No choice appears in two tables, so a choice looked up in the wrong one finds no device
    // value and cannot pass by chance.
    configuration->add(plus100(setting::neutralGreysChoiceMap, {1, 2, 3}));
    configuration->add(plus100(setting::halftoneChoiceMap, {4, 5, 6}));
    configuration->add(plus100(setting::edgeControlChoiceMap, {7}));
    configuration->add(plus100(setting::srgbColorChoiceMap, {8}));
    return configurationOf({}, configuration);
}

/// The five colour-treatment operators right after BeginPage, each with the
/// values of its attributes; empty when they are not there.
std::vector<std::vector<double>> treatmentAfterBeginPage(const XLReadResult& read) {
    const auto begin =
        std::find_if(read.ops.begin(), read.ops.end(), [](const XLOp& op) { return op.code == xlop::kBeginPage; });
    const uint8_t expected[] = {xlop::kSetNeutralAxis, xlop::kSetHalftoneMethod, xlop::kSetAdaptiveHalftoning,
                                xlop::kSetColorTrapping, xlop::kSetColorTreatment};
    // Six operators are needed from BeginPage on, itself and the five after it. When BeginPage is
    // not found, begin equals the end, the distance is 0 and the result is empty too.
    if (read.ops.end() - begin <= static_cast<std::ptrdiff_t>(std::size(expected)))
        return {};
    std::vector<std::vector<double>> treatment;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const XLOp& op = begin[static_cast<std::ptrdiff_t>(i + 1)];
        // The order is part of the check: one operator missing, swapped or preceded by another
        // gives an empty result.
        if (op.code != expected[i])
            return {};
        // Keeps the first element of each attribute, in the order the attributes were read.
        std::vector<double> values;
        for (const XLAttr& attr : op.attributes)
            values.push_back(attr.value.elements[0]);
        treatment.push_back(values);
    }
    return treatment;
}

// The result for the choices 1, 4, 2, 5, 3, 6, 7, 8. The first six alternate between neutral greys
// and halftones, giving 101 to 103 and 104 to 106. The edge control 7 gives trapping 107, and
// having a device value it also turns adaptive halftoning on, the three ones. The last choice
// gives 108.
const std::vector<std::vector<double>> kTreatedChoices = {{101, 102, 103}, {104, 105, 106}, {1, 1, 1}, {107}, {108}};

TEST_F(LynxelRaster, ColourTreatmentGoesAfterBeginPageThroughTheMappingTables) {
    auto* page = letterPage();
    page->add(new GHuewiseEnhancedAttribute(setting::colorControl, {1, 4, 2, 5, 3, 6, 7, 8}));
    startJob(treatmentTables(), documentOf({}));
    // Only the job's opening is dropped. startRasterPage() would also discard the page's opening,
    // which holds the operators checked here.
    take();
    ASSERT_EQ(startPage(page), 0);
    EXPECT_EQ(treatmentAfterBeginPage(takeRead()), kTreatedChoices);
    endJob();
}

// The colour control filter in its enhanced mode gives each page the job's
// colour control; the writer sends it as the page's colour treatment.
TEST_F(LynxelRaster, TheColourControlFiltersEnhancedChoicesReachThePage) {
    PlainRenderDevice device;
    givePrinterSettings(device, {{setting::deviceColorKind, 0}});
    device.invalidate(nullptr);
    GHuewiseFilter filter("Huewise", nullptr, nullptr, setting::huewiseFilter, 3);
    auto* jobChoices = new GState(setting::documentState);
    jobChoices->add(new GHuewiseEnhancedAttribute(setting::colorControl, {1, 4, 2, 5, 3, 6, 7, 8}));
    // The document start has to pass through the filter before the page does, since it carries the
    // colour control that the filter later puts on the page.
    runThrough(filter, new GDocumentStart(u"job", u"LPT1:", &device, jobChoices, 0));
    // The writer's own document and the page made below hold no colour control, so the expected
    // values can come only from the filter.
    startJob(treatmentTables(), documentOf({}));
    take();
    const GCountedRef page = runThrough(filter, new GPageStart(letterPage(), 0));
    ASSERT_EQ(send(static_cast<GCommand*>(page.get())), 0);
    EXPECT_EQ(treatmentAfterBeginPage(takeRead()), kTreatedChoices);
    endJob();
}

// Without mapping tables in the configuration, the page's default choices have no device value.
TEST_F(LynxelRaster, AnEdgeControlWithoutADeviceValueTurnsAdaptiveHalftoningOff) {
    auto* page = letterPage();
    page->add(new GHuewiseEnhancedAttribute(setting::colorControl));
    startJob(configurationOf({}), documentOf({}));
    take();
    ASSERT_EQ(startPage(page), 0);
    const XLReadResult read = takeRead();
    const auto adaptive = std::find_if(read.ops.begin(), read.ops.end(),
                                       [](const XLOp& op) { return op.code == xlop::kSetAdaptiveHalftoning; });
    // The operator must still be there: adaptive halftoning is turned off by sending 0 in each
    // attribute, not by leaving the operator out.
    ASSERT_NE(adaptive, read.ops.end());
    for (const XLAttr& attr : adaptive->attributes)
        EXPECT_EQ(attr.value.elements, std::vector<double>{0});
    endJob();
}

}  // namespace
