/*
 * Checks how compressed image data is turned back into rows, at two levels. The run-length, delta
 * and adaptive tests hand bytes straight to one row decoder with a read position and a row count,
 * then look at the rows, the final position and the returned fault text, which is empty on
 * success. The image tests join hand-made operators into a stream, pass it through readXL and then
 * decodeXLImages, and look at the fault text and rows of the image. Refusals are judged by a
 * non-empty fault, not by its wording.
 */
#include "tests/pclxl/xl_image_blocks.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<uint8_t>;

void append(Bytes& out, std::initializer_list<uint8_t> bytes) {
    out.insert(out.end(), bytes);
}

// Both helpers return a byte because a braced list of uint8_t rejects a wider variable as
// narrowing. Used in this order they write a 16-bit value low byte first, so 0x0102 becomes 02 01.
uint8_t low(uint32_t v) { return static_cast<uint8_t>(v); }
uint8_t high(uint32_t v) { return static_cast<uint8_t>(v >> 8); }

// Operators spelled as bytes, so the decoders are judged apart from the
// writers: ColorMapping, ColorDepth, SourceWidth, SourceHeight and
// DestinationSize, then BeginImage.
Bytes beginImage(uint8_t mapping, uint8_t depth, uint16_t width, uint16_t height) {
    Bytes out;
    append(out, {0xC0, mapping, 0xF8, 0x64, 0xC0, depth, 0xF8, 0x62});
    append(out, {0xC1, low(width), high(width), 0xF8, 0x6C, 0xC1, low(height), high(height), 0xF8, 0x6B});
    append(out, {0xD1, low(width), high(width), low(height), high(height), 0xF8, 0x67, 0xB0});
    return out;
}

Bytes readImage(uint16_t start, uint16_t height, uint8_t mode, const Bytes& data) {
    Bytes out;
    append(out, {0xC1, low(start), high(start), 0xF8, 0x6D, 0xC1, low(height), high(height), 0xF8, 0x63});
    // The data length takes four bytes, low byte first, and the upper two are fixed at zero, so
    // data must stay below 65536 bytes.
    append(out, {0xC0, mode, 0xF8, 0x65, 0xB1, 0xFA, low(uint32_t(data.size())), high(uint32_t(data.size())), 0, 0});
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<XLImage> imagesOf(std::initializer_list<Bytes> parts) {
    Bytes stream;
    for (const Bytes& part : parts)
        stream.insert(stream.end(), part.begin(), part.end());
    const XLReadResult read = readXL(stream);
    // ASSERT_EQ needs a function that returns void, so a stream fault is recorded here and
    // decoding still goes on.
    EXPECT_EQ(read.fault, "");
    return decodeXLImages(read.ops);
}

const Bytes kEndImage{0xB2};
const Bytes kGreyColorSpace{0xC0, 0x01, 0xF8, 0x03, 0x6A};
const Bytes kRgbColorSpace{0xC0, 0x02, 0xF8, 0x03, 0x6A};

TEST(XLImageBlocks, RunLengthRowsEndAtTheirPaddedLength) {
    // Six bytes 41 41 41 42 43 44, padded by FF 00; then a row of 8 x 0x55
    // as one repeat.
    const Bytes data{0xFE, 0x41, 0x02, 0x42, 0x43, 0x44, 0xFF, 0x00, 0xF9, 0x55};
    size_t at = 0;
    XLRows rows;
    EXPECT_EQ(unpackXLRunLengthRows(data, at, 6, 2, rows), "");
    EXPECT_EQ(at, data.size());
    EXPECT_EQ(rows, (XLRows{{0x41, 0x41, 0x41, 0x42, 0x43, 0x44}, {0x55, 0x55, 0x55, 0x55, 0x55, 0x55}}));
}

TEST(XLImageBlocks, RefusesRunLengthThatLeavesItsRow) {
    // Rows hold 4 bytes here. F1 is -15 and asks for 16 bytes, 08 asks for nine, and FE 41 fills
    // three bytes before the data runs out.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"repeat across two rows", {0xF1, 0x00}},
        {"literal across two rows", {0x08, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"data ends in a row", {0xFE, 0x41}},
        {"literal past the data", {0x07, 1, 2}},
        {"-128 control", {0x80, 0xFE, 0x41}},
    };
    for (const auto& [name, data] : cases) {
        size_t at = 0;
        XLRows rows;
        EXPECT_NE(unpackXLRunLengthRows(data, at, 4, 2, rows), "") << name;
    }
}

TEST(XLImageBlocks, DeltaRowsChangeTheSeedRow) {
    std::vector<uint8_t> seed(40, 0);
    // Row 1: 2 bytes at 0 (command 0x20). Row 2: nothing changed. Row 3: 1
    // byte at offset 33 (31 in the command, 2 in an extension byte); every
    // row's offsets count from its start.
    const Bytes data{0x03, 0x00, 0x20, 0xAA, 0xBB, 0x00, 0x00, 0x03, 0x00, 0x1F, 0x02, 0xCC};
    size_t at = 0;
    XLRows rows;
    ASSERT_EQ(applyXLDeltaRows(data, at, seed, 3, rows), "");
    EXPECT_EQ(at, data.size());
    std::vector<uint8_t> first(40, 0);
    first[0] = 0xAA;
    first[1] = 0xBB;
    std::vector<uint8_t> third = first;
    third[33] = 0xCC;
    EXPECT_EQ(rows, (XLRows{first, first, third}));
}

TEST(XLImageBlocks, RefusesDeltaRowsOutsideTheirRowOrData) {
    // The row is 8 bytes long. 0x27 writes two bytes from offset 7, one beyond the end. 0x20 under
    // a count of 2 needs a byte that the data has but the count leaves out. 0x1F is offset 31,
    // which calls for an extension byte.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"no count", {0x01}},
        {"count past the data", {0x05, 0x00, 0x00}},
        {"bytes past the row", {0x03, 0x00, 0x27, 0x01, 0x02}},
        {"bytes past the count", {0x02, 0x00, 0x20, 0x01, 0x02}},
        {"extension past the count", {0x01, 0x00, 0x1F}},
    };
    for (const auto& [name, data] : cases) {
        std::vector<uint8_t> seed(8, 0);
        size_t at = 0;
        XLRows rows;
        EXPECT_NE(applyXLDeltaRows(data, at, seed, 1, rows), "") << name;
    }
}

