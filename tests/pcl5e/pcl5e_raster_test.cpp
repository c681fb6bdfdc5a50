// The raster output of the PCL 5e writer, read back with the test-side PCL
// reader: images in the three colour modes with their compression methods
// and blocks, decoded by test-side method-5 and delta decoders and by
// libtiff; clips, palettes and patterns.
#include "framework/core/framework_classes.h"
#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "graphics/bitmap.h"
#include "graphics/clip.h"
#include "graphics/graphic_bundle.h"
#include "graphics/graphics_classes.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_paint.h"
#include "graphics/rgb_color.h"
#include "pcl5e/pcl5e_classes.h"
#include "pipeline/null_command.h"
#include "pipeline/pipeline_classes.h"
#include "raster/palette_table.h"
#include "raster/raster_pipeline.h"
#include "tests/pcl5e/writer_fixture.h"
#include "tests/support/class_registration.h"
#include "tests/support/libtiff_packbits.h"
#include "tests/support/owned_bitmap.h"
#include "tests/support/pcl_row_decoders.h"
#include "tests/support/plain_render_device.h"

#include <optional>
#include <random>
#include <string>

namespace {

// The variable exists only for its initialiser: the call runs during static initialisation, ahead
// of the test bodies, and hands over each library's register function paired with the one that
// undoes it.
const auto* const gPcl5eRasterRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerPcl5eClasses, unregisterPcl5eClasses},
});

using Bytes = std::vector<BYTE>;

// Ties two places together: the key under which startColourJob files the Letter command in the
// media size map, and the paper code of the GMedia it starts the page with. Both must stay equal
// for the page to find its command.
constexpr SHORT kRasterLetter = 2;

// ---- images ----

/// A 24-bit photograph-like image (B, G, R in memory): smooth rows with
/// noise and flat stretches, so every method of method 5 gets used.
Bytes photograph(int width, int height, unsigned seed) {
    // The standard fixes this generator's sequence, so a seed gives the same picture on every run
    // and platform.
    std::mt19937 random(seed);
    // Rows are packed without padding: pixel (x, y) starts at byte (y * width + x) * 3, and
    // rgbRows indexes the same way.
    Bytes bits(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            BYTE* pixel = &bits[(size_t(y) * width + x) * 3];
            // Blocks 50 pixels wide and 7 rows high, every third one flat: in the top rows x 0 to
            // 49 is flat, 50 to 149 is not, and 150 starts the next flat block.
            const bool flat = (x / 50 + y / 7) % 3 == 0;
            pixel[0] = flat ? 200 : static_cast<BYTE>(x + y);
            // The cast wraps the ramp: x = 85 gives 255 and x = 86 gives 258, stored as 2.
            pixel[1] = flat ? 10 : static_cast<BYTE>(x * 3);
            // About a quarter of the pixels outside the flat blocks get a noise byte here. Numbers
            // are drawn only for those pixels, so changing the flat rule also changes all later
            // noise.
            pixel[2] = flat ? 90 : static_cast<BYTE>(random() % 4 == 0 ? random() : y * 5);
        }
    }
    return bits;
}

/// The same pixels as red, green, blue rows.
std::vector<Bytes> rgbRows(const Bytes& bits, int width, int height) {
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            const BYTE* pixel = &bits[(size_t(y) * width + x) * 3];
            // Reverses each pixel from its B, G, R memory order, since the decoded printer rows
            // are compared as R, G, B.
            row.insert(row.end(), {pixel[2], pixel[1], pixel[0]});
        }
        rows.push_back(row);
    }
    return rows;
}

// Entry 1 is red, not a grey, so that its first two components differ: the palette test reads 255
// for the first and 0 for the second, which a swap would upset.
GPaletteTable* twoColours() {
    const GRGBColor white(255, 255, 255, 255);
    const GRGBColor red(255, 0, 0, 255);
    const GColor* colours[] = {&white, &red};
    return new GPaletteTable(colours);
}

/// Shows the device in one of the raster rendering modes.
class RasterModeDevice : public PlainRenderDevice {
public:
    RasterModeDevice() { setRenderingMode(kGraphicsRasterMode); }
};

