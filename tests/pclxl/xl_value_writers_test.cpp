/*
 * Pins the exact bytes that the tagged and raw writers put into a stream. Tables of small lambdas
 * go through expectBytes, which runs each on its own stream and compares hex text. Tagged forms
 * begin with a type byte and keep the low byte first, raw forms write the value alone, and the BE
 * forms put the high byte of each element first. Other cases use small buffers to see where arrays
 * may be split, and values too large for their field to see the stream refuse them.
 */
#include "pclxl/xl_value_writers.h"

#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_stream.h"
#include "tests/pclxl/xl_test_support.h"

namespace {

// One row of a byte table: name appears in the failure message, write makes the calls, and
// expected is the hex text with blanks between pairs.
struct BytesCase {
    const char* name;
    std::function<void(XLStream*)> write;
    const char* expected;
};

// hexWritten also expects the stream to end without an error, so a row whose value is refused
// fails even if its bytes match.
void expectBytes(const std::vector<BytesCase>& cases) {
    for (const BytesCase& c : cases)
        EXPECT_EQ(hexWritten(c.write), c.expected) << c.name;
}

// The tags follow a pattern: C0 to C5 for single values of the six types, plus 0x10 for a pair and
// plus 0x20 for a box. Signed values are two's complement: -100000 is 0xFFFE7960 and goes out as
// 60 79 FE FF.
TEST(XLValueWriters, TaggedScalarsPairsAndBoxesGoLowByteFirst) {
    expectBytes({
        {"ubyte", [](XLStream* s) { xlUByte(s, 0xAB); }, "C0 AB"},
        {"uint16", [](XLStream* s) { xlUInt16(s, 0x1234); }, "C1 34 12"},
        {"uint32", [](XLStream* s) { xlUInt32(s, 0x12345678); }, "C2 78 56 34 12"},
        {"sint16", [](XLStream* s) { xlSInt16(s, -2); }, "C3 FE FF"},
        {"sint32", [](XLStream* s) { xlSInt32(s, -100000); }, "C4 60 79 FE FF"},
        {"real32", [](XLStream* s) { xlReal32(s, 1.0f); }, "C5 00 00 80 3F"},
        {"ubyte_xy", [](XLStream* s) { xlUByteXY(s, 1, 2); }, "D0 01 02"},
        {"uint16_xy", [](XLStream* s) { xlUInt16XY(s, 600, 1); }, "D1 58 02 01 00"},
        {"uint32_xy", [](XLStream* s) { xlUInt32XY(s, 1, 0x01000000); },
         "D2 01 00 00 00 00 00 00 01"},
        {"sint16_xy", [](XLStream* s) { xlSInt16XY(s, -1, 32767); }, "D3 FF FF FF 7F"},
        {"sint32_xy", [](XLStream* s) { xlSInt32XY(s, -2, 2); }, "D4 FE FF FF FF 02 00 00 00"},
        {"real32_xy", [](XLStream* s) { xlReal32XY(s, -2.0f, 0.5f); },
         "D5 00 00 00 C0 00 00 00 3F"},
        {"ubyte_box", [](XLStream* s) { xlUByteBox(s, 4, 3, 2, 1); }, "E0 04 03 02 01"},
        {"uint16_box", [](XLStream* s) { xlUInt16Box(s, 1, 2, 3, 0xFFFF); },
         "E1 01 00 02 00 03 00 FF FF"},
        {"uint32_box", [](XLStream* s) { xlUInt32Box(s, 1, 2, 3, 4); },
         "E2 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"},
        {"sint16_box", [](XLStream* s) { xlSInt16Box(s, -1, 0, 100, 50); },
         "E3 FF FF 00 00 64 00 32 00"},
        {"sint32_box", [](XLStream* s) { xlSInt32Box(s, 0, -1, 0, 1); },
         "E4 00 00 00 00 FF FF FF FF 00 00 00 00 01 00 00 00"},
        {"real32_box", [](XLStream* s) { xlReal32Box(s, 1.0f, 2.0f, 0.0f, -1.0f); },
         "E5 00 00 80 3F 00 00 00 40 00 00 00 00 00 00 80 BF"},
    });
}

// The count is in elements, not bytes: two uint16 values give C1 02 00 and then four data bytes.
// The array tag is the scalar tag plus 8, and an empty array still writes its tag and count.
TEST(XLValueWriters, ArraysCarryTheirElementCountAsATaggedUInt16) {
    // Static storage lets the lambdas below name these arrays without capturing them.
    static const uint8_t abc[] = {'a', 'b', 'c'};
    // Wide input is narrowed to one byte per element, so it takes the ubyte tag C8; 255 is the
    // largest value that fits.
    static const int16_t wide[] = {0, 255, 7};
    static const uint16_t u16[] = {1, 0x8000};
    static const int16_t s16[] = {-1, 2};
    static const uint32_t u32[] = {0x01020304};
    static const int32_t s32[] = {-2};
    // Negative zero must keep its sign bit, which arrives as the final 80.
    static const float r32[] = {1.0f, -0.0f};
    expectBytes({
        {"abc", [](XLStream* s) { xlUByteArray(s, abc, 3); }, "C8 C1 03 00 61 62 63"},
        {"empty", [](XLStream* s) { xlUByteArray(s, abc, 0); }, "C8 C1 00 00"},
        {"from wide", [](XLStream* s) { xlUByteArrayFromWide(s, wide, 3); },
         "C8 C1 03 00 00 FF 07"},
        {"uint16", [](XLStream* s) { xlUInt16Array(s, u16, 2); }, "C9 C1 02 00 01 00 00 80"},
        {"sint16", [](XLStream* s) { xlSInt16Array(s, s16, 2); }, "CB C1 02 00 FF FF 02 00"},
        {"uint32", [](XLStream* s) { xlUInt32Array(s, u32, 1); }, "CA C1 01 00 04 03 02 01"},
        {"sint32", [](XLStream* s) { xlSInt32Array(s, s32, 1); }, "CC C1 01 00 FE FF FF FF"},
        {"real32", [](XLStream* s) { xlReal32Array(s, r32, 2); },
         "CD C1 02 00 00 00 80 3F 00 00 00 80"},
    });
}

// Lengths up to 255 take FB and one byte; 256 is the first to need FA and four bytes.
// xlDataLength32 uses the long form even for 5, where one byte would do.
TEST(XLValueWriters, DataLengthsUseTheShortFormBelow256) {
    expectBytes({
        {"0", [](XLStream* s) { xlDataLength(s, 0); }, "FB 00"},
        {"255", [](XLStream* s) { xlDataLength(s, 255); }, "FB FF"},
        {"256", [](XLStream* s) { xlDataLength(s, 256); }, "FA 00 01 00 00"},
        {"max", [](XLStream* s) { xlDataLength(s, 0xFFFFFFFF); }, "FA FF FF FF FF"},
        {"32-bit form", [](XLStream* s) { xlDataLength32(s, 5); }, "FA 05 00 00 00"},
    });
}

// Embedded data takes the FA form even for 3 bytes, and the length is in bytes: two uint16 values
// announce 4. In the BE forms only the data changes order; the length stays low byte first.
TEST(XLValueWriters, EmbeddedBlocksAnnounceTheirByteLength) {
    static const uint8_t bytes[] = {9, 8, 7};
    static const uint16_t u16[] = {0x0102, 0x0304};
    static const uint32_t u32[] = {0x01020304};
    static const float r32[] = {1.0f};
    expectBytes({
        {"bytes", [](XLStream* s) { xlEmbeddedBytes(s, bytes, 3); }, "FA 03 00 00 00 09 08 07"},
        {"uint16", [](XLStream* s) { xlEmbeddedUInt16(s, u16, 2); },
         "FA 04 00 00 00 02 01 04 03"},
        {"uint32", [](XLStream* s) { xlEmbeddedUInt32(s, u32, 1); },
         "FA 04 00 00 00 04 03 02 01"},
        {"real32", [](XLStream* s) { xlEmbeddedReal32(s, r32, 1); },
         "FA 04 00 00 00 00 00 80 3F"},
        {"uint16 BE", [](XLStream* s) { xlEmbeddedUInt16BE(s, u16, 2); },
         "FA 04 00 00 00 01 02 03 04"},
        {"uint32 BE", [](XLStream* s) { xlEmbeddedUInt32BE(s, u32, 1); },
         "FA 04 00 00 00 01 02 03 04"},
        {"real32 BE", [](XLStream* s) { xlEmbeddedReal32BE(s, r32, 1); },
         "FA 04 00 00 00 3F 80 00 00"},
    });
}

// No tag, count or length is written, so these bytes do not tell a reader their type or number.
// xlRawLowBytes writes one byte per 16-bit element, turning 0x00AA into AA.
TEST(XLRawWriters, WriteUntaggedValuesInTheirByteOrder) {
    static const uint8_t bytes[] = {1, 2};
    static const uint16_t low[] = {0x00AA, 0x0001};
    static const uint16_t u16[] = {0x0102, 0xA0B0};
    static const uint32_t u32[] = {0x01020304};
    static const float r32[] = {-2.0f};
    expectBytes({
        {"byte", [](XLStream* s) { xlRawByte(s, 0x7F); }, "7F"},
        {"uint16", [](XLStream* s) { xlRawUInt16(s, 0x0102); }, "02 01"},
        {"uint32", [](XLStream* s) { xlRawUInt32(s, 0x01020304); }, "04 03 02 01"},
        {"real32", [](XLStream* s) { xlRawReal32(s, 1.0f); }, "00 00 80 3F"},
        {"uint16 BE", [](XLStream* s) { xlRawUInt16BE(s, 0x0102); }, "01 02"},
        {"uint32 BE", [](XLStream* s) { xlRawUInt32BE(s, 0x01020304); }, "01 02 03 04"},
        {"real32 BE", [](XLStream* s) { xlRawReal32BE(s, 1.0f); }, "3F 80 00 00"},
        {"bytes", [](XLStream* s) { xlRawBytes(s, bytes, 2); }, "01 02"},
        {"low bytes", [](XLStream* s) { xlRawLowBytes(s, low, 2); }, "AA 01"},
        {"uint16 array", [](XLStream* s) { xlRawUInt16Array(s, u16, 2); }, "02 01 B0 A0"},
        {"uint32 array", [](XLStream* s) { xlRawUInt32Array(s, u32, 1); }, "04 03 02 01"},
        {"real32 array", [](XLStream* s) { xlRawReal32Array(s, r32, 1); }, "00 00 00 C0"},
        {"uint16 array BE", [](XLStream* s) { xlRawUInt16ArrayBE(s, u16, 2); }, "01 02 A0 B0"},
        {"uint32 array BE", [](XLStream* s) { xlRawUInt32ArrayBE(s, u32, 1); }, "01 02 03 04"},
        {"real32 array BE", [](XLStream* s) { xlRawReal32ArrayBE(s, r32, 1); }, "C0 00 00 00"},
    });
}

TEST(XLRawWriters, ChunkedArraysSplitOnlyBetweenWholeElements) {
    std::vector<uint32_t> values(50);
    // All four bytes of element i equal i, so byte n of the output must be n / 4 whatever the byte
    // order.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 0x01010101u * static_cast<uint32_t>(i);
    // A 10-byte buffer holds two 4-byte elements and leaves 2 bytes unused, so flushes come in
    // multiples of 4.
    CapturedStream captured(10);
    xlRawUInt32Array(captured.stream(), values.data(), values.size());
    const std::vector<uint8_t> bytes = captured.flushed();
    ASSERT_EQ(bytes.size(), 200u);
    for (const int32_t size : captured.sink.flushSizes)
        EXPECT_EQ(size % 4, 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], i / 4);
}

