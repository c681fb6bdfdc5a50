// The raster chain: which stages the builder makes, how rows are scaled,
// cut, halftoned and repeated on their way to the encoder.
#include "raster/raster_pipeline.h"

#include "graphics/clip.h"
#include "graphics/rgb_color.h"
#include "raster/adaptive_row_encoder.h"
#include "raster/bitmap_source.h"
#include "raster/clip_stage.h"
#include "raster/dither_matrix.h"
#include "raster/dither_stage.h"
#include "raster/palette_table.h"
#include "raster/rect_source.h"
#include "raster/scaling_source.h"
#include "raster/uncompressed_row_encoder.h"
#include "tests/raster/row_source.h"
#include "tests/support/owned_bitmap.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;

// One answer of readRow, with the bytes copied out because the same buffer serves the next call.
// The covered count is not kept.
struct Row {
    Bytes bytes;
    WORD number;
    BYTE repeat;
};

// Reads `count` rows from a stage whose source is set and initialised.
std::vector<Row> readRows(GRasterStage& stage, int count) {
    std::vector<Row> rows;
    // The eight spare bytes are slack only; each row is cut to the byte count the stage reports.
    Bytes buffer(stage.rowBytes() + 8);
    for (int i = 0; i < count; ++i) {
        WORD number = 0;
        DWORD bytes = 0;
        BYTE repeat = 1;
        WORD covered = 1;
        stage.readRow(buffer.data(), number, bytes, repeat, covered);
        // A call that reports 0 bytes adds an empty row and does not end the loop, so a test can
        // see a stage run out.
        rows.push_back({Bytes(buffer.begin(), buffer.begin() + bytes), number, repeat});
    }
    return rows;
}

// Goes by dynamic type, so a class derived from Stage matches as well.
template <class Stage>
bool isA(const GRasterStage* stage) {
    return dynamic_cast<const Stage*>(stage) != nullptr;
}