// A 16 x 16 matrix holding each threshold from 0 to 255 once, as column * 16 + row: entry 17 is
// column 1, row 1, threshold 17. The grey picture test computes the same formula for itself, so
// the two must change together.
GDitherMatrix* rasterStepMatrix() {
    std::vector<BYTE> thresholds(256);
    for (size_t i = 0; i < thresholds.size(); ++i)
        thresholds[i] = static_cast<BYTE>(i % 16 * 16 + i / 16);
    return new GDitherMatrix(16, 16, thresholds.data(), 600, 600, 1, 0, 0, 0);
}

class Pcl5eRaster : public WriterTest {
protected:
    // The values are those written to the document's colour mode setting. They are not what the
    // writer's colorMode() answers: a kGrey job reports 0 there.
    enum ColourMode : SHORT { kColour = 0, kGrey = 1, kMonochrome = 3 };

    /// A job in the colour mode (document setting 296), with a dither
    /// matrix and Letter paper, and one page started.
    void startColourJob(SHORT mode, GRenderDevice* device = nullptr) {
        GConfiguration* configuration = configurationWithCapabilities({});
        // Grey takes two settings: the mode in the document state below and this device colour
        // kind in the configuration. The other modes leave the kind unset.
        if (mode == kGrey)
            configuration->add(new GValueAttribute(1, setting::deviceColorKind));
        configuration->add(mapOf(setting::mediaSizeMap, {{kRasterLetter, new GSelectionString("#1B&l2A", kRasterLetter, 0)}}));
        configuration->add(
            mapOf(setting::colorMapChoiceMap, {{15, new GValueAttribute(1, 0)}, {21, new GValueAttribute(2, 0)}}));
        // The matrix reaches the writer through its configuration; the monochrome test later asks
        // the writer for it with ditherMatrix() instead of building its own.
        auto* matrices = new GConfiguration(setting::ditherMatrixList);
        matrices->add(rasterStepMatrix());
        configuration->add(matrices);
        auto* document = new GState(setting::documentState);
        document->add(new GValueAttribute(mode, setting::colorMode));
        fPrinter.add(new QuietStage(setting::pjlStage));
        // The printer is given the stage, and the fixture keeps this pointer so that tests can ask
        // the writer for its matrix and grey conversions or call it directly.
        fWriter = new GPcl5e("PCL", nullptr, configuration, setting::writerStage, 0, 6, 2);
        fPrinter.add(fWriter);
        fChannel.open(u"job");
        auto* start = new GDocumentStart(u"job", u"LPT1:", device, document, 0);
        start->setOutputChannel(&fChannel);
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after it in the test still run and may fail as a consequence.
        ASSERT_EQ(send(start), 0);
        auto* page = new GState(setting::pageState);
        // Paper of 5100 x 6600 dots at 600 per inch, its printable area 4800 x 6360 from (150,
        // 120), so ending at x = 4950 and y = 6480. Cursor columns in the tests count from 150,
        // while rows are not shifted: page point (200, 300) goes out as 50 and 300.
        page->add(new GMedia("Letter", {5100, 6600}, {4800, 6360}, {150, 120}, 0, kRasterLetter, 600, 600, 259, 0, "",
                             "Plain"));
        ASSERT_EQ(startPage(page), 0);
        // Drops what starting the job and page wrote, so that the first read in a test holds the
        // output of its own drawing only.
        take();
    }

    /// Sends the image through the printer with `clip` (null: none) in its
    /// bundle, and reads what the writer wrote.
    PclReadResult draw(GRasterGraphic* graphic, GClip* clip = nullptr) {
        // Without a clip the graphic gets no bundle at all, which leaves the clip of an earlier
        // drawing in force. Tests that draw twice in one job depend on this.
        if (clip) {
            auto* bundle = new GGraphicBundle();
            bundle->add(clip);
            graphic->setAttributes(bundle);
        }
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that answers a result.
        EXPECT_EQ(send(graphic), 0);
        return takeRead();
    }

