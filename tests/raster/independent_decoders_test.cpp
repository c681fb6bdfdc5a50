// Standard decoders judge the encoders: libtiff unpacks method-2 rows
// wrapped as one PackBits strip, libjpeg decompresses the JPEG encoder's
// output.
#include "raster/jpeg_row_encoder.h"
#include "raster/run_length_row_encoder.h"
#include "tests/raster/row_source.h"
#include "tests/support/libtiff_packbits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<BYTE>;

// Rows 0, 5, 10 and so on stay blank, and in the others about two bytes in three are zero, so the
// encoder meets long runs, short runs and literal bytes. The fixed seed makes a failure
// repeatable.
std::vector<Bytes> textLikeRows(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Bytes> rows;
    const int bytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        // The row starts as all zeros, so the blank rows need no filling of their own.
        Bytes row(bytes, 0);
        if (y % 5 != 0)
            for (int i = 0; i < bytes; ++i)
                row[i] = random() % 3 == 0 ? static_cast<BYTE>(random()) : 0;
        rows.push_back(row);
    }
    return rows;
}

TEST(IndependentDecoders, LibtiffUnpacksRunLengthRows) {
    // 638 bytes a row is more than one PackBits packet can cover: a packet spans at most 128
    // bytes, so even a blank row has to be split into at least five.
    const int width = 638 * 8;
    const std::vector<Bytes> rows = textLikeRows(width, 40, 3);
    RowSource source(rows, static_cast<SHORT>(width), 1);
    GRunLengthRowEncoder encoder(1, 0);
    Bytes strip;
    // The encoded rows are joined with nothing between them. PackBits carries no row marks, so
    // libtiff finds the row ends only from the width and row count it is given.
    for (const EncodedRow& row : encodeAll(encoder, source))
        strip.insert(strip.end(), row.bytes.begin(), row.bytes.end());

    const Bytes decoded = unpackedByLibtiff(strip.data(), strip.size(), width, static_cast<int>(rows.size()));
    Bytes expected;
    for (const Bytes& row : rows)
        expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(decoded, expected);
}

// Three bytes a pixel: the first grows across, the second grows down, the third grows along both
// at half the range. The slopes are gentle, so a lossy encoder should change each byte only
// slightly. At width 64 the last pixel's first byte is 63 * 255 / 64 = 251.
std::vector<Bytes> gradientRows(int width, int height) {
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            row.push_back(static_cast<BYTE>(x * 255 / width));
            row.push_back(static_cast<BYTE>(y * 255 / height));
            row.push_back(static_cast<BYTE>((x + y) * 127 / (width + height)));
        }
        rows.push_back(row);
    }
    return rows;
}

// The defaults describe a failed decode: unless the header was read and the image finished, ok
// stays false and the sizes stay 0.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    Bytes pixels;
};

Decoded decodeJpeg(const BYTE* data, DWORD size) {
    Decoded result;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before the decompressor is created, because libjpeg
    // reports problems through it from that call on. The standard manager ends the process on a
    // fatal error, so ok == false covers only a header that was not accepted.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        // output_width, output_height and output_components are settled by this call, so the pixel
        // buffer can be sized only after it.
        jpeg_start_decompress(&info);
        result.width = static_cast<int>(info.output_width);
        result.height = static_cast<int>(info.output_height);
        result.pixels.resize(size_t(result.width) * result.height * info.output_components);
        // jpeg_read_scanlines advances output_scanline itself, which both ends the loop and moves
        // the row pointer. The offset counts three bytes a pixel, libjpeg's default RGB output for
        // a colour image.
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = result.pixels.data() + size_t(info.output_scanline) * result.width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        // libjpeg accepts the finish only once all scanlines have been read, so this has to follow
        // the loop.
        jpeg_finish_decompress(&info);
        result.ok = true;
    }
    jpeg_destroy_decompress(&info);
    return result;
}

// What one readRow call answered, with the output cut to byteCount. A byteCount of 0 means that no
// image was made.
struct JpegRun {
    DWORD byteCount;
    WORD covered;
    Bytes output;
};

// Runs an encoder over the source with a single readRow call. The output buffer and the source are
// both set before init, and covered starts at 0 so that a test can tell a value the encoder wrote
// from the initial one.
JpegRun encodeJpeg(RowSource& source, DWORD capacity) {
    GJPEGRowEncoder encoder(1, 0);
    JpegRun run{0, 0, Bytes(capacity)};
    encoder.setOutputBuffer(run.output.data(), capacity);
    encoder.setSource(&source);
    EXPECT_EQ(encoder.init(), 1);
    WORD rowNumber = 0;
    BYTE repeat = 1;
    // No row buffer is passed: the JPEG goes to the buffer given to setOutputBuffer.
    encoder.readRow(nullptr, rowNumber, run.byteCount, repeat, run.covered);
    // outputSize has to agree with the count whenever bytes were produced. For a count of 0 the
    // check compares 0 with 0, so a refusal passes and is left to the caller to judge.
    EXPECT_EQ(run.byteCount, run.byteCount ? encoder.outputSize() : 0u);
    run.output.resize(run.byteCount);
    return run;
}