TEST(RasterPipeline, BuildsTheStagesTheImageNeeds) {
    const GBitmap image = bitmapOf(Bytes(16, 0x55), 4, 4, 8);
    const GRect source{0, 0, 4, 4};
    const GClipToSingleRectangle clip(GRect{0, 0, 100, 100}, 0, 1, 0);
    const BYTE t[] = {128};
    GDitherMatrix matrix(1, 1, t, 600, 0);

    GRect destination{10, 10, 14, 14};
    // Equal sizes, no clip, no matrix and a 0 before greyFixed: nothing has to be done between
    // source and encoder.
    GRasterPipeline atSize(source, destination, nullptr, image, 2, kScaleWhenReduced, nullptr,
                           new GUncompressedRowEncoder(1, 0), 0, greyFixed);
    EXPECT_EQ(atSize.stages().size(), 2u) << "source and encoder only";

    // Only the argument before greyFixed changes, from 0 to 1. That puts a stage in the middle
    // even though the sizes are equal.
    GRasterPipeline forced(source, destination, nullptr, image, 2, kScaleWhenReduced, nullptr,
                           new GUncompressedRowEncoder(1, 0), 1, greyFixed);
    ASSERT_EQ(forced.stages().size(), 3u);
    EXPECT_TRUE(isA<GSameSizeStage>(forced.stages()[1].get()));

    // With a clip the same request gives a GScalingSource in place of the GSameSizeStage. As the
    // sizes are equal, all four of its flags must stay false.
    GRasterPipeline clipped(source, destination, &clip, image, 2, kScaleWhenReduced, nullptr,
                            new GUncompressedRowEncoder(1, 0), 1, greyFixed);
    ASSERT_EQ(clipped.stages().size(), 3u) << "the clip holds the whole image: no clip stage";
    const auto* scaling = dynamic_cast<const GScalingSource*>(clipped.stages()[1].get());
    ASSERT_NE(scaling, nullptr);
    EXPECT_FALSE(scaling->scalesX() || scaling->scalesY() || scaling->shrinksX() || scaling->shrinksY());

    GRect smaller{0, 0, 2, 2};
    // 4 x 4 to 2 x 2 needs a scaling stage even though the argument before greyFixed is 0.
    GRasterPipeline reduced(source, smaller, nullptr, image, 2, kScaleWhenReduced, nullptr,
                            new GUncompressedRowEncoder(1, 0), 0, greyFixed);
    ASSERT_EQ(reduced.stages().size(), 3u);
    EXPECT_TRUE(isA<GScalingSource>(reduced.stages()[1].get()));

    // Halftoning brings two stages, a size stage and then the dither stage, so the matrix is
    // applied to rows already at their final size. The chain then delivers 1 bit a pixel.
    GRasterPipeline dithered(source, destination, &clip, image, 2, kAlwaysDither, &matrix,
                             new GUncompressedRowEncoder(1, 0), 0, greyFixed);
    ASSERT_EQ(dithered.stages().size(), 4u);
    EXPECT_TRUE(isA<GSameSizeStage>(dithered.stages()[1].get()));
    EXPECT_TRUE(isA<GDitherStage>(dithered.stages()[2].get()));
    EXPECT_EQ(dithered.bitsPerPixel(), 1);

    // In this mode the bits of the source are weighed against the pixels of the destination: 8 x
    // 16 = 128 is more than 4 x 4 = 16, so the image is halftoned although it is not made smaller.
    GRasterPipeline notReduced(source, destination, nullptr, image, 2, kDitherWhenReduced, &matrix,
                               new GUncompressedRowEncoder(1, 0), 0, greyFixed);
    EXPECT_EQ(notReduced.stages().size(), 4u) << "8 x 16 pixels exceed 16";
    GRect big{0, 0, 40, 40};
    // 128 bits against 1600 pixels: no halftoning. The chain has no scaling stage either, although
    // the destination is ten times as wide and as high.
    GRasterPipeline ditherWhenReduced(source, big, nullptr, image, 2, kDitherWhenReduced, &matrix,
                                      new GUncompressedRowEncoder(1, 0), 0, greyFixed);
    EXPECT_EQ(ditherWhenReduced.stages().size(), 2u) << "8 x 16 pixels do not exceed 1600";
    GRect tiny{0, 0, 3, 3};
    // 128 bits against 9 pixels: halftoned again.
    GRasterPipeline ditherTiny(source, tiny, nullptr, image, 2, kDitherWhenReduced, &matrix,
                               new GUncompressedRowEncoder(1, 0), 0, greyFixed);
    EXPECT_EQ(ditherTiny.stages().size(), 4u);
}

TEST(RasterPipeline, CutsTheDestinationToTheClipAndShiftsTheBits) {
    // 16 pixels of 1 bit, 2 rows; the clip cuts 3 pixels off the left and
    // keeps 10.
    const GBitmap image = bitmapOf({0xAB, 0xCD, 0x12, 0x34}, 16, 2, 1);
    const GClipToSingleRectangle clip(GRect{103, 0, 113, 1}, 0, 1, 0);
    GRect destination{100, 0, 116, 2};
    // The destination is changed by the constructor: it comes back cut to the part inside the
    // clip, so the caller must read the rectangle after this call.
    GRasterPipeline pipeline(GRect{0, 0, 16, 2}, destination, &clip, image, 3, kScaleWhenReduced, nullptr,
                             new GUncompressedRowEncoder(1, 0), 1, greyFixed);
    EXPECT_EQ(destination, (GRect{103, 0, 113, 1}));
    ASSERT_EQ(pipeline.stages().size(), 4u);
    // The clip stage comes after the size stage, since the clip is given in destination
    // coordinates.
    EXPECT_TRUE(isA<GClipStage>(pipeline.stages()[2].get()));
    // One row is enough, as the clip leaves only row 0. Ten pixels need two bytes, and the six
    // bits after them must be 0.
    const auto rows = readRows(pipeline, 1);
    // AB CD = 1010 1011 1100 1101; from pixel 3: 0101 1110 01, masked.
    EXPECT_EQ(rows[0].bytes, (Bytes{0x5E, 0x40}));

    // The second argument, 1, makes the clip an exterior one.
    const GClipToSingleRectangle exterior(GRect{103, 0, 113, 1}, 1, 1, 0);
    // A fresh rectangle is needed because the first pipeline has already cut its own.
    GRect again{100, 0, 116, 2};
    GRasterPipeline outside(GRect{0, 0, 16, 2}, again, &exterior, image, 3, kScaleWhenReduced, nullptr,
                            new GUncompressedRowEncoder(1, 0), 1, greyFixed);
    EXPECT_EQ(outside.stages().size(), 3u) << "an exterior clip is not cut";
}