    static std::vector<std::string> dataOf(const std::vector<const PclToken*>& tokens) {
        std::vector<std::string> data;
        for (const PclToken* token : tokens)
            data.push_back(token->data);
        return data;
    }
};

TEST_F(Pcl5eRaster, AColourPhotographAtTwiceItsSizeGoesInMethodFiveBlocks) {
    startColourJob(kColour);
    const int width = 800;
    const int height = 60;
    const Bytes bits = photograph(width, height, 1);
    const PclReadResult read = draw(new GRasterGraphic(bitmapOf(bits, width, height, 24), nullptr,
                                                       {0, 0, width, height}, {200, 300, 1800, 420}, GBitmap()));
    // The direct palette for images, the place, the size in decipoints and
    // the image at its own size, which the printer doubles.
    EXPECT_EQ(read.escapes('&', 'p', 'S').back()->number(), 3);
    ASSERT_EQ(read.escapes('*', 'r', 'F').size(), 1u);
    ASSERT_EQ(read.escapes('*', 'p', 'X').size(), 1u);
    EXPECT_EQ(read.escapes('*', 'p', 'X')[0]->number(), 50);  // 200 less the printable origin
    EXPECT_EQ(read.escapes('*', 'p', 'Y')[0]->number(), 300);
    ASSERT_EQ(read.escapes('*', 't', 'H').size(), 1u);
    // Dots become decipoints by 720 / 600: the 1600 dots across give 1920.0 and the 120 dots down
    // give 144.0.
    EXPECT_EQ(read.escapes('*', 't', 'H')[0]->value, "1920.0");
    EXPECT_EQ(read.escapes('*', 't', 'V')[0]->value, "144.0");
    EXPECT_EQ(read.escapes('*', 'r', 'S')[0]->number(), width);
    EXPECT_EQ(read.escapes('*', 'r', 'T')[0]->number(), height);
    // 3 starts the raster at the cursor with scaling on, which is what makes the two sizes above
    // count. The monochrome test expects 1, as the writer scales that image itself.
    EXPECT_EQ(read.escapes('*', 'r', 'A')[0]->number(), 3);
    EXPECT_EQ(read.escapes('*', 'b', 'M')[0]->number(), 5);
    const auto blocks = read.escapes('*', 'b', 'W');
    // The 144,000 bytes of pixels must need more than one block, or the restart at a block
    // boundary would go untested.
    ASSERT_GE(blocks.size(), 2u);
    std::vector<Bytes> rows;
    for (const PclToken* block : blocks) {
        EXPECT_LE(block->data.size(), 0x7F00u);
        // Each block starts from a row of zeros: a writer that carried its last row over into the
        // next block would decode to wrong pixels here.
        Bytes seed(size_t(width) * 3, 0);
        decodeAdaptiveBlock(block->data, seed, rows);
    }
    EXPECT_EQ(rows, rgbRows(bits, width, height));
    EXPECT_EQ(read.escapes('*', 'r', 'C').size(), 1u);
}

// One row of the table below: the image and device to try, and the compression method the writer
// must announce for them. The name becomes part of the test's name, so it has to be unique and
// hold only letters, digits and underscores.
struct MethodCase {
    const char* name;
    int width;
    BYTE depth;
    bool rasterMode;
    int method;
};

class Pcl5eRasterMethod : public Pcl5eRaster, public ::testing::WithParamInterface<MethodCase> {};

