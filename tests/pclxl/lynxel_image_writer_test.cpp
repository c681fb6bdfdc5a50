// The image writer's output read back as a printer reads it: the test-side
// PCL XL reader takes the stream to its end, the image-block decoders
// expand every block (libjpeg the JPEG ones), and the rows are compared
// with the bitmap's own.
#include "pclxl/lynxel_image_writer.h"

#include "graphics/bitmap.h"
#include "graphics/clip.h"
#include "graphics/rgb_color.h"
#include "raster/dither_matrix.h"
#include "raster/palette_table.h"
#include "tests/pclxl/xl_image_blocks.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/pclxl/xl_test_support.h"
#include "tests/support/owned_bitmap.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

// Everything one write leaves behind: its answer, the rectangle it reports in placed, the
// operators read back from the stream, and the images decoded from those operators. A test can
// check the answer against the stream, since both come from the same call.
struct Sent {
    int answer = 0;
    GRect placed;
    XLReadResult read;
    std::vector<XLImage> images;
};

// Sends the whole bitmap, unclipped, under pattern id 7, and reads the stream back. Stream errors
// and reader faults are reported here with EXPECT, which does not stop the test, so a caller must
// still assert images.size() before it indexes images[0].
Sent send(const GLynxelImageSettings& settings, const GBitmap& bitmap, const GRect& destination, int asPattern = 0,
          int continuousTone = 0) {
    CapturedStream captured(8192);
    GLynxelImageWriter writer(captured.stream(), settings);
    GRect source;
    bitmap.bounds(source);
    Sent sent;
    sent.answer = writer.write(bitmap, nullptr, source, destination, nullptr, asPattern, 7, continuousTone, sent.placed);
    EXPECT_EQ(captured.stream()->error, kXLErrorNone);
    // The bytes are taken after write has returned and the error has been looked at, so the reader
    // sees the finished stream rather than a part of it.
    sent.read = readXL(captured.flushed());
    EXPECT_EQ(sent.read.fault, "") << "at byte " << sent.read.faultOffset;
    sent.images = decodeXLImages(sent.read.ops);
    return sent;
}

// Sets the compression alone. colorOutput keeps the default of the settings, which the tests rely
// on being grey output; colourWith builds on this and differs only in that one field.
GLynxelImageSettings greyWith(SHORT compression) {
    GLynxelImageSettings settings;
    settings.compression = compression;
    return settings;
}

GLynxelImageSettings colourWith(SHORT compression) {
    GLynxelImageSettings settings = greyWith(compression);
    settings.colorOutput = 1;
    return settings;
}

/// Rows of `rowBytes` bytes: runs, noise and repeats, so each encoder meets
/// repeats, literals, changed and unchanged rows.
std::vector<Bytes> mixedRows(size_t rowBytes, int height, unsigned seed) {
    // A fixed seed makes the standard generator give the same bytes on every run, so a failing row
    // can be reproduced.
    std::mt19937 random(seed);
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        Bytes row(rowBytes, 0);
        // Rows 3, 7, 11 and so on repeat the row above them, which is the unchanged row a delta
        // encoder has to handle.
        if (y % 4 == 3 && !rows.empty()) {
            row = rows.back();
        } else {
            // Noise comes in stretches of 9 bytes followed by 18 bytes holding the row number. Row
            // 0 has noise in bytes 0 to 8 and 27 to 35, row 1 in bytes 18 to 26, so the stretches
            // move from row to row and the rows differ in both places.
            for (size_t i = 0; i < rowBytes; ++i)
                row[i] = (i / 9 + y) % 3 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(y);
        }
        rows.push_back(row);
    }
    return rows;
}

Bytes joined(const std::vector<Bytes>& rows) {
    Bytes bits;
    // The rows are laid end to end with no padding between them, so the caller's row length must
    // be the one that the bitmap's width and depth give.
    for (const Bytes& row : rows)
        bits.insert(bits.end(), row.begin(), row.end());
    return bits;
}