TEST(IndependentDecoders, LibjpegDecodesTheJpegRowsWithinASmallError) {
    const std::vector<Bytes> rows = gradientRows(64, 300);
    RowSource source(rows, 64, 24);
    const JpegRun run = encodeJpeg(source, 1 << 20);
    ASSERT_GT(run.byteCount, 0u);
    EXPECT_EQ(run.covered, 300) << "the whole image in one call";
    const Decoded decoded = decodeJpeg(run.output.data(), run.byteCount);
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.width, 64);
    ASSERT_EQ(decoded.height, 300);
    int worst = 0;
    // Bytes are compared in place, without swapping channels, so the encoder must keep the channel
    // order as well as the values. Byte 5 of row 2 is found at 2 * 64 * 3 + 5 = 389.
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t i = 0; i < rows[y].size(); ++i)
            worst = std::max(worst, std::abs(int(rows[y][i]) - int(decoded.pixels[y * 64 * 3 + i])));
    EXPECT_LE(worst, 8);
}

TEST(JPEGRowEncoder, RepeatsRowsTheSourceRepeats) {
    const std::vector<Bytes> rows = gradientRows(16, 4);
    // Row 0 with repeat 3 fills image rows 0 to 2, and row 1 would fill rows 3 to 5, but only row
    // 3 is left.
    RowSource source(rows, 16, 24, {3, 3, 3, 3});
    // The source's bounds say 4 rows; the repeats are cut at the height.
    const JpegRun run = encodeJpeg(source, 1 << 16);
    EXPECT_EQ(run.covered, 4);
    const Decoded decoded = decodeJpeg(run.output.data(), run.byteCount);
    ASSERT_TRUE(decoded.ok);
    // Offset 16 * 3 * 2 = 96 is the first byte of image row 2.
    EXPECT_LE(std::abs(int(decoded.pixels[16 * 3 * 2]) - int(rows[0][0])), 8) << "row 2 is row 0 again";
}

TEST(JPEGRowEncoder, EndsTheImageWhenItsBufferIsFull) {
    const std::vector<Bytes> rows = gradientRows(64, 64);
    RowSource source(rows, 64, 24);
    // 200 bytes cannot hold this image. The encoder then reports no bytes but one covered row, so
    // a caller that steps by covered still moves on.
    const JpegRun run = encodeJpeg(source, 200);
    EXPECT_EQ(run.byteCount, 0u);
    EXPECT_EQ(run.covered, 1);
}

TEST(JPEGRowEncoder, RefusesOtherDepthsAndSourcesThatEndEarly) {
    RowSource grey({Bytes(8, 0x80), Bytes(8, 0x80)}, 8, 8);
    EXPECT_EQ(encodeJpeg(grey, 1 << 16).byteCount, 0u);
    GJPEGRowEncoder unset(1, 0);
    RowSource noOutput(gradientRows(8, 8), 8, 24);
    unset.setSource(&noOutput);
    unset.init();
    WORD rowNumber = 0;
    // Starts at 1 so that the 0 expected below must have been written by readRow.
    DWORD count = 1;
    BYTE repeat = 1;
    WORD covered = 1;
    unset.readRow(nullptr, rowNumber, count, repeat, covered);
    EXPECT_EQ(count, 0u) << "no output buffer set";
}

TEST(JPEGRowEncoder, TwoEncodersKeepTheirOwnOutput) {
    RowSource first(gradientRows(32, 32), 32, 24);
    RowSource second(gradientRows(48, 16), 48, 24);
    GJPEGRowEncoder a(1, 0);
    GJPEGRowEncoder b(1, 0);
    Bytes outA(1 << 16);
    Bytes outB(1 << 16);
    a.setOutputBuffer(outA.data(), static_cast<DWORD>(outA.size()));
    b.setOutputBuffer(outB.data(), static_cast<DWORD>(outB.size()));
    a.setSource(&first);
    b.setSource(&second);
    a.init();
    b.init();
    WORD rowNumber = 0;
    DWORD countA = 0;
    DWORD countB = 0;
    BYTE repeat = 1;
    WORD covered = 1;
    // Both encoders are set up before either one runs, and they run in the opposite order. Output
    // state shared between them would mix up the sizes or the widths, which differ for this
    // reason.
    b.readRow(nullptr, rowNumber, countB, repeat, covered);
    a.readRow(nullptr, rowNumber, countA, repeat, covered);
    EXPECT_EQ(a.outputSize(), countA);
    EXPECT_EQ(b.outputSize(), countB);
    EXPECT_EQ(decodeJpeg(outA.data(), countA).width, 32);
    EXPECT_EQ(decodeJpeg(outB.data(), countB).width, 48);
}

}  // namespace