// Draws three rows at their own size and checks the announced method. Only the delta cases are
// decoded as well; for methods 2 and 5 the number alone is checked, as other tests unpack those.
TEST_P(Pcl5eRasterMethod, LongRowsOrARasterModeDeviceUseDeltaOrRunLengthRows) {
    const MethodCase& c = GetParam();
    RasterModeDevice device;
    startColourJob(kColour, c.rasterMode ? &device : nullptr);
    const int height = 3;
    const size_t rowLength = size_t(c.width) * c.depth / 8;
    const Bytes bits = c.depth == 24 ? photograph(c.width, height, 2) : Bytes(rowLength * height, 0x0F);
    const PclReadResult read =
        draw(new GRasterGraphic(bitmapOf(bits, static_cast<SHORT>(c.width), height, c.depth), nullptr,
                                {0, 0, SHORT(c.width), height}, {300, 300, SHORT(300 + c.width), 303}, GBitmap()));
    ASSERT_EQ(read.escapes('*', 'b', 'M').size(), 1u);
    EXPECT_EQ(read.escapes('*', 'b', 'M')[0]->number(), c.method);
    if (c.method != 3)
        return;
    // One command a row, each a delta against the row before.
    const auto rows = read.escapes('*', 'b', 'W');
    ASSERT_EQ(rows.size(), size_t(height)) << read.summary();
    // The seed row starts as zeros and is updated in place by each delta, so it always holds the
    // row just decoded and must not be reset between rows.
    Bytes seed(rowLength, 0);
    std::vector<Bytes> decoded;
    for (const PclToken* row : rows) {
        applyDelta(row->data, seed);
        decoded.push_back(seed);
    }
    EXPECT_EQ(decoded, rgbRows(bits, c.width, height));
}

// The first two cases pin the row length at which method 5 gives way to delta rows: 3612 * 3 =
// 10,836 bytes still goes by 5, 3613 * 3 = 10,839 by 3. On a raster mode device even a 120-byte
// colour row goes by 3, and a one-bit row by 2.
INSTANTIATE_TEST_SUITE_P(
    Methods, Pcl5eRasterMethod,
    ::testing::Values(MethodCase{"RowsOf10839Bytes", 3613, 24, false, 3},
                      MethodCase{"RowsOf10836Bytes", 3612, 24, false, 5},
                      MethodCase{"ColourOnARasterModeDevice", 40, 24, true, 3},
                      MethodCase{"OneBitOnARasterModeDevice", 64, 1, true, 2}),
    [](const ::testing::TestParamInfo<MethodCase>& info) { return std::string(info.param.name); });

// The rows handed over are 32,700 bytes each, above the 0x7F00 (32,512) to which the photograph
// test holds a block's data. Two rows must give two data commands inside a single raster.
TEST_F(Pcl5eRaster, ARowThatAloneFillsABlockGoesInABlockOfItsOwn) {
    RasterModeDevice device;
    startColourJob(kColour, &device);
    const int width = 10900;  // 32,700 bytes a row
    const Bytes bits = photograph(width, 2, 3);
    const PclReadResult read = draw(new GRasterGraphic(bitmapOf(bits, width, 2, 24), nullptr, {0, 0, width, 2},
                                                       {0, 300, width, 302}, GBitmap()));
    EXPECT_EQ(read.escapes('*', 'b', 'W').size(), 2u);
    EXPECT_EQ(read.escapes('*', 'r', 'C').size(), 1u);
}

// In monochrome the image is halftoned by the writer's matrix and every row
// goes as a PackBits row of its own; libtiff unpacks the rows, taken as one
// strip, into the rows the dither stage delivers.
TEST_F(Pcl5eRaster, MonochromeRowsAreTheDitherStagesRowsInPackBits) {
    startColourJob(kMonochrome);
    const int width = 300;
    const int height = 20;
    const Bytes bits = photograph(width, height, 4);
    const GBitmap image = bitmapOf(bits, width, height, 24);
    const PclReadResult read =
        draw(new GRasterGraphic(image, nullptr, {0, 0, width, height}, {150, 120, 750, 160}, GBitmap()));
    EXPECT_EQ(read.escapes('*', 'b', 'M')[0]->number(), 2);
    // The 300 pixels go out as 600 dots and the 20 rows as 40: here the writer enlarges the image
    // before halftoning it, so no size in decipoints is sent.
    EXPECT_EQ(read.escapes('*', 'r', 'S')[0]->number(), 600);
    EXPECT_EQ(read.escapes('*', 'r', 'A')[0]->number(), 1);
    EXPECT_TRUE(read.escapes('*', 't', 'H').empty());
    const auto rows = read.escapes('*', 'b', 'W');
    ASSERT_EQ(rows.size(), 40u);

    // What the dither stage alone makes of the image.
    GRect destination{150, 120, 750, 160};
    // Built with the writer's own matrix and grey conversion, so this comparison covers how the
    // rows are packed and sent, not whether the halftone is right. The grey picture test below
    // works out its dots independently.
    GRasterPipeline dithered({0, 0, width, height}, destination, nullptr, image, kComplementedGrey, kAlwaysDither,
                             fWriter->ditherMatrix(), nullptr, 1, fWriter->greyConversion());
    Bytes expected;
    std::vector<BYTE> row(dithered.rowBytes());
    // One readRow call may stand for several page rows: repeat says how many, with 0 counted as
    // one. The inner loop therefore advances the count of covered rows, not the outer one.
    for (int covered = 0; covered < 40;) {
        WORD rowNumber = 0;
        DWORD count = 0;
        BYTE repeat = 0;
        WORD rowsCovered = 1;
        dithered.readRow(row.data(), rowNumber, count, repeat, rowsCovered);
        ASSERT_GT(count, 0u);
        // Only the first 75 bytes (600 dots / 8) are kept, since the stage's row buffer may be
        // longer than the dots it carries.
        for (BYTE r = 0; r < std::max<BYTE>(repeat, 1); ++r, ++covered)
            expected.insert(expected.end(), row.begin(), row.begin() + 75);
    }

    std::string strip;
    for (const PclToken* token : rows)
        strip += token->data;
    EXPECT_EQ(unpackedByLibtiff(strip.data(), strip.size(), 600, 40), expected);
}