TEST(XLRawWriters, AWholeArrayFlushesFirstWhenItFitsOnlyAnEmptyBuffer) {
    const float values[4] = {1, 2, 3, 4};
    CapturedStream captured(18);
    XLStream* s = captured.stream();
    const uint8_t prefix[3] = {0xEE, 0xEE, 0xEE};
    xlRawBytes(s, prefix, 3);
    xlRawReal32ArrayBE(s, values, 4);  // 16 bytes, 15 free: a chunked copy would split it
    // Only the prefix has gone out: the writer emptied the buffer first and then placed all 16
    // bytes in it, leaving 18 - 16 = 2. Filling up with whole elements would have sent 15 bytes,
    // the prefix and three floats.
    EXPECT_EQ(captured.sink.flushSizes, (std::vector<int32_t>{3}));
    EXPECT_EQ(s->room, 2);
}

// An array too big even for an empty buffer has to be split, and the result must match the one
// from a buffer that holds all 80 bytes.
TEST(XLRawWriters, AWholeArrayLargerThanTheBufferStillGoesThroughIntact) {
    std::vector<uint16_t> values(40);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<uint16_t>(0x0100 * i + i);
    const std::vector<uint8_t> big = bytesWritten(
        [&](XLStream* s) { xlRawUInt16ArrayBE(s, values.data(), values.size()); }, 8192);
    // Seven is odd, so 2-byte elements cannot fill this buffer exactly: three fit and one byte is
    // left over.
    const std::vector<uint8_t> small = bytesWritten(
        [&](XLStream* s) { xlRawUInt16ArrayBE(s, values.data(), values.size()); }, 7);
    EXPECT_EQ(small, big);
    ASSERT_EQ(big.size(), 80u);
    // Element 1 is 0x0101 and takes bytes 2 and 3.
    EXPECT_EQ(big[2], 1);
    EXPECT_EQ(big[3], 1);
}