TEST(RasterPipeline, ClipStageSkipsRowsAboveAndCutsRepeatsBelow) {
    // The third row carries repeat 5, so on its own it would cover rows 2 to 6.
    RowSource source({{1}, {2}, {3}, {4}}, 1, 8, {1, 1, 5, 1});
    const GClipToSingleRectangle clip(GRect{0, 1, 1, 3}, 0, 1, 0);
    GClipStage stage(&clip);
    stage.setSource(&source);
    ASSERT_EQ(stage.init(), 1);
    const auto rows = readRows(stage, 2);
    // The row holding 1 lies above the clip and is dropped, so the row holding 2 comes first and
    // is numbered 0: numbers count from the top of the clip.
    EXPECT_EQ(rows[0].bytes, Bytes{2});
    EXPECT_EQ(rows[0].number, 0);
    EXPECT_EQ(rows[1].bytes, Bytes{3});
    EXPECT_EQ(rows[1].repeat, 1) << "repeat 5 cut at the clip's last row";
}

TEST(ScalingSource, RepeatsRowsToEnlargeAndSkipsThemToShrink) {
    RowSource four({{0}, {1}, {2}, {3}}, 1, 8);
    // Destination row j shows source row floor(j * 4 / 10), that is 0 0 0 1 1 2 2 2 3 3. Equal
    // neighbours are merged into one delivery with a repeat count, which gives 3, 2, 3, 2.
    GScalingSource enlarge(GRect{0, 0, 1, 10});
    enlarge.setSource(&four);
    ASSERT_EQ(enlarge.init(), 1);
    std::vector<int> repeats;
    std::vector<int> shown;
    for (const Row& row : readRows(enlarge, 4)) {
        repeats.push_back(row.repeat);
        shown.push_back(row.bytes.at(0));
    }
    EXPECT_EQ(repeats, (std::vector<int>{3, 2, 3, 2}));
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));

    std::vector<Bytes> ten;
    for (BYTE i = 0; i < 10; ++i)
        ten.push_back({i});
    RowSource tenRows(ten, 1, 8);
    GScalingSource shrink(GRect{0, 0, 1, 4});
    shrink.setSource(&tenRows);
    ASSERT_EQ(shrink.init(), 1);
    shown.clear();
    for (const Row& row : readRows(shrink, 4))
        shown.push_back(row.bytes.at(0));
    EXPECT_EQ(shown, (std::vector<int>{0, 2, 5, 7})) << "row j shows floor(j x 10 / 4)";
}

TEST(ScalingSource, SplitsRepeatsAbove255) {
    RowSource one({{9}}, 1, 8);
    // 600 copies of one row do not fit the BYTE repeat count, so they come as 255 + 255 + 90.
    GScalingSource enlarge(GRect{0, 0, 1, 600});
    enlarge.setSource(&one);
    ASSERT_EQ(enlarge.init(), 1);
    const auto rows = readRows(enlarge, 3);
    EXPECT_EQ(rows[0].repeat, 255);
    EXPECT_EQ(rows[1].repeat, 255);
    EXPECT_EQ(rows[2].repeat, 90);
    EXPECT_EQ(rows[2].bytes, Bytes{9});
    // The number is the destination row where the delivery starts: 2 * 255 = 510.
    EXPECT_EQ(rows[2].number, 510);
}