/// 256 greys, as an application hands a grey picture over.
GPaletteTable* greyRamp() {
    std::vector<GRGBColor> greys;
    for (int i = 0; i < 256; ++i)
        greys.emplace_back(i, i, i, 255);
    // The pointers are taken only after the vector is full, because a growing vector moves its
    // elements and would leave earlier pointers dangling.
    std::vector<const GColor*> colours;
    for (const GRGBColor& grey : greys)
        colours.push_back(&grey);
    return new GPaletteTable(colours);
}

// A grey picture at its own size in monochrome, at widths that end inside
// a byte, inside a 32-bit word and at one pixel, whole and clipped on
// both sides and at the top: every page dot is black where the picture's
// darkness (255 - its grey, weighed 254/256 as the printer's halftones
// were tuned) reaches the step matrix's threshold at that dot.
TEST_F(Pcl5eRaster, GreyPicturesAreHalftonedDotByDotToTheirEdges) {
    struct Case {
        SHORT width;
        SHORT height;
        std::optional<GRect> clip;
    };
    // The clipped cases must stay last: a clip remains in the drawing state, so a case without one
    // placed after them would still be cut by the previous rectangle.
    const Case cases[] = {
        {1, 3, std::nullopt},         {13, 4, std::nullopt}, {45, 5, std::nullopt},
        {45, 5, GRect{303, 301, 341, 320}}, {70, 3, GRect{309, 290, 367, 400}},
    };
    // One generator serves all cases, so inserting a case changes the pixels of those after it.
    std::mt19937 random(12);
    startColourJob(kMonochrome);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.clip ? " clipped" : ""));
        Bytes bits(size_t(c.width) * c.height);
        for (BYTE& b : bits)
            b = static_cast<BYTE>(random());
        const GRect place{300, 300, SHORT(300 + c.width), SHORT(300 + c.height)};
        GClip* clip = c.clip ? new GClipToRectangle({*c.clip}, 0, 1, 177) : nullptr;
        const PclReadResult read = draw(new GRasterGraphic(bitmapOf(bits, c.width, c.height, 8, greyRamp()), nullptr,
                                                           {0, 0, c.width, c.height}, place, GBitmap()),
                                        clip);
        // For example, the 45 x 5 picture at (300, 300) under the clip from (303, 301) to (341,
        // 320) shows x 303 to 341 and y 301 to 305: 38 dots by 4 rows, in 5 bytes a row.
        const GRect shown = c.clip ? place.intersection(*c.clip) : place;
        const int shownWidth = shown.right - shown.left;
        ASSERT_EQ(read.escapes('*', 'r', 'S').back()->number(), shownWidth);
        const auto rows = read.escapes('*', 'b', 'W');
        ASSERT_EQ(rows.size(), size_t(shown.bottom - shown.top));
        std::string strip;
        for (const PclToken* token : rows)
            strip += token->data;
        const size_t rowBytes = size_t(shownWidth + 7) / 8;
        const Bytes dots = unpackedByLibtiff(strip.data(), strip.size(), shownWidth, int(rows.size()));
        ASSERT_EQ(dots.size(), rowBytes * rows.size());
        // Whole bytes are compared, so the spare bits at the end of a row count too and must come
        // back as zero.
        Bytes expected(dots.size(), 0);
        for (int y = shown.top; y < shown.bottom; ++y) {
            for (int x = shown.left; x < shown.right; ++x) {
                // The pixel byte is the grey itself, as entry i of the ramp is grey i. The integer
                // division takes black (0) to 253 and not 255, so thresholds 254 and 255 are never
                // reached; grey 128 gives 126.
                const int darkness = 254 * (255 - bits[size_t(y - 300) * c.width + size_t(x - 300)]) / 256;
                // Taken from page coordinates, not from the picture's or clip's corner, so a clip
                // must not shift the pattern. Dot (303, 301) has 15 * 16 + 13 = 253.
                const int threshold = x % 16 * 16 + y % 16;
                // Equality prints: dot (304, 304) has threshold 0 and is black even under a white
                // pixel. Bits run from the high end of each byte, counted from the first shown
                // column.
                if (darkness >= threshold)
                    expected[size_t(y - shown.top) * rowBytes + size_t(x - shown.left) / 8] |=
                        static_cast<BYTE>(0x80 >> ((x - shown.left) % 8));
            }
        }
        EXPECT_EQ(dots, expected);
    }
}