TEST(LynxelImageWriter, CompressionChoicesGiveTheirModes) {
    struct Case {
        SHORT compression;
        int continuousTone;
        int colorOutput;
        BYTE mode;
    };
    // The value is matched as a whole, not bit by bit: 3 goes uncompressed although 1 and 2 both
    // mean run length. JPEG needs 512 with both continuous tone and colour output, and lacking
    // either it falls to delta row. The values -1 and 1024 give no compression, even with both
    // flags set for 1024.
    const Case cases[] = {
        {0, 0, 0, kXLNoCompression}, {1, 0, 0, kXLRunLength}, {2, 0, 0, kXLRunLength},
        {3, 0, 0, kXLNoCompression}, {4, 0, 0, kXLDeltaRow},  {8, 0, 0, kXLAdaptive},
        {16, 0, 0, kXLAdaptive},     {512, 1, 1, kXLJpeg},    {512, 1, 0, kXLDeltaRow},
        {512, 0, 1, kXLDeltaRow},    {-1, 0, 0, kXLNoCompression}, {1024, 1, 1, kXLNoCompression},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GLynxelImageWriter::compressModeFor(c.compression, c.continuousTone, c.colorOutput), c.mode)
            << c.compression << " " << c.continuousTone << " " << c.colorOutput;
}

// The round trip for the lossless modes: the rows that went in must come out byte for byte,
// whichever mode packed them.
TEST(LynxelImageWriter, EachModeDecodesToTheBitmapsRows) {
    struct Case {
        SHORT compression;
        BYTE mode;
        BYTE depth;
        SHORT width;
    };
    const Case cases[] = {
        {0, kXLNoCompression, 8, 37}, {1, kXLRunLength, 8, 301}, {1, kXLRunLength, 1, 5100},
        {4, kXLDeltaRow, 8, 77},      {4, kXLDeltaRow, 1, 640},  {8, kXLAdaptive, 8, 129},
        {512, kXLDeltaRow, 8, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression);
        SCOPED_TRACE(c.width);
        // Rounds up to whole bytes: 5100 pixels of 1 bit make (5100 + 7) / 8 = 638 bytes, of which
        // the last has 4 unused bits. Those bits hold whatever mixedRows put there, and the
        // comparison of rows covers them too.
        const size_t rowBytes = (size_t(c.width) * c.depth + 7) / 8;
        const std::vector<Bytes> rows = mixedRows(rowBytes, 23, 5);
        const GBitmap bitmap = bitmapOf(joined(rows), c.width, 23, c.depth, new GPaletteTable());
        // The destination has the bitmap's own size, 23 rows from 200 to 223, so no scaling is
        // asked for and the source size checked below is the bitmap's. Its left and top corner is
        // what the cursor must show.
        const Sent sent = send(greyWith(c.compression), bitmap, GRect{100, 200, SHORT(100 + c.width), 223});
        ASSERT_EQ(sent.answer, 1);
        ASSERT_EQ(sent.images.size(), 1u);
        const XLImage& image = sent.images[0];
        EXPECT_EQ(image.fault, "");
        EXPECT_EQ(image.cursor, (std::pair<double, double>{100, 200}));
        EXPECT_EQ(image.sourceWidth, uint32_t(c.width));
        EXPECT_EQ(image.sourceHeight, 23u);
        // The mode is looked at in each block, so a writer that changed its mode partway through
        // an image would be caught.
        for (const XLImageBlock& block : image.blocks)
            EXPECT_EQ(block.compressMode, c.mode);
        EXPECT_EQ(image.rows, rows);
    }
}