TEST(XLImageBlocks, AdaptiveRowsTakeEachMethodAndRepeats) {
    std::vector<uint8_t> seed(4, 0);
    // Each entry is a method byte and a 16-bit number, low byte first. For methods 0, 2 and 3 the
    // number counts data bytes; for method 5 it counts rows.
    const Bytes data{0x00, 0x00, 0x04, 1, 2, 3, 4,   // uncompressed
                     0x05, 0x00, 0x02,               // the row twice more
                     0x03, 0x00, 0x02, 0x02, 0x09,   // delta: byte 2 becomes 9
                     0x02, 0x00, 0x02, 0xFD, 0x07};  // run-length: four 7s
    size_t at = 0;
    XLRows rows;
    ASSERT_EQ(decodeXLAdaptiveRows(data, at, seed, 5, rows), "");
    EXPECT_EQ(at, data.size());
    EXPECT_EQ(rows, (XLRows{{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 9, 4}, {7, 7, 7, 7}}));
    at = 0;
    seed.assign(4, 0);
    EXPECT_NE(decodeXLAdaptiveRows(data, at, seed, 6, rows), "") << "six rows asked, five in the data";
}

Bytes jpegOf(uint32_t width, uint32_t height, const Bytes& rgb) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer and size 0, libjpeg allocates the output. Buffer and size are final
    // after jpeg_finish_compress, so the copy must follow that call, and the memory is then
    // released with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < height) {
        JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + size_t{info.next_scanline} * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