TEST_F(Pcl5eRaster, ThreeClipRectanglesSendThreeCutImages) {
    startColourJob(kColour);
    const Bytes bits = photograph(100, 10, 5);
    const std::vector<GRect> rectangles{{300, 300, 340, 400}, {400, 300, 450, 400}, {500, 300, 520, 400}};
    // The 100 pixels spread over 400 dots, so a pixel is 4 dots wide. The rectangles reach below
    // the image's bottom at 340, so they cut its width only.
    const PclReadResult read =
        draw(new GRasterGraphic(bitmapOf(bits, 100, 10, 24), nullptr, {0, 0, 100, 10}, {300, 300, 700, 340},
                                GBitmap()),
             new GClipToRectangle(rectangles, 0, 1, 177));
    const auto widths = read.escapes('*', 'r', 'S');
    ASSERT_EQ(widths.size(), 3u);
    // Pixels cannot be split when the printer does the scaling: 50 dots are 12.5 pixels, so 13 are
    // sent.
    EXPECT_EQ(widths[0]->number(), 10);  // 40 dots of 4 a pixel
    EXPECT_EQ(widths[1]->number(), 13);  // 50 dots: whole pixels cover 52
    EXPECT_EQ(widths[2]->number(), 5);
    const auto places = read.escapes('*', 'p', 'X');
    ASSERT_EQ(places.size(), 3u);
    // The left edges 300, 400 and 500, each less the printable origin of 150.
    EXPECT_EQ(places[0]->number(), 150);
    EXPECT_EQ(places[1]->number(), 250);
    EXPECT_EQ(places[2]->number(), 350);
    EXPECT_EQ(read.escapes('*', 'r', 'C').size(), 3u);
    // The presentation mode goes out once in a job.
    EXPECT_EQ(read.escapes('*', 'r', 'F').size(), 1u);
    const PclReadResult again = draw(new GRasterGraphic(bitmapOf(bits, 100, 10, 24), nullptr, {0, 0, 100, 10},
                                                        {300, 300, 700, 340}, GBitmap()));
    // The clip stays in the drawing state for the next image.
    EXPECT_EQ(again.escapes('*', 'r', 'F').size(), 0u);
    EXPECT_EQ(again.escapes('*', 'r', 'C').size(), 3u);
}