TEST(LynxelImageWriter, BlocksHoldAsManyWholeRowsAsFit) {
    // Uncompressed 8-bit grey rows are as long as they are wide, padded to
    // 4 bytes, so the rows of each block follow from the block size.
    struct Case {
        SHORT width;
        SHORT height;
        std::vector<uint32_t> rowsPerBlock;
        size_t largestBlock;
    };
    // A row up to 16,384 bytes gets a block of that size: 16 rows of 1,000 bytes fit and a 17th
    // would make 17,000, so 40 rows go as 16, 16 and 8. A row of 20,000 gets 32,768 bytes, too few
    // for two rows. A row of 32,767 is padded to 32,768 and fills its block exactly.
    const Case cases[] = {
        {1000, 40, {16, 16, 8}, 16000},
        {8000, 5, {2, 2, 1}, 16000},
        {12000, 3, {1, 1, 1}, 12000},
        // A row of exactly the block size fills a block alone.
        {16384, 3, {1, 1, 1}, 16384},
        {20000, 2, {1, 1}, 20000},
        {32767, 2, {1, 1}, 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<Bytes> rows = mixedRows(size_t(c.width), c.height, 9);
        const Sent sent = send(greyWith(0), bitmapOf(joined(rows), c.width, c.height, 8),
                               GRect{0, 0, c.width, c.height});
        ASSERT_EQ(sent.images.size(), 1u);
        const XLImage& image = sent.images[0];
        EXPECT_EQ(image.fault, "");
        std::vector<uint32_t> rowsPerBlock;
        size_t largest = 0;
        for (const XLImageBlock& block : image.blocks) {
            rowsPerBlock.push_back(block.blockHeight);
            largest = std::max(largest, block.dataSize);
        }
        EXPECT_EQ(rowsPerBlock, c.rowsPerBlock);
        EXPECT_EQ(largest, c.largestBlock);
        // Compared without the padding: at width 32,767 the block carries 32,768 bytes, while the
        // expected row has 32,767.
        EXPECT_EQ(image.rows, rows);
    }
}

// A row as long as a block size, or longer than the largest, once fitted
// no block and the writer never ended the image.
TEST(LynxelImageWriter, ARowOfTheBlockSizeOrLongerGetsABlockOfItsOwn) {
    struct Case {
        SHORT width;
        BYTE depth;
        size_t rowBytes;
    };
    // Each rowBytes is the length padded to 4 bytes: 11,000 pixels of 24 bits make 33,000, already
    // a multiple of 4, and 32,767 make 98,301, padded to 98,304. Both are above the largest block
    // size of 32,768, so here the block must grow to its one row.
    const Case cases[] = {{16384, 8, 16384}, {32767, 8, 32768}, {11000, 24, 33000}, {32767, 24, 98304}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<Bytes> rows = mixedRows(size_t(c.width) * c.depth / 8, 3, 4);
        GLynxelImageSettings settings = greyWith(0);
        // Colour output keeps 24-bit rows at three bytes a pixel. In grey output they would shrink
        // to one byte a pixel and no longer be longer than a block.
        settings.colorOutput = c.depth == 24;
        const Sent sent = send(settings, bitmapOf(joined(rows), c.width, 3, c.depth), GRect{0, 0, c.width, 3});
        ASSERT_EQ(sent.images.size(), 1u);
        const XLImage& image = sent.images[0];
        EXPECT_EQ(image.fault, "");
        // One row a block means three blocks for three rows. Only heights and sizes are checked
        // here; the 24-bit rows go in as B, G, R and come out as R, G, B, so they would not equal
        // the input.
        ASSERT_EQ(image.blocks.size(), 3u);
        for (const XLImageBlock& block : image.blocks) {
            EXPECT_EQ(block.blockHeight, 1u);
            EXPECT_EQ(block.dataSize, c.rowBytes);
        }
    }
}

// The size starts at 16,384, doubles when the row is one byte longer than that, and stops at
// 32,768. Past that point the answer is smaller than the row, so whoever uses it must handle a row
// that does not fit, as the test above checks.
TEST(LynxelImageWriter, BlockSizeDoublesUpToThirtyTwoKilobytes) {
    const std::pair<DWORD, DWORD> cases[] = {{0, 16384},     {1, 16384},     {16384, 16384}, {16385, 32768},
                                             {32768, 32768}, {32769, 32768}, {200000, 32768}};
    for (const auto& [row, block] : cases)
        EXPECT_EQ(GLynxelImageWriter::blockSizeFor(row), block) << row;
}

TEST(LynxelImageWriter, RunLengthBlocksStayWithinTheirSize) {
    // Flat 8-bit rows of 20,000 pixels pack small, but the longest row the
    // encoder may give sets a 32,768-byte block; a 1-bit page row sets a
    // 16,384-byte one.
    const std::pair<SHORT, BYTE> cases[] = {{20000, 8}, {5100, 1}};
    for (const auto& [width, depth] : cases) {
        SCOPED_TRACE(width);
        const size_t rowBytes = (size_t(width) * depth + 7) / 8;
        std::vector<Bytes> rows;
        // Rows 0, 5, 10 and so on are all 0xFF and the others all 0, so each row is a single
        // repeated byte and packs to a small part of its length.
        for (int y = 0; y < 300; ++y)
            rows.push_back(Bytes(rowBytes, static_cast<uint8_t>(y % 5 == 0 ? 0xFF : 0)));
        const Sent sent = send(greyWith(1), bitmapOf(joined(rows), width, 300, depth, new GPaletteTable()),
                               GRect{0, 0, width, 300});
        ASSERT_EQ(sent.images.size(), 1u);
        const XLImage& image = sent.images[0];
        EXPECT_EQ(image.fault, "");
        EXPECT_EQ(image.rows, rows);
        const size_t limit = depth == 8 ? 32768 : 16384;
        for (const XLImageBlock& block : image.blocks) {
            EXPECT_LE(block.dataSize, limit);
            // Two unpacked rows of 20,000 bytes would not fit in 32,768, so more than one row in
            // each block shows that blocks are filled by the packed lengths and not by the longest
            // length a row might take. The last block is held to this too.
            EXPECT_GT(block.blockHeight, 1u);
        }
    }
}

/// A photograph-like 24-bit image, B, G, R in memory, and its R, G, B rows.
std::pair<Bytes, std::vector<Bytes>> photograph(int width, int height) {
    Bytes bits;
    std::vector<Bytes> rgb;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            // Red swings between 28 and 228 over about 251 pixels and never leaves the byte's
            // range.
            const auto r = static_cast<uint8_t>(128 + 100 * std::sin(x / 40.0));
            const auto g = static_cast<uint8_t>(y * 255 / height);
            // Blue keeps only its low 8 bits. In a 400 by 300 picture it reaches 176 at most, but
            // once x + y is 1176 the sum is 256 and wraps to 0, so a 30,000-pixel row has sharp
            // jumps. That is harmless where the coding is lossless, but a wide picture would be a
            // poor test of JPEG closeness.
            const auto b = static_cast<uint8_t>(60 + (x + y) / 6);
            bits.insert(bits.end(), {b, g, r});
            row.insert(row.end(), {r, g, b});
        }
        rgb.push_back(row);
    }
    return {bits, rgb};
}