TEST(XLImageBlocks, ReadsAnImageBlockByBlockInEachMode) {
    // A 1-bit 16 x 4 grey image: rows of 2 bytes, padded to 4.
    const Bytes raw{0x12, 0x34, 0x00, 0x00, 0x56, 0x78, 0x00, 0x00};
    const Bytes packed{0x01, 0x9A, 0xBC, 0xFF, 0x00};
    // The first row has a count of 0 and changes nothing; the second puts FF at offset 1.
    const Bytes delta{0x00, 0x00, 0x02, 0x00, 0x01, 0xFF};
    const std::vector<XLImage> images = imagesOf({kGreyColorSpace, beginImage(1, 0, 16, 5), readImage(0, 2, 0, raw),
                                                  readImage(2, 1, 1, packed), readImage(3, 2, 3, delta), kEndImage});
    ASSERT_EQ(images.size(), 1u);
    const XLImage& image = images[0];
    EXPECT_EQ(image.fault, "");
    EXPECT_EQ(image.colorSpace, 1);
    EXPECT_EQ(image.sourceWidth, 16u);
    ASSERT_EQ(image.blocks.size(), 3u);
    EXPECT_EQ(image.blocks[1].compressMode, 1);
    EXPECT_EQ(image.blocks[1].dataSize, packed.size());
    // Delta rows start from a zero seed, not from the rows of other modes.
    EXPECT_EQ(image.rows, (XLRows{{0x12, 0x34}, {0x56, 0x78}, {0x9A, 0xBC}, {0x00, 0x00}, {0x00, 0xFF}}));
}

TEST(XLImageBlocks, ReadsJpegThroughLibjpeg) {
    Bytes rgb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            append(rgb, {uint8_t(x * 10), uint8_t(y * 15), 128});
    const std::vector<XLImage> images =
        imagesOf({kRgbColorSpace, beginImage(0, 2, 24, 16), readImage(0, 16, 2, jpegOf(24, 16, rgb)), kEndImage});
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(images[0].fault, "");
    ASSERT_EQ(images[0].rows.size(), 16u);
    int worst = 0;
    for (size_t y = 0; y < 16; ++y)
        for (size_t i = 0; i < 24 * 3; ++i)
            worst = std::max(worst, std::abs(int(images[0].rows[y][i]) - int(rgb[y * 72 + i])));
    // JPEG is lossy, so the samples are allowed to differ by up to 8 instead of being compared for
    // equality.
    EXPECT_LE(worst, 8);
}

TEST(XLImageBlocks, RefusesImagesThatDoNotReadWhole) {
    // Sixteen 1-bit pixels fill two bytes and are padded to four, so this is the whole data of one
    // uncompressed row. The cases below vary the block around it; the streams themselves still
    // parse, and the fault has to show up in the image.
    const Bytes row{0xFF, 0xFF, 0x00, 0x00};
    const std::vector<std::pair<const char*, std::vector<Bytes>>> cases = {
        {"block skips a row", {beginImage(1, 0, 16, 2), readImage(1, 1, 0, row), kEndImage}},
        {"block taller than the image", {beginImage(1, 0, 16, 1), readImage(0, 2, 0, Bytes(8, 0)), kEndImage}},
        {"bytes left in the block", {beginImage(1, 0, 16, 1), readImage(0, 1, 0, Bytes(5, 0)), kEndImage}},
        {"too few rows", {beginImage(1, 0, 16, 2), readImage(0, 1, 0, row), kEndImage}},
        {"no end", {beginImage(1, 0, 16, 1), readImage(0, 1, 0, row)}},
        {"unknown mode", {beginImage(1, 0, 16, 1), readImage(0, 1, 9, row), kEndImage}},
        {"libjpeg refuses", {beginImage(0, 2, 8, 1), readImage(0, 1, 2, row), kEndImage}},
        {"operator inside", {beginImage(1, 0, 16, 1), Bytes{0x43}, readImage(0, 1, 0, row), kEndImage}},
    };
    for (const auto& [name, parts] : cases) {
        Bytes stream;
        for (const Bytes& part : parts)
            stream.insert(stream.end(), part.begin(), part.end());
        const XLReadResult read = readXL(stream);
        ASSERT_EQ(read.fault, "") << name;
        const std::vector<XLImage> images = decodeXLImages(read.ops);
        ASSERT_EQ(images.size(), 1u) << name;
        EXPECT_NE(images[0].fault, "") << name;
    }
}

}  // namespace