TEST_F(Pcl5eRaster, AnImageOutsideThePageSendsNothing) {
    startColourJob(kColour);
    const Bytes bits = photograph(10, 10, 6);
    // The image lies wholly above and to the left of the page. Sending it must still succeed, as
    // draw checks: nothing to print is not an error.
    const PclReadResult read = draw(new GRasterGraphic(bitmapOf(bits, 10, 10, 24), nullptr, {0, 0, 10, 10},
                                                       {-500, -500, -400, -400}, GBitmap()));
    EXPECT_TRUE(read.escapes('*', 'r', 'A').empty());
}

TEST_F(Pcl5eRaster, ATwoColourImageSendsItsPaletteOnce) {
    startColourJob(kColour);
    const Bytes bits(8 * 4, 0x5A);
    // Each call builds a new bitmap with a new palette table, so leaving the palette out the
    // second time cannot depend on being handed the same table object.
    auto image = [&] { return bitmapOf(bits, 64, 4, 1, twoColours()); };
    const PclReadResult first =
        draw(new GRasterGraphic(image(), nullptr, {0, 0, 64, 4}, {300, 300, 364, 304}, GBitmap()));
    EXPECT_EQ(first.escapes('&', 'p', 'S').back()->number(), 4);
    const auto entries = first.escapes('*', 'v', 'I');
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->number(), 0);
    EXPECT_EQ(entries[1]->number(), 1);
    EXPECT_EQ(first.escapes('*', 'v', 'A')[1]->number(), 255);
    EXPECT_EQ(first.escapes('*', 'v', 'B')[1]->number(), 0);
    const PclReadResult second =
        draw(new GRasterGraphic(image(), nullptr, {0, 0, 64, 4}, {300, 400, 364, 404}, GBitmap()));
    EXPECT_TRUE(second.escapes('*', 'v', 'I').empty());
    EXPECT_TRUE(second.escapes('&', 'p', 'S').empty());
}

// In grey an 8-bit image without palette stands for grey levels: palette 6
// gets a ramp of 256 greys, each through the device's grey conversion.
TEST_F(Pcl5eRaster, AnEightBitImageInGreySendsARampOfGreys) {
    startColourJob(kGrey);
    ASSERT_EQ(fWriter->colorMode(), 0);
    // 64 x 4 pixels make exactly 256 bytes, so each grey level occurs once.
    Bytes bits(64 * 4);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<BYTE>(i);
    const PclReadResult read =
        draw(new GRasterGraphic(bitmapOf(bits, 64, 4, 8), nullptr, {0, 0, 64, 4}, {300, 300, 364, 304}, GBitmap()));
    EXPECT_EQ(read.escapes('&', 'p', 'S').back()->number(), 6);
    const auto entries = read.escapes('*', 'v', 'I');
    ASSERT_EQ(entries.size(), 256u);
    const auto reds = read.escapes('*', 'v', 'A');
    const auto greens = read.escapes('*', 'v', 'B');
    // Both ends and a middle level stand for the ramp. The component lists are read with the
    // entry's index, which relies on each entry sending one of each, in order.
    for (size_t i : {size_t{0}, size_t{100}, size_t{255}}) {
        const BYTE grey = fWriter->deviceGrey({BYTE(i), BYTE(i), BYTE(i)});
        EXPECT_EQ(reds[i]->number(), grey);
        EXPECT_EQ(greens[i]->number(), grey);
        EXPECT_EQ(entries[i]->number(), static_cast<std::int64_t>(i));
    }
}

// A null command calls no handler and sends nothing, yet the clip of its
// bundle cuts the next image.
TEST_F(Pcl5eRaster, ANullCommandSendsNothingButItsBundleApplies) {
    startColourJob(kColour);
    auto* bundle = new GGraphicBundle();
    bundle->add(new GClipToRectangle(std::vector<GRect>{{300, 300, 340, 400}, {400, 300, 450, 400}}, 0, 1, 177));
    ASSERT_EQ(send(new GNullCommand(bundle, 0)), 0);
    // Besides checking for silence, this empties the output, so the read below holds only the
    // image's commands.
    EXPECT_EQ(take(), "");
    const Bytes bits = photograph(100, 10, 7);
    // No clip is passed, so the two rasters counted below can only come from the null command's
    // rectangles.
    const PclReadResult read = draw(new GRasterGraphic(bitmapOf(bits, 100, 10, 24), nullptr, {0, 0, 100, 10},
                                                       {300, 300, 700, 340}, GBitmap()));
    EXPECT_EQ(read.escapes('*', 'r', 'C').size(), 2u);
}