// JPEG is chosen only because all three conditions meet: compression 512, colour output, and the
// last argument of send, which sets continuous tone.
TEST(LynxelImageWriter, APhotographInColourGoesAsOneJpegBlockNearTheSource) {
    const auto [bits, rgb] = photograph(400, 300);
    const Sent sent = send(colourWith(512), bitmapOf(bits, 400, 300, 24), GRect{10, 20, 410, 320}, 0, 1);
    ASSERT_EQ(sent.images.size(), 1u);
    const XLImage& image = sent.images[0];
    ASSERT_EQ(image.fault, "");
    EXPECT_EQ(image.colorSpace, 2);
    EXPECT_EQ(image.colorMapping, 0);
    EXPECT_EQ(image.colorDepth, 2);
    ASSERT_EQ(image.blocks.size(), 1u);
    EXPECT_EQ(image.blocks[0].compressMode, kXLJpeg);
    // The block height equals the picture's height: a JPEG goes as one block and is not cut up by
    // the block sizes that hold for the other modes.
    EXPECT_EQ(image.blocks[0].blockHeight, 300u);
    ASSERT_EQ(image.rows.size(), 300u);
    // JPEG is lossy, so the test takes the largest difference over every sample and allows 12
    // steps of 255. Swapped red and blue would go far beyond that.
    int worst = 0;
    for (size_t y = 0; y < rgb.size(); ++y)
        for (size_t i = 0; i < rgb[y].size(); ++i)
            worst = std::max(worst, std::abs(int(image.rows[y][i]) - int(rgb[y][i])));
    EXPECT_LE(worst, 12);
}

// The same request as the photograph test, but so small that JPEG cannot succeed, which drives the
// writer into its fallback.
TEST(LynxelImageWriter, JpegThatFillsItsBoundedBufferGoesDeltaRow) {
    // 8 x 8 pixels give a 192-byte buffer, less than JPEG's own tables.
    const auto [bits, rgb] = photograph(8, 8);
    const Sent sent = send(colourWith(512), bitmapOf(bits, 8, 8, 24), GRect{0, 0, 8, 8}, 0, 1);
    ASSERT_EQ(sent.images.size(), 1u);
    const XLImage& image = sent.images[0];
    EXPECT_EQ(image.fault, "");
    ASSERT_FALSE(image.blocks.empty());
    EXPECT_EQ(image.blocks[0].compressMode, kXLDeltaRow);
    // Exact equality, with no tolerance: delta row loses nothing, and nothing from the abandoned
    // JPEG attempt may be left among the rows.
    EXPECT_EQ(image.rows, rgb);
}