// A row width change with the source pixel expected at each destination position. For 1-bit images
// the test turns these positions into bit values first.
struct WidthCase {
    const char* name;
    BYTE bitsPerPixel;
    SHORT from, to;
    std::vector<int> expected;  // source pixel of each destination pixel
};

TEST(ScalingSource, ScalesRowsAcross) {
    // The expected pixels depend on the depth. At 24 bits pixel d shows floor(d * from / to), so
    // 10 to 4 gives 0, 2, 5, 7. At 8, 4 and 1 bits the choice differs: 10 to 4 takes pixel 3 where
    // 24 bits takes pixel 2.
    const WidthCase cases[] = {
        {"8 bit 10 to 4", 8, 10, 4, {0, 3, 5, 8}},
        {"8 bit 4 to 10", 8, 4, 10, {0, 0, 1, 1, 1, 2, 2, 3, 3, 3}},
        {"24 bit 10 to 4", 24, 10, 4, {0, 2, 5, 7}},
        {"24 bit 4 to 10", 24, 4, 10, {0, 0, 0, 1, 1, 2, 2, 2, 3, 3}},
        {"4 bit 10 to 4", 4, 10, 4, {0, 3, 5, 8}},
        {"1 bit 4 to 10", 1, 4, 10, {0, 0, 1, 1, 1, 2, 2, 3, 3, 3}},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Pixel s holds s (1 bit: its low bit, pixels 1 and 2 set).
        Bytes row;
        if (c.bitsPerPixel == 1) {
            row = {0x60};
        } else if (c.bitsPerPixel == 4) {
            // Two pixels share a byte, the left one in the high half, so ten pixels become 01 23
            // 45 67 89 in hex.
            for (int s = 0; s < c.from; s += 2)
                row.push_back(static_cast<BYTE>(s << 4 | (s + 1)));
        } else {
            for (int s = 0; s < c.from; ++s)
                for (int k = 0; k < c.bitsPerPixel / 8; ++k)
                    row.push_back(static_cast<BYTE>(s));
        }
        RowSource source({row}, c.from, c.bitsPerPixel);
        GScalingSource scaling(GRect{0, 0, c.to, 1});
        scaling.setSource(&source);
        ASSERT_EQ(scaling.init(), 1);
        const Bytes out = readRows(scaling, 1)[0].bytes;
        std::vector<int> got;
        // Reads the pixels back by depth: bits from the top of each byte, half bytes with the high
        // half first, or the first byte of each pixel, since all bytes of a source pixel hold the
        // same number.
        for (int d = 0; d < c.to; ++d) {
            if (c.bitsPerPixel == 1)
                got.push_back((out[d / 8] >> (7 - d % 8)) & 1);
            else if (c.bitsPerPixel == 4)
                got.push_back(d % 2 ? out[d / 2] & 0x0F : out[d / 2] >> 4);
            else
                got.push_back(out[size_t(d) * (c.bitsPerPixel / 8)]);
        }
        std::vector<int> expected = c.expected;
        // A single bit cannot name its source pixel, so the expected positions become the bits
        // they hold: 0 0 1 1 1 2 2 3 3 3 turns into 0 0 1 1 1 1 1 0 0 0.
        if (c.bitsPerPixel == 1) {
            for (int& s : expected)
                s = s == 1 || s == 2;
        }
        EXPECT_EQ(got, expected);
        if (c.bitsPerPixel == 1) {
            EXPECT_EQ(out[1] & 0x3F, 0) << "unused low bits stay 0";
        }
    }
}