TEST_F(Pcl5eRaster, APayloadThatCannotBeExpandedIsNoImage) {
    startColourJob(kColour);
    GBitmapDescription d;
    d.owned = 1;
    d.bits = new BYTE[8]{0xFF, 0xFF, 0, 0, 1, 2, 3, 4};  // claims 64 KB from four bytes
    // The size of the packed payload, not of the picture: 16 x 16 pixels at 8 bits would need 256
    // bytes once expanded.
    d.byteCount = 8;
    d.bounds = GRect{0, 0, 16, 16};
    d.bitsPerPixel = 8;
    d.compression = kLZWPayload;
    // draw also expects the send to return 0, so a payload that fails to expand costs its image
    // and not the job.
    const PclReadResult read =
        draw(new GRasterGraphic(GBitmap(d), nullptr, {0, 0, 16, 16}, {300, 300, 316, 316}, GBitmap()));
    EXPECT_TRUE(read.escapes('*', 'b', 'W').empty());
    EXPECT_TRUE(read.escapes('*', 'r', 'A').empty());
}

class Pcl5ePattern : public Pcl5eRaster {
protected:
    /// Downloads an 8 x 8 hatch as pattern 7 and answers the pattern data.
    std::string hatchPattern(SHORT mode) {
        // Every call starts a job of its own, so a test should call this once.
        startColourJob(mode);
        GRasterPaint paint(bitmapOf(Bytes{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, 8, 8, 1), 1, 0);
        BYTE palette = 0;
        // Calls the writer directly and not through the printer's stages, which is why the job and
        // page must already be started.
        EXPECT_EQ(fWriter->downloadRasterPattern(&paint, 7, palette), 1);
        const PclReadResult read = takeRead();
        EXPECT_EQ(read.escapes('*', 'c', 'G').size(), 1u);
        // at() throws when no command was sent, which fails the test cleanly where plain indexing
        // would read past the end.
        EXPECT_EQ(read.escapes('*', 'c', 'G').at(0)->number(), 7);
        EXPECT_TRUE(read.escapes('*', 'b', 'M').empty());
        EXPECT_EQ(read.escapes('*', 'r', 'C').size(), 1u);
        const auto patterns = read.escapes('*', 'c', 'W');
        EXPECT_EQ(patterns.size(), 1u);
        // An empty answer makes the caller's length check fail, instead of reading an element that
        // is not there.
        return patterns.empty() ? std::string() : patterns[0]->data;
    }
};

TEST_F(Pcl5ePattern, AHatchAt600DotsPerInchIsSixteenSquareInColour) {
    const std::string data = hatchPattern(kColour);
    // The length is given because the header holds zero bytes, at which a plain C string would
    // end. Its last two pairs are 0x0010, 16 each way; 8 bytes of header and 32 of dots make 40.
    const std::string header("\x01\x00\x01\x00\x00\x10\x00\x10", 8);
    ASSERT_EQ(data.size(), header.size() + 16 * 16 / 8);
    EXPECT_EQ(data.substr(0, header.size()), header);
}

TEST_F(Pcl5ePattern, AHatchAt600DotsPerInchIsThirtyTwoSquareInMonochrome) {
    const std::string data = hatchPattern(kMonochrome);
    // The monochrome header is 12 bytes: 0x0020 twice for 32 dots each way, then 0x0258 twice, the
    // 600 dots per inch. With 128 bytes of dots the data is 140 bytes long.
    const std::string header("\x14\x00\x01\x00\x00\x20\x00\x20\x02\x58\x02\x58", 12);
    ASSERT_EQ(data.size(), header.size() + 32 * 32 / 8);
    EXPECT_EQ(data.substr(0, header.size()), header);
}

}  // namespace