// With grey output the 24-bit pixels are turned into one grey byte each before they are coded, and
// 512 falls to delta row because its JPEG conditions are not met.
TEST(LynxelImageWriter, ThePhotographInGreyGoesDeltaRowAsDeviceGrey) {
    const auto [bits, rgb] = photograph(400, 300);
    const Sent sent = send(greyWith(512), bitmapOf(bits, 400, 300, 24), GRect{0, 0, 400, 300});
    ASSERT_EQ(sent.images.size(), 1u);
    const XLImage& image = sent.images[0];
    EXPECT_EQ(image.fault, "");
    EXPECT_EQ(image.colorSpace, 1);
    EXPECT_EQ(image.colorMapping, 0);
    for (const XLImageBlock& block : image.blocks)
        EXPECT_EQ(block.compressMode, kXLDeltaRow);
    ASSERT_EQ(image.rows.size(), 300u);
    // Samples 9 rows and 31 columns. The steps 37 and 13 spread the samples over the picture, and
    // each must equal greyFixed of the pixel exactly, taken in R, G, B order.
    for (size_t y = 0; y < 300; y += 37)
        for (size_t x = 0; x < 400; x += 13)
            EXPECT_EQ(image.rows[y][x], greyFixed(rgb[y][x * 3], rgb[y][x * 3 + 1], rgb[y][x * 3 + 2]));
}

TEST(LynxelImageWriter, RowsTooLongForDeltaRowCountsGoRunLength) {
    // 30,000 RGB pixels make rows of 90,000 bytes: more than a 16-bit row
    // count can say.
    const auto [bits, rgb] = photograph(30000, 2);
    // Asks for delta row, compression 4, and must get run length: a 16-bit count ends at 65,535,
    // below the 90,000 bytes of a row. The width of 30,000 still fits the SHORT coordinates of the
    // rectangle.
    const Sent sent = send(colourWith(4), bitmapOf(bits, 30000, 2, 24), GRect{0, 0, 30000, 2});
    ASSERT_EQ(sent.images.size(), 1u);
    const XLImage& image = sent.images[0];
    EXPECT_EQ(image.fault, "");
    for (const XLImageBlock& block : image.blocks)
        EXPECT_EQ(block.compressMode, kXLRunLength);
    EXPECT_EQ(image.rows, rgb);
}

GPaletteTable* palette(std::initializer_list<GRGBColor> colours) {
    std::vector<const GColor*> pointers;
    // The loop goes by reference because the table is handed addresses: a copy in the loop
    // variable would be gone before the table is built. The colours themselves live in the
    // caller's initializer list, which lasts until the end of the caller's full expression.
    for (const GRGBColor& colour : colours)
        pointers.push_back(&colour);
    return new GPaletteTable(pointers);
}