TEST(BitmapSource, DeliversComplementedGreyForColourInFormat1) {
    // The bytes of each pixel run blue, green, red, so the first pixel is red 30, green 20, blue
    // 10.
    GBitmap image = bitmapOf({10, 20, 30, 40, 50, 60}, 2, 1, 24);
    GRect destination{0, 0, 2, 1};
    GRasterPipeline pipeline(GRect{0, 0, 2, 1}, destination, nullptr, image, kComplementedGrey,
                             kScaleWhenReduced, nullptr, new GUncompressedRowEncoder(1, 0), 0, greyFixed);
    // Colour of 24 bits leaves the source as one grey byte a pixel, with no palette to look it up
    // in.
    EXPECT_EQ(pipeline.bitsPerPixel(), 8);
    EXPECT_EQ(pipeline.palette(), nullptr);
    const auto rows = readRows(pipeline, 1);
    // The complement is taken as an int and would be negative, so it is cast back to BYTE before
    // comparing.
    EXPECT_EQ(rows[0].bytes, (Bytes{BYTE(~greyFixed(30, 20, 10)), BYTE(~greyFixed(60, 50, 40))}));
}

TEST(BitmapSource, ComplementsThePaletteOfAnIndexedImageInFormat1) {
    // The default palette is white at 0 and black at 1.
    GBitmap image = bitmapOf({0, 1}, 2, 1, 8, new GPaletteTable);
    GBitmapSource source(kComplementedGrey, GRect{0, 0, 2, 1}, image);
    ASSERT_NE(source.palette(), nullptr);
    EXPECT_EQ(source.palette()->at(0)->toRGBColor().red(), 0) << "white became black";
    // The pixel values pass through unchanged. Only the colours are inverted, so inverting the
    // indices as well would undo the effect.
    EXPECT_EQ(readRows(source, 1)[0].bytes, (Bytes{0, 1}));
}

TEST(BitmapSource, CutsASourceRectangleToTheBitmap) {
    GBitmap image = bitmapOf({1, 2, 3, 4}, 2, 2, 8);
    // Reaches past the 2 x 2 bitmap on three sides; only its lower row is inside.
    GBitmapSource source(kBlueGreenRed, GRect{-5, 1, 40, 90}, image);
    GRect bounds;
    source.bounds(bounds);
    EXPECT_EQ(bounds, (GRect{0, 1, 2, 2}));
    const auto rows = readRows(source, 2);
    EXPECT_EQ(rows[0].bytes, (Bytes{3, 4}));
    // Only one row is left after the cut, so the second read reports 0 bytes.
    EXPECT_TRUE(rows[1].bytes.empty());
}

TEST(DitherStage, HalftonesAgainstTheMatrixFromItsOrigin) {
    // Grey 100 against thresholds 50 150 / 150 50: white where 100 >= t.
    const BYTE thresholds[] = {50, 150, 150, 50};
    GDitherMatrix matrix(2, 2, thresholds, 600, 0);
    // The first source row stands for rows 0 and 1, the second for row 2.
    RowSource source({{100, 100, 100, 100}, {100, 100, 100, 100}}, 4, 8, {2, 1});
    // A source whose bounds start at (0, 0) gives phase (0, 0); the stage
    // takes its origin from the source's bounds.
    GDitherStage stage(GRect{0, 0, 4, 2}, &matrix, greyFixed);
    stage.setSource(&source);
    ASSERT_EQ(stage.init(), 1);
    // Two source rows give three deliveries. A repeat cannot be passed on, because each copy meets
    // another row of the matrix and gets other bits.
    const auto rows = readRows(stage, 3);
    EXPECT_EQ(rows[0].bytes, Bytes{0xA0}) << "1 0 1 0";
    EXPECT_EQ(rows[1].bytes, Bytes{0x50}) << "the repeated row falls on matrix row 1";
    EXPECT_EQ(rows[1].number, 1);
    // Row 2 wraps round to matrix row 0, so the first pattern returns.
    EXPECT_EQ(rows[2].bytes, Bytes{0xA0});
    // The output has a palette of its own, black at 0 and white at 1, the reverse of the default
    // palette.
    EXPECT_EQ(stage.palette()->at(0)->toRGBColor().red(), 0);
    EXPECT_EQ(stage.palette()->at(1)->toRGBColor().red(), 255);
}

