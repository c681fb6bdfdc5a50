// The PCL XL writer's image entry points: what it makes of stored LZW
// payloads, and its test for continuous-tone images. The bytes are read
// from the writer's stream buffer, which a small image never fills.
#include "pclxl/lynxel.h"

#include "graphics/bitmap.h"
#include "raster/lzw_payload.h"
#include "raster/palette_table.h"
#include "tests/pclxl/xl_image_blocks.h"
#include "tests/support/owned_bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

// The part of the buffer in use is its size less the room left in it. Copying it out lets the
// reader work on bytes that no longer depend on the writer.
Bytes buffered(const GLynxel& writer) {
    const XLStream* stream = writer.stream();
    return Bytes(stream->buffer, stream->buffer + (stream->size - stream->room));
}

// The bitmap claims width x height pixels at the given depth, while its bytes are the compressed
// payload. byteCount is therefore the payload's size and has no fixed relation to the geometry. At
// least one byte is allocated, even for an empty payload.
GBitmap payloadBitmap(const Bytes& payload, SHORT width, SHORT height, BYTE depth) {
    GBitmapDescription d;
    d.owned = 1;
    d.bits = new BYTE[std::max<size_t>(payload.size(), 1)];
    std::memcpy(d.bits, payload.data(), payload.size());
    d.byteCount = static_cast<DWORD>(payload.size());
    d.bounds = GRect{0, 0, width, height};
    d.bitsPerPixel = depth;
    d.compression = kLZWPayload;
    return GBitmap(d);
}

// Values wrap at 256: the last pixel of a 32 x 16 ramp is 31 * 8 + 15 = 263, stored as 7. Rows
// follow each other without padding, so that ramp is 512 bytes.
Bytes greyRampRows(int width, int height) {
    Bytes bits;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits.push_back(static_cast<uint8_t>(x * 8 + y));
    return bits;
}

TEST(LynxelImages, AStoredPayloadExpandsBeforeItIsSent) {
    const Bytes raw = greyRampRows(32, 16);
    const Bytes payload = compressPayload(raw);
    ASSERT_FALSE(payload.empty());
    GLynxel writer;
    ASSERT_EQ(writer.writeImage(payloadBitmap(payload, 32, 16, 8), nullptr, {0, 0, 32, 16}, {0, 0, 32, 16}, 0, 0), 1);
    const XLReadResult read = readXL(buffered(writer));
    ASSERT_EQ(read.fault, "");
    const std::vector<XLImage> images = decodeXLImages(read.ops);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].fault, "");
    Bytes rows;
    for (const Bytes& row : images[0].rows)
        rows.insert(rows.end(), row.begin(), row.end());
    // Comparing with the raw rows, and not just checking for a readable image, shows that the
    // payload was expanded and not passed on as pixels.
    EXPECT_EQ(rows, raw);
}

// A payload that does not expand to the bitmap's geometry once sent its
// compressed bytes to the printer as pixels.
TEST(LynxelImages, AStoredPayloadThatDoesNotExpandSendsNothing) {
    const Bytes raw = greyRampRows(32, 16);
    const Bytes good = compressPayload(raw);
    Bytes truncated(good.begin(), good.end() - 3);
    Bytes wrongCount = good;
    // The count stands in the first four bytes, low byte first, so flipping the lowest bit of byte
    // 0 turns 512 into 513 and leaves the codes intact.
    wrongCount[0] ^= 0x01;
    Bytes garbledCodes = good;
    // Starting at byte 4 keeps the count right, so only the codes can make the expansion fail.
    for (size_t i = 4; i < garbledCodes.size(); i += 3)
        garbledCodes[i] ^= 0xA5;
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"no count", {0x00, 0x02}},
        {"count past the geometry", {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x01}},
        {"codes cut short", truncated},
        {"count one off", wrongCount},
        {"garbled codes", garbledCodes},
        {"count only", {0x00, 0x02, 0x00, 0x00}},
    };
    for (const auto& [name, payload] : cases) {
        // A new writer for each payload keeps the written count at 0 until this call.
        GLynxel writer;
        EXPECT_EQ(writer.writeImage(payloadBitmap(payload, 32, 16, 8), nullptr, {0, 0, 32, 16}, {0, 0, 32, 16}, 0, 0),
                  0)
            << name;
        EXPECT_EQ(writer.stream()->written, 0) << name;
    }
}

// Neighbours in a row differ by at most 2 in a byte, as the sine rises by at most 50 / 30 a pixel.
// The jump in green from 199 to 0 lies between rows, not within one.
Bytes photographRows(int width, int height) {
    Bytes bits;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits.insert(bits.end(), {static_cast<uint8_t>(100 + 50 * std::sin(x / 30.0)),
                                     static_cast<uint8_t>(y % 200), static_cast<uint8_t>((x + y) / 8)});
    return bits;
}

// A flat grey image of 300 x 48 pixels whose rows hold the given numbers of
// sharp steps of their red byte alone, so each step counts once.
Bytes sharpSteps(std::initializer_list<std::pair<int, int>> rowsAndCounts) {
    constexpr int kWidth = 300;
    Bytes bits(size_t(kWidth) * 48 * 3, 128);
    // A count of n needs n + 1 pixels, alternating 0x00 and 0xFF. Every other pixel keeps the grey
    // 128.
    for (const auto& [row, count] : rowsAndCounts)
        for (int x = 0; x <= count && x < kWidth; ++x)
            bits[(size_t(row) * kWidth + x) * 3 + 2] = x % 2 ? 0xFF : 0x00;
    return bits;
}

TEST(LynxelImages, ContinuousToneIsALargeSmoothColourImage) {
    struct Case {
        const char* name;
        Bytes bits;
        SHORT width;
        SHORT height;
        BYTE depth;
        int expected;
    };
    // The step limit is shared by the sampled rows: 115 steps in row 0 and 115 in row 45 make 230,
    // which is too many. The size limits are strict: 41 + 59 = 100 fails and 41 + 60 = 101 passes.
    const Case cases[] = {
        {"smooth 400 x 300", photographRows(400, 300), 400, 300, 24, 1},
        // 48 rows: every third row is sampled, from row 0.
        {"229 sharp steps", sharpSteps({{0, 229}}), 300, 48, 24, 1},
        {"230 sharp steps", sharpSteps({{0, 230}}), 300, 48, 24, 0},
        {"230 sharp steps over two sampled rows", sharpSteps({{0, 115}, {45, 115}}), 300, 48, 24, 0},
        {"230 sharp steps in a row not sampled", sharpSteps({{1, 230}}), 300, 48, 24, 1},
        {"not wider than 40", photographRows(40, 300), 40, 300, 24, 0},
        {"not taller than 40", photographRows(300, 40), 300, 40, 24, 0},
        {"41 x 59: not above 100 together", photographRows(41, 59), 41, 59, 24, 0},
        {"41 x 60", photographRows(41, 60), 41, 60, 24, 1},
        {"8 bits", greyRampRows(400, 300), 400, 300, 8, 0},
    };
    GLynxel writer;
    for (const Case& c : cases)
        EXPECT_EQ(writer.isContinuousTone(bitmapOf(c.bits, c.width, c.height, c.depth)), c.expected) << c.name;
}

}  // namespace