TEST(LynxelImageWriter, ColourSpaceAndPaletteFollowTheOutput) {
    struct Case {
        const char* name;
        int colorOutput;
        BYTE depth;
        bool withPalette;
        uint8_t space;
        uint8_t mapping;
        uint8_t colorDepth;
        Bytes paletteData;
    };
    const GRGBColor white(255, 255, 255, 255);
    const GRGBColor black(0, 0, 0, 255);
    const GRGBColor red(255, 0, 0, 255);
    // The palette for 8-bit pixels has all 256 entries, three bytes each. White is entry 0 at
    // bytes 0 to 2, black is entry 1 and stays zero, and red is entry 2, whose red byte is at 6.
    // The 253 entries with no colour are sent as zeros.
    Bytes indexedRgb(256 * 3, 0);
    indexedRgb[0] = indexedRgb[1] = indexedRgb[2] = 255;
    indexedRgb[6] = 255;
    Bytes indexedGrey(256, 0);
    indexedGrey[0] = 255;
    indexedGrey[2] = greyFixed(255, 0, 0);
    // Space 1 is grey and 2 is RGB; mapping 1 goes with a palette and 0 with direct pixels. The
    // output setting decides the space, so the same palette is sent as one byte an entry in grey
    // and three in colour. A 1-bit image sends just two entries.
    const Case cases[] = {
        {"1 bit, grey", 0, 1, true, 1, 1, 0, {255, 0}},
        {"1 bit, colour", 1, 1, true, 2, 1, 0, {255, 255, 255, 0, 0, 0}},
        {"8 bits, three colours, colour", 1, 8, true, 2, 1, 2, indexedRgb},
        {"8 bits, three colours, grey", 0, 8, true, 1, 1, 2, indexedGrey},
        {"8 bits, no palette, grey", 0, 8, false, 1, 0, 2, {}},
        {"24 bits, colour", 1, 24, false, 2, 0, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bits(size_t(16) * 4 * c.depth / 8, 1);
        GPaletteTable* table = nullptr;
        if (c.withPalette)
            table = c.depth == 1 ? palette({white, black}) : palette({white, black, red});
        GLynxelImageSettings settings = greyWith(1);
        settings.colorOutput = c.colorOutput;
        const Sent sent = send(settings, bitmapOf(bits, 16, 4, c.depth, table), GRect{0, 0, 16, 4});
        ASSERT_EQ(sent.images.size(), 1u);
        const XLImage& image = sent.images[0];
        EXPECT_EQ(image.fault, "");
        EXPECT_EQ(image.colorSpace, c.space);
        // The reader leaves -1 when the stream names no palette, so this also catches an empty
        // palette being sent for direct pixels.
        EXPECT_EQ(image.paletteDepth, c.paletteData.empty() ? -1 : 2);
        EXPECT_EQ(image.paletteData, c.paletteData);
        EXPECT_EQ(image.colorMapping, c.mapping);
        EXPECT_EQ(image.colorDepth, c.colorDepth);
    }
}

// Direct rows of 1, 4 or 8 bits once went in the RGB colour space, where
// the printer reads three bytes a pixel.
TEST(LynxelImageWriter, DirectRowsOfFewerThan24BitsGoAsGreyInColourOutput) {
    for (const BYTE depth : {BYTE{1}, BYTE{4}, BYTE{8}}) {
        SCOPED_TRACE(int{depth});
        // 40 pixels fill whole bytes at each depth: 5, 20 and 40 bytes for 1, 4 and 8 bits, which
        // is depth times 5. No palette is given to the bitmap, and that is what makes the rows
        // direct.
        const std::vector<Bytes> rows = mixedRows(size_t(depth) * 5, 6, 3);
        const Sent sent = send(colourWith(1), bitmapOf(joined(rows), 40, 6, depth), GRect{0, 0, 40, 6});
        ASSERT_EQ(sent.images.size(), 1u);
        const XLImage& image = sent.images[0];
        EXPECT_EQ(image.fault, "");
        EXPECT_EQ(image.colorSpace, 1);
        EXPECT_EQ(image.colorMapping, 0);
        EXPECT_EQ(image.rows, rows);
    }
}

TEST(LynxelImageWriter, APatternGoesUncompressedUnderItsId) {
    const Bytes bits{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    // Compression 4 would give delta row for an ordinary image; being a pattern must override it.
    // The 32 by 32 destination is four times the 8 by 8 source, and the image must carry both
    // sizes.
    const Sent sent = send(greyWith(4), bitmapOf(bits, 8, 8, 1, new GPaletteTable()), GRect{0, 0, 32, 32}, 1);
    ASSERT_EQ(sent.answer, 1);
    ASSERT_EQ(sent.images.size(), 1u);
    const XLImage& image = sent.images[0];
    EXPECT_EQ(image.fault, "");
    EXPECT_TRUE(image.pattern);
    EXPECT_EQ(image.patternId, 7);
    EXPECT_EQ(image.destinationWidth, 32u);
    EXPECT_EQ(image.sourceWidth, 8u);
    for (const XLImageBlock& block : image.blocks)
        EXPECT_EQ(block.compressMode, kXLNoCompression);
    std::vector<Bytes> rows;
    for (const uint8_t byte : bits)
        rows.push_back({byte});
    EXPECT_EQ(image.rows, rows);
    const XLOp& begin = *std::find_if(sent.read.ops.begin(), sent.read.ops.end(),
                                      [](const XLOp& op) { return op.code == xlop::kBeginRastPattern; });
    // back() also fixes the position: the persistence must be the last attribute of the operator,
    // with the type and the value both as given.
    EXPECT_EQ(begin.attributes.back(), (XLAttr{xlattr::kPatternPersistence, {xltype::kUByte, {0}}}));
}

// Random images, sizes, destinations, clips and settings: whatever the
// chain makes of them, the image reads whole or is not sent at all.
TEST(LynxelImageWriter, SeededRandomImagesReadWhole) {
    std::mt19937 random(20261212);
    // Both ends are included, so pick(0, 3) gives 0, 1, 2 or 3. All draws share one generator:
    // adding, removing or reordering a pick changes every later round, and a round number noted
    // from an earlier failure then means another image.
    auto pick = [&random](int from, int to) { return from + int(random() % unsigned(to - from + 1)); };
    const BYTE depths[] = {1, 4, 8, 24};
    const SHORT compressions[] = {0, 1, 2, 4, 8, 16, 512, 7};
    const BYTE thresholds[16] = {8, 136, 40, 168, 200, 72, 232, 104, 56, 184, 24, 152, 248, 120, 216, 88};
    GDitherMatrix matrix(4, 4, thresholds, 600, 0);
    for (int round = 0; round < 1000; ++round) {
        SCOPED_TRACE(round);
        const BYTE depth = depths[pick(0, 3)];
        const auto width = static_cast<SHORT>(pick(1, 300));
        const auto height = static_cast<SHORT>(pick(1, 40));
        // The row is rounded up to bytes before it is multiplied by the height: 13 pixels of 1 bit
        // take 2 bytes a row, so 3 rows take 6 bytes and not 5.
        Bytes bits((size_t(width) * depth + 7) / 8 * height);
        for (BYTE& byte : bits)
            byte = random() % 3 ? static_cast<BYTE>(random()) : 0;
        GLynxelImageSettings settings = greyWith(compressions[pick(0, 7)]);
        settings.colorOutput = pick(0, 1);
        settings.dither = pick(0, 1);
        settings.ditherMatrix = pick(0, 1) ? &matrix : nullptr;
        // The palette is drawn only for depths up to 8. The && skips the pick at 24 bits, so such
        // a round uses one draw fewer.
        const GBitmap bitmap =
            bitmapOf(bits, width, height, depth, depth <= 8 && pick(0, 1) ? new GPaletteTable() : nullptr);
        const auto left = static_cast<SHORT>(pick(-500, 500));
        const auto top = static_cast<SHORT>(pick(-500, 500));
        // The width and height may come out 0, so some rounds have an empty destination and must
        // send nothing.
        const GRect destination{left, top, static_cast<SHORT>(left + pick(0, 400)),
                                static_cast<SHORT>(top + pick(0, 100))};
        // The source may start before the bitmap, end beyond it (320 against at most 300 columns),
        // or have its right edge left of its left one. The writer has to cut it down or refuse it.
        const GRect source{static_cast<SHORT>(pick(-5, 20)), static_cast<SHORT>(pick(-5, 10)),
                           static_cast<SHORT>(pick(0, 320)), static_cast<SHORT>(pick(0, 50))};
        const auto clipLeft = static_cast<SHORT>(pick(-500, 500));
        const auto clipTop = static_cast<SHORT>(pick(-500, 500));
        const GClipToSingleRectangle clip(GRect{clipLeft, clipTop, static_cast<SHORT>(clipLeft + pick(0, 600)),
                                                static_cast<SHORT>(clipTop + pick(0, 600))},
                                          0, 1, 177);
        CapturedStream captured(8192);
        GLynxelImageWriter writer(captured.stream(), settings);
        GRect placed;
        const bool useClip = pick(0, 1);
        const bool pattern = pick(0, 3) == 0;
        const int sent = writer.write(bitmap, useClip ? &clip : nullptr, source, destination, nullptr, pattern, 3,
                                      pick(0, 1), placed);
        EXPECT_EQ(captured.stream()->error, kXLErrorNone);
        const XLReadResult read = readXL(captured.flushed());
        ASSERT_EQ(read.fault, "") << "at byte " << read.faultOffset;
        const std::vector<XLImage> images = decodeXLImages(read.ops);
        // The answer and the stream must agree: a nonzero answer means exactly one image, and zero
        // means none, so a refusal may not leave half an image behind. The rows are not compared,
        // only read whole.
        ASSERT_EQ(images.size(), sent ? 1u : 0u);
        if (sent) {
            EXPECT_EQ(images[0].fault, "");
        }
    }
}

/// 256 greys, as an application hands a grey picture over.
GPaletteTable* greyRamp() {
    std::vector<GRGBColor> greys;
    // Entry i is the grey i, so a pixel's index is also its grey value, and the halftone test can
    // compute straight from the bitmap's bytes.
    for (int i = 0; i < 256; ++i)
        greys.emplace_back(i, i, i, 255);
    // The addresses are taken in a second loop, after the vector is full: growing it would move
    // the colours and leave earlier pointers dangling.
    std::vector<const GColor*> colours;
    for (const GRGBColor& grey : greys)
        colours.push_back(&grey);
    return new GPaletteTable(colours);
}

// A grey picture halftoned at its own size, at widths that end inside a
// byte, inside a 32-bit word and at one pixel, whole and clipped on both
// sides and at the top, in each compression: every dot is white where the
// picture's grey (weighed 254/256 as the printer's halftones were tuned)
// reaches the matrix's threshold at that page dot.
TEST(LynxelImageWriter, GreyPicturesAreHalftonedDotByDotToTheirEdges) {
    struct Case {
        SHORT width;
        SHORT height;
        std::optional<GRect> clip;
        SHORT compression;
    };
    // The fourth case shows columns 303 to 340 and rows 301 to 304: 38 dots wide, cut by 3 on the
    // left, 4 on the right and one row at the top. The fifth shows 309 to 366, 58 dots, with its
    // rows whole because the clip starts above the picture.
    const Case cases[] = {
        {1, 3, std::nullopt, 0},   {13, 4, std::nullopt, 1},          {45, 5, std::nullopt, 2},
        {45, 5, GRect{303, 301, 341, 320}, 512}, {70, 3, GRect{309, 290, 367, 400}, 1},
    };
    std::vector<BYTE> thresholds(16 * 16);
    // Each value from 0 to 255 appears once, rising by 16 a column and by 1 a row. Entry 18 is row
    // 1, column 2 and holds 33. A halftone shifted by a row or column therefore compares against
    // other thresholds and gives itself away.
    for (size_t i = 0; i < thresholds.size(); ++i)
        thresholds[i] = static_cast<BYTE>(i % 16 * 16 + i / 16);
    GDitherMatrix matrix(16, 16, thresholds.data(), 600, 0);
    std::mt19937 random(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.clip ? " clipped" : ""));
        Bytes bits(size_t(c.width) * c.height);
        for (BYTE& b : bits)
            b = static_cast<BYTE>(random());
        GLynxelImageSettings settings = greyWith(c.compression);
        settings.dither = 1;
        settings.ditherMatrix = &matrix;
        const GRect place{300, 300, SHORT(300 + c.width), SHORT(300 + c.height)};
        const std::optional<GClipToSingleRectangle> clip =
            c.clip ? std::optional<GClipToSingleRectangle>(std::in_place, *c.clip, 0, 1, 177) : std::nullopt;
        CapturedStream captured(8192);
        GLynxelImageWriter writer(captured.stream(), settings);
        GRect placed;
        ASSERT_TRUE(writer.write(bitmapOf(bits, c.width, c.height, 8, greyRamp()), clip ? &*clip : nullptr,
                                 GRect{0, 0, c.width, c.height}, place, nullptr, 0, 7, 0, placed));
        const XLReadResult read = readXL(captured.flushed());
        ASSERT_EQ(read.fault, "") << "at byte " << read.faultOffset;
        const std::vector<XLImage> images = decodeXLImages(read.ops);
        ASSERT_EQ(images.size(), 1u);
        const XLImage& image = images[0];
        ASSERT_EQ(image.fault, "");
        ASSERT_EQ(image.colorDepth, 0) << "one bit a pixel";
        const GRect shown = c.clip ? place.intersection(*c.clip) : place;
        ASSERT_EQ(image.sourceWidth, uint32_t(shown.right - shown.left));
        ASSERT_EQ(image.rows.size(), size_t(shown.bottom - shown.top));
        for (int y = shown.top; y < shown.bottom; ++y) {
            // Starts all black, so the unused bits after the last dot are expected to be 0.
            // Comparing whole rows then also catches stray dots beyond the right edge.
            Bytes expected(xlImageRowBytes(image), 0);
            for (int x = shown.left; x < shown.right; ++x) {
                // The threshold below is taken at the page position, not the picture's: the
                // picture starts at x = 300, which is column 12 of the matrix, and clipping must
                // not shift that. A white of 255 weighs 254 * 255 / 256 = 253, so thresholds 254
                // and 255 stay black even in white.
                const int grey = 254 * bits[size_t(y - 300) * c.width + size_t(x - 300)] / 256;
                if (grey >= x % 16 * 16 + y % 16)
                    expected[size_t(x - shown.left) / 8] |= static_cast<BYTE>(0x80 >> ((x - shown.left) % 8));
            }
            EXPECT_EQ(image.rows[size_t(y - shown.top)], expected) << "row " << y;
        }
    }
}

TEST(LynxelImageWriter, AnEmptyDestinationSendsNothing) {
    const Bytes bits(8, 0x55);
    // No width, no height, and a right edge left of the left one. Each must give answer 0 and not
    // a single operator, so nothing of an image's setup may be written before the destination is
    // checked.
    for (const GRect& destination : {GRect{10, 10, 10, 20}, GRect{10, 10, 20, 10}, GRect{20, 10, 10, 20}}) {
        const Sent sent = send(greyWith(1), bitmapOf(bits, 8, 8, 1, new GPaletteTable()), destination);
        EXPECT_EQ(sent.answer, 0);
        EXPECT_TRUE(sent.read.ops.empty());
    }
}

}  // namespace