// A source placed at a given rectangle of the page.
class PlacedSource : public RowSource {
public:
    // The row width comes from the rectangle, so the rows passed in must hold that many pixels.
    PlacedSource(std::vector<std::vector<BYTE>> rows, GRect place, BYTE bitsPerPixel, GPaletteTable* palette)
        : RowSource(std::move(rows), static_cast<SHORT>(place.right - place.left), bitsPerPixel),
          fPlace(place),
          fPalette(palette) {}
    void bounds(GRect& out) const override { out = fPlace; }
    const GPaletteTable* palette() const override { return fPalette; }

private:
    GRect fPlace;
    // Borrowed, not owned: the palette must outlive the source.
    GPaletteTable* fPalette;
};

// In C++ -1 % 3 is -1, so negative positions have to be raised into the matrix: left -1 becomes
// column 2 and top -3 becomes row 1. Pixels 0 1 0 1 are greys 255 0 255 0 by the palette, and
// against 220 200 210 220 they give 1 0 1 0, which is A0.
TEST(DitherStage, RaisesANegativeTopIntoTheMatrixAndLooksUpPaletteGreys) {
    const BYTE thresholds[] = {10, 20, 30, 200, 210, 220};  // 3 x 2
    GDitherMatrix matrix(3, 2, thresholds, 600, 0);
    GPaletteTable palette;  // 0 white, 1 black
    // 1-bit pixels 0 1 0 1 at left -1 (column phase 2), top -3 (row phase 1).
    PlacedSource source({{0x50}}, GRect{-1, -3, 3, -2}, 1, &palette);
    GDitherStage stage(GRect{-1, -3, 3, -2}, &matrix, greyFixed);
    stage.setSource(&source);
    ASSERT_EQ(stage.init(), 1);
    // Matrix row 1 from column 2: 220 200 210 220; greys 255 0 255 0.
    EXPECT_EQ(readRows(stage, 1)[0].bytes, Bytes{0xA0});
}

TEST(DitherStage, RefusesDepthsItCannotHalftone) {
    const BYTE t[] = {1};
    GDitherMatrix matrix(1, 1, t, 600, 0);
    RowSource colour({{1, 2, 3}}, 1, 24);
    GDitherStage stage(GRect{0, 0, 1, 1}, &matrix, greyFixed);
    stage.setSource(&colour);
    // init is where an unsuitable source is turned down, so its answer has to be checked before
    // rows are read.
    EXPECT_EQ(stage.init(), 0);
}

TEST(DitherStage, SizesItsThresholdRowToWideMatrices) {
    std::vector<BYTE> thresholds(255 * 1, 128);
    // Grey 100 is below 128 everywhere except here, where the threshold 0 lets it through. 255 is
    // the widest matrix a BYTE width can describe.
    thresholds[200] = 0;
    GDitherMatrix matrix(255, 1, thresholds.data(), 600, 0);
    RowSource source({Bytes(255, 100)}, 255, 8);
    GDitherStage stage(GRect{0, 0, 255, 1}, &matrix, greyFixed);
    stage.setSource(&source);
    ASSERT_EQ(stage.init(), 1);
    const Bytes out = readRows(stage, 1)[0].bytes;
    // 255 pixels at 1 bit take (255 + 7) / 8 = 32 bytes, and pixel 200 is the top bit of byte 200
    // / 8 = 25.
    ASSERT_EQ(out.size(), 32u);
    EXPECT_EQ(out[25], 0x80) << "pixel 200 alone is white";
}