// Each refused value kills the stream before any byte of it is written.
TEST(XLValueWriters, RefusesWhatItsFieldCannotCarry) {
    // Array counts go into a uint16, so 65536 is the first that does not fit.
    static const std::vector<uint8_t> tooMany(70000, 1);
    static const std::vector<uint16_t> tooManyWords(70000, 1);
    // The first element is acceptable and the second is not. Since no byte may come out, the whole
    // array has to be checked before its tag and count are written.
    static const int16_t notByte[] = {1, 256};
    static const int16_t negative[] = {-1};
    static const uint16_t wideLow[] = {3, 0x100};
    // The embedded length is in bytes: 2^30 + 1 elements of 4 bytes make 2^32 + 4, which would
    // wrap to 4 in 32 bits. That case passes a null data pointer, so the refusal has to come
    // before an element is read. The shift by 32 needs a 64-bit size_t.
    const std::vector<std::pair<const char*, std::function<void(XLStream*)>>> cases = {
        {"ubyte array count", [](XLStream* s) { xlUByteArray(s, tooMany.data(), 65536); }},
        {"uint16 array count",
         [](XLStream* s) { xlUInt16Array(s, tooManyWords.data(), tooManyWords.size()); }},
        {"wide value above 255", [](XLStream* s) { xlUByteArrayFromWide(s, notByte, 2); }},
        {"negative wide value", [](XLStream* s) { xlUByteArrayFromWide(s, negative, 1); }},
        {"raw low byte above 255", [](XLStream* s) { xlRawLowBytes(s, wideLow, 2); }},
        {"data length", [](XLStream* s) { xlDataLength(s, size_t{1} << 32); }},
        {"embedded length",
         [](XLStream* s) { xlEmbeddedUInt32(s, nullptr, (size_t{1} << 30) + 1); }},
    };
    for (const auto& [name, write] : cases) {
        SCOPED_TRACE(name);
        // Each case gets its own stream, since an error left by one would hide the outcome of the
        // next.
        CapturedStream captured;
        write(captured.stream());
        EXPECT_EQ(captured.stream()->error, kXLErrorValueTooLarge);
        EXPECT_TRUE(captured.flushed().empty());
    }
}

// 65535 fills the 16-bit count as FF FF. The four bytes before the data are the array tag, the
// count's own tag and the count; the 1000-byte buffer makes the data span many flushes.
TEST(XLValueWriters, TheLargestArrayCountIsAccepted) {
    const std::vector<uint8_t> values(65535, 0x5A);
    const std::vector<uint8_t> bytes =
        bytesWritten([&](XLStream* s) { xlUByteArray(s, values.data(), values.size()); }, 1000);
    ASSERT_EQ(bytes.size(), 4u + 65535u);
    EXPECT_EQ(hex({bytes.begin(), bytes.begin() + 5}), "C8 C1 FF FF 5A");
}

}  // namespace