// A grey image enlarged twice and halftoned, read as a writer reads: each
// destination pixel is checked against the source pixel it shows and the
// threshold it falls on.
TEST(RasterPipeline, EnlargesAndHalftonesWhatTheWriterReads) {
    const SHORT width = 16;
    const SHORT height = 4;
    Bytes grey;
    // The sums reach 15 * 16 + 3 * 40 = 360 and wrap at 256 when cast, which is harmless as the
    // expected values are read from the same bytes.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey.push_back(static_cast<BYTE>(x * 16 + y * 40));
    const BYTE thresholds[] = {40, 200, 120, 90, 10, 250};  // 3 x 2
    GDitherMatrix matrix(3, 2, thresholds, 600, 0);
    // Starts at (5, 7), which is no multiple of the 3 x 2 matrix, so a stage that counted from the
    // image's corner and not the page's would pick the wrong thresholds.
    GRect destination{5, 7, 5 + 2 * width, 7 + 2 * height};
    GRasterPipeline pipeline(GRect{0, 0, width, height}, destination, nullptr, bitmapOf(grey, width, height, 8),
                             kBlueGreenRed, kAlwaysDither, &matrix, new GUncompressedRowEncoder(1, 0), 0, greyFixed);
    ASSERT_EQ(pipeline.bitsPerPixel(), 1);
    std::vector<Bytes> delivered;
    Bytes buffer(pipeline.rowBytes());
    // Advances by what each call reports, not by one row, and stops once all eight destination
    // rows have been delivered.
    for (int total = 0; total < 2 * height;) {
        WORD number = 0;
        DWORD count = 0;
        BYTE repeat = 1;
        WORD covered = 1;
        pipeline.readRow(buffer.data(), number, count, repeat, covered);
        // 32 pixels at 1 bit are 4 bytes. A call that delivered nothing would fail here, which
        // also keeps the loop from running on.
        ASSERT_EQ(count, 4u);
        // The reported number must equal the rows delivered so far, so deliveries may neither
        // overlap nor leave a gap.
        ASSERT_EQ(number, total);
        for (int r = 0; r < repeat; ++r, total += covered)
            delivered.emplace_back(buffer.begin(), buffer.begin() + count);
    }
    for (int y = 0; y < 2 * height; ++y) {
        for (int x = 0; x < 2 * width; ++x) {
            // At exactly twice the size, destination pixel (x, y) shows source pixel (x / 2, y /
            // 2).
            const BYTE value = grey[size_t(y / 2) * width + x / 2];
            // The phase comes from the page position. Pixel (0, 0) lies at page (5, 7), matrix row
            // 7 % 2 = 1 and column 5 % 3 = 2, so its threshold is 250 and its grey 0 comes out
            // black.
            const BYTE threshold = thresholds[((7 + y) % 2) * 3 + (5 + x) % 3];
            const bool white = (delivered[y][x / 8] >> (7 - x % 8)) & 1;
            EXPECT_EQ(white, value >= threshold) << "pixel " << x << ", " << y;
        }
    }
}

TEST(RasterPipeline, ChainsReadyStagesAndRefusesAnEncoderThatCannotWork) {
    auto* source = new RowSource({{1, 2}}, 2, 8);
    // This constructor takes stages made beforehand, and the null ones are left out of the chain,
    // so three remain.
    GRasterPipeline chained(source, nullptr, new GSameSizeStage(GRect{0, 0, 2, 1}), nullptr, nullptr,
                            new GUncompressedRowEncoder(4, 0));
    EXPECT_EQ(chained.stages().size(), 3u);
    // With 4 as its first argument the encoder fills the two-byte row up to four bytes with zeros.
    EXPECT_EQ(readRows(chained, 1)[0].bytes, (Bytes{1, 2, 0, 0}));

    // An adaptive row longer than its 16-bit length field can carry.
    GRasterPipeline refused(new RowSource({Bytes(3 * 30000, 1)}, 30000, 24), nullptr, nullptr, nullptr, nullptr,
                            new GAdaptiveRowEncoder(1, 0));
    // The row is 3 * 30000 = 90000 bytes, more than the 65535 a 16-bit length can state. The
    // pipeline can still be constructed, so ready() has to be asked before it is used.
    EXPECT_EQ(refused.ready(), 0);
    EXPECT_EQ(refused.stages().size(), 1u);
    Bytes buffer(16);
    WORD number = 0;
    // Starts at 1 so that the 0 below shows that readRow on a refused pipeline does report an
    // empty row.
    DWORD count = 1;
    BYTE repeat = 1;
    WORD covered = 1;
    refused.readRow(buffer.data(), number, count, repeat, covered);
    EXPECT_EQ(count, 0u);
}

}  // namespace
