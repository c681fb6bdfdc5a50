/*
 * Checks the stream that collects protocol bytes in a buffer of a given size and hands them to a
 * flush sink. The cases typically build a CapturedStream, call writers on its stream, and compare
 * the bytes, flush sizes and error fields that result. Calling flushed() is itself a flush, so
 * checks on flush sizes or room that concern the writers alone have to run before it. An error
 * leaves the stream dead: later values add no bytes, while bytes accepted before a refusal can
 * still be flushed. For that reason the loops over codes make a new stream each time round.
 */
#include "pclxl/xl_stream.h"

#include <cstring>
#include <numeric>
#include <set>

#include <gtest/gtest.h>

#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_value_writers.h"
#include "tests/pclxl/xl_test_support.h"

namespace {

// A negative size is answered with the same code as zero, and a missing sink has a code of its
// own. A refusal gives a null stream and the reason through the last argument.
TEST(XLStreamCreate, RefusesWhatCannotMakeAStream) {
    CaptureSink sink;
    struct Case {
        int32_t size;
        XLFlushSink* sink;
        int16_t why;
    };
    for (const Case& c : {Case{0, &sink, kXLErrorZeroBufferSize},
                          Case{-5, &sink, kXLErrorZeroBufferSize},
                          Case{64, nullptr, kXLErrorNoFlushSink}}) {
        SCOPED_TRACE(c.size);
        // Starts at 1 so that a call which never stores a reason shows up in the comparison below.
        int16_t why = 1;
        EXPECT_EQ(xlCreateStream(c.size, c.sink, 0, &why), nullptr);
        EXPECT_EQ(why, c.why);
    }
}

TEST(XLStreamCreate, StartsEmptyAndSound) {
    CaptureSink sink;
    int16_t why = 1;
    XLStream* stream = xlCreateStream(100, &sink, 42, &why);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(why, kXLErrorNone);
    EXPECT_EQ(stream->size, 100);
    EXPECT_EQ(stream->room, 100);
    EXPECT_EQ(stream->cursor, stream->buffer);
    EXPECT_EQ(stream->written, 0);
    EXPECT_EQ(stream->error, kXLErrorNone);
    EXPECT_EQ(xlDeleteStream(stream), 0);
    // Deleting a stream that was never written to must not call the sink, not even with zero
    // bytes; an explicit flush of an empty buffer does call it.
    EXPECT_TRUE(sink.flushSizes.empty());
}

TEST(XLStreamErrorText, AnswersTheTextOfEachCode) {
    const char* const undefined = "XL Library: Number of Error Reported is Undefined";
    struct Case {
        int16_t code;
        const char* text;
    };
    // The gaps -3, -8 and -9 and the values outside the range share one fallback text. -32768 is
    // the lowest int16_t, and its negation does not fit in 16 bits, so it probes a lookup that
    // works with the negated code.
    for (const Case& c : {
             Case{0, "XL Library: No Errors Detected"},
             Case{-1, "XL Library: Initialization Failed"},
             Case{-2, "XL Library: Operator Number Undefined"},
             Case{-3, undefined},
             Case{-4, "XL Library: Out of Memory"},
             Case{-5, "XL Library: A Stream Buffer Size of Zero Was Requested"},
             Case{-6, "XL Library: Stream Output Buffer Overflowed"},
             Case{-7, "XL Library: Attempt to Flush Output Buffer Failed"},
             Case{-8, undefined},
             Case{-9, undefined},
             Case{1, undefined},
             Case{-32768, undefined},
         }) {
        EXPECT_STREQ(xlErrorText(c.code), c.text) << c.code;
    }
}

TEST(XLStreamFlush, HandsTheBufferedBytesAndSinkDataToTheSinkAndEmptiesTheBuffer) {
    CapturedStream captured(16, 77);
    XLStream* s = captured.stream();
    xlUInt16(s, 0x1234);
    xlFlushStream(s);
    xlFlushStream(s);  // an empty flush still reaches the sink
    EXPECT_EQ(captured.sink.flushSizes, (std::vector<int32_t>{3, 0}));
    EXPECT_EQ(captured.sink.sinkDataSeen, (std::vector<int32_t>{77, 77}));
    EXPECT_EQ(hex(captured.sink.bytes), "C1 34 12");
    // A flush gives the whole buffer back: room is the full size again and the cursor stands at
    // the start, which is also how a new stream begins.
    EXPECT_EQ(s->room, 16);
    EXPECT_EQ(s->cursor, s->buffer);
}

// A tag and its value are separate pieces. Five raw bytes leave 3 of 8 free; C2 takes one, and the
// 4-byte value does not fit in the last 2, so 6 bytes go out and the value starts the next buffer.
// A flush may therefore fall between tag and value, but not inside the value.
TEST(XLStreamRoom, AValueThatDoesNotFitGoesWholeIntoTheNextBuffer) {
    CapturedStream captured(8);
    XLStream* s = captured.stream();
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    xlRawBytes(s, five, 5);
    xlUInt32(s, 0xAABBCCDD);  // 3 bytes of room: the tag fits, the value does not
    EXPECT_EQ(captured.sink.flushSizes, (std::vector<int32_t>{6}));
    // flushed() sends the remaining 4 bytes, which is why the sizes checked after it have a second
    // entry.
    EXPECT_EQ(hex(captured.flushed()), "01 02 03 04 05 C2 DD CC BB AA");
    EXPECT_EQ(captured.sink.flushSizes, (std::vector<int32_t>{6, 4}));
}

TEST(XLStreamRoom, AnyBufferSizeDeliversTheSameBytes) {
    auto writeMix = [](XLStream* s) {
        // 300 bytes are more than the largest buffer in the loop below, so this block has to span
        // several flushes.
        std::vector<uint8_t> bytes(300);
        std::iota(bytes.begin(), bytes.end(), uint8_t{0});
        const float reals[3] = {1.5f, -2.25f, 1e10f};
        const uint16_t words[5] = {1, 0x100, 0xFFFF, 7, 8};
        const uint32_t longs[2] = {0x01020304, 0xA0B0C0D0};
        xlWriteStreamHeader(s, 2, 1, " comment", 8);
        xlUInt32(s, 0x01020304);
        xlReal32Box(s, 1, 2, 3, 4);
        xlSInt32XY(s, -1, 65536);
        xlReal32Array(s, reals, 3);
        xlUInt16Array(s, words, 5);
        xlEmbeddedBytes(s, bytes.data(), bytes.size());
        xlEmbeddedUInt32BE(s, longs, 2);
        xlWriteAttribute(s, 0x42);
        xlWriteOperator(s, 0x91);
    };
    const std::vector<uint8_t> reference = bytesWritten(writeMix, 8192);
    // Four is the smallest size that works here, since 32-bit values and reals go in as whole
    // 4-byte pieces; a 3-byte buffer ends in the overflow error.
    for (int32_t size = 4; size <= 70; ++size) {
        SCOPED_TRACE(size);
        CapturedStream captured(size);
        writeMix(captured.stream());
        EXPECT_EQ(captured.stream()->error, kXLErrorNone);
        EXPECT_EQ(captured.flushed(), reference);
        for (const int32_t flushSize : captured.sink.flushSizes)
            EXPECT_LE(flushSize, size);
    }
}

TEST(XLStreamRoom, RawBytesLongerThanTheBufferGoInFullBuffers) {
    std::vector<uint8_t> data(20000);
    // i * 7 alone repeats every 256 bytes, and 8192 is a multiple of 256, so full buffers would
    // look alike. Adding i / 256 shifts the pattern by one per block, which exposes a buffer sent
    // twice or out of order.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + i / 256);
    for (const int32_t size : {8192, 100}) {
        SCOPED_TRACE(size);
        CapturedStream captured(size);
        xlRawBytes(captured.stream(), data.data(), data.size());
        // These checks run before flushed(), which may send a shorter rest: with 8192 bytes, two
        // full buffers go out and 3616 bytes stay behind.
        EXPECT_GE(captured.sink.flushSizes.size(), 2u);
        for (const int32_t flushSize : captured.sink.flushSizes)
            EXPECT_EQ(flushSize, size);
        EXPECT_EQ(captured.flushed(), data);
        EXPECT_EQ(captured.stream()->written, 20000);
    }
}

// The tag C2 fits in 3 bytes, but the 4-byte value cannot, even after a flush. The stream takes
// the overflow error, ignores the later ubyte and still delivers the tag it had accepted.
TEST(XLStreamRoom, APieceLargerThanTheWholeBufferKillsTheStreamInsteadOfOverrunningIt) {
    CapturedStream captured(3);
    XLStream* s = captured.stream();
    xlUInt32(s, 0x11223344);
    EXPECT_EQ(s->error, kXLErrorBufferOverflow);
    xlUByte(s, 1);
    EXPECT_EQ(hex(captured.flushed()), "C2");
}

TEST(XLStreamDelete, AnswersEveryByteEverPutIntoTheBuffer) {
    CaptureSink sink;
    XLStream* stream = xlCreateStream(10, &sink, 0);
    const std::vector<uint8_t> data(25, 0xEE);
    xlRawBytes(stream, data.data(), data.size());
    xlUInt16(stream, 3);
    xlFlushStream(stream);
    // 25 raw bytes plus a tag and two value bytes make 28; the total runs on over the flushes that
    // the 10-byte buffer forces.
    EXPECT_EQ(xlDeleteStream(stream), 28);
}

// The comment is joined straight onto the word Comment, so a separating blank must come from the
// caller: " Driver 1.0" brings one and "x" does not.
TEST(XLStreamHeader, WritesBindingClassRevisionAndCommentOnOneLine) {
    struct Case {
        uint16_t protocolClass;
        uint16_t revision;
        const char* comment;
        std::string expected;
    };
    for (const Case& c : {
             Case{2, 0, "", ") ZQ-PCL XL;2;0;Comment\n"},
             Case{3, 0, "", ") ZQ-PCL XL;3;0;Comment\n"},
             Case{3, 1, " Driver 1.0", ") ZQ-PCL XL;3;1;Comment Driver 1.0\n"},
             Case{65535, 12, "x", ") ZQ-PCL XL;65535;12;Commentx\n"},
         }) {
        const std::vector<uint8_t> bytes = bytesWritten([&](XLStream* s) {
            xlWriteStreamHeader(s, c.protocolClass, c.revision, c.comment, strlen(c.comment));
        });
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected);
    }
}

// The class 3 goes out as the character 33, not as the binary value 03, and the closing newline is
// a single 0A.
TEST(XLStreamHeader, ClassThreeHasItsDigitsAfterTheSemicolons) {
    EXPECT_EQ(hexWritten([](XLStream* s) { xlWriteStreamHeader(s, 3, 0, "", 0); }),
              "29 20 5A 51 2D 50 43 4C 20 58 4C 3B 33 3B 30 3B 43 6F 6D 6D 65 6E 74 0A");
}

// The codes the protocol defines, transcribed apart from the library's own
// table.
std::set<uint32_t> definedCodes(std::initializer_list<std::pair<uint32_t, uint32_t>> ranges) {
    // Both ends of a range count, so {0x58, 0x58} stands for one code.
    std::set<uint32_t> codes;
    for (const auto& [first, last] : ranges)
        for (uint32_t code = first; code <= last; ++code)
            codes.insert(code);
    return codes;
}

TEST(XLStreamOperator, WritesExactlyTheDefinedCodes) {
    const std::set<uint32_t> defined =
        definedCodes({{0x41, 0x44}, {0x46, 0x4C}, {0x4F, 0x56}, {0x58, 0x58}, {0x5B, 0x82},
                      {0x84, 0x86}, {0x91, 0x99}, {0x9B, 0x9B}, {0x9D, 0xA3}, {0xA8, 0xAA},
                      {0xB0, 0xB6}, {0xB8, 0xB9}, {0xBF, 0xBF}});
    // Going past 0xFF matters because a code is one byte in the stream: 0x141 cut to a byte would
    // be the defined 0x41, so the check has to look at the full number.
    for (uint32_t code = 0; code < 0x300; ++code) {
        SCOPED_TRACE(code);
        CapturedStream captured(16);
        xlWriteOperator(captured.stream(), code);
        if (defined.count(code)) {
            EXPECT_EQ(captured.stream()->error, kXLErrorNone);
            EXPECT_EQ(captured.flushed(), std::vector<uint8_t>{static_cast<uint8_t>(code)});
        } else {
            EXPECT_EQ(captured.stream()->error, kXLErrorOperatorUndefined);
            EXPECT_TRUE(captured.flushed().empty());
        }
    }
}

// A defined number goes out behind the tag F8. A refused one leaves nothing at all, not even the
// tag, so the number has to be checked before the first byte is written.
TEST(XLStreamAttribute, WritesExactlyTheDefinedNumbers) {
    const std::set<uint32_t> defined =
        definedCodes({{0x01, 0x2D}, {0x2F, 0x36}, {0x41, 0x54}, {0x61, 0x69}, {0x6B, 0x73},
                      {0x78, 0x78}, {0x81, 0x82}, {0x86, 0x86}, {0x88, 0x8C}, {0x8F, 0x8F},
                      {0x91, 0xAD}, {0xAF, 0xB1}});
    for (uint32_t number = 0; number < 0x300; ++number) {
        SCOPED_TRACE(number);
        CapturedStream captured(16);
        xlWriteAttribute(captured.stream(), number);
        if (defined.count(number)) {
            EXPECT_EQ(captured.stream()->error, kXLErrorNone);
            EXPECT_EQ(captured.flushed(),
                      (std::vector<uint8_t>{0xF8, static_cast<uint8_t>(number)}));
        } else {
            EXPECT_EQ(captured.stream()->error, kXLErrorAttributeUndefined);
            EXPECT_TRUE(captured.flushed().empty());
        }
    }
}

TEST(XLStreamDead, NothingIsWrittenAfterARefusedCode) {
    // Both codes lie in gaps of the defined operators, right beside 0x56 and 0x46.
    for (const uint32_t refused : {0x57u, 0x45u}) {
        SCOPED_TRACE(refused);
        CapturedStream captured;
        XLStream* s = captured.stream();
        xlUByte(s, 9);
        xlWriteOperator(s, refused);
        xlUByte(s, 1);
        xlWriteAttribute(s, 0x42);
        xlWriteOperator(s, 0x41);
        const uint8_t data[2] = {1, 2};
        xlRawBytes(s, data, 2);
        xlEmbeddedBytes(s, data, 2);
        EXPECT_EQ(s->error, kXLErrorOperatorUndefined);
        // The valid writes that follow the refusal are skipped quietly; they neither change the
        // error nor raise the count.
        EXPECT_EQ(s->errorCount, 1);
        EXPECT_EQ(hex(captured.flushed()), "C0 09");  // what came before still reaches the sink
    }
}

// Codes are still checked on a dead stream, so a second refusal overwrites the error and raises
// the count. The attribute error has no text of its own and gets the fallback.
TEST(XLStreamDead, ALaterRefusedCodeReplacesTheEarlierError) {
    CapturedStream captured;
    XLStream* s = captured.stream();
    xlWriteAttribute(s, 0x2E);
    EXPECT_EQ(s->error, kXLErrorAttributeUndefined);
    EXPECT_STREQ(xlErrorText(s->error), "XL Library: Number of Error Reported is Undefined");
    xlWriteOperator(s, 0x9A);
    EXPECT_EQ(s->error, kXLErrorOperatorUndefined);
    EXPECT_EQ(s->errorCount, 2);
    EXPECT_TRUE(captured.flushed().empty());
}

TEST(XLStreamSinkFailure, AFailingSinkKillsTheStreamThroughItsError) {
    CapturedStream captured(8);
    XLStream* s = captured.stream();
    // The sink still records a call that it fails, so the first flush of 8 bytes shows up in
    // flushSizes.
    captured.sink.fail = true;
    const std::vector<uint8_t> data(20, 0x55);
    xlRawBytes(s, data.data(), data.size());
    EXPECT_EQ(s->error, kXLErrorFlushFailed);
    EXPECT_EQ(captured.sink.flushSizes, (std::vector<int32_t>{8}));  // no write after the failure
    // The buffer is emptied even though the flush failed, and written keeps the 8 bytes that had
    // entered it. The other 12 bytes and the later uint16 are dropped.
    EXPECT_EQ(s->room, 8);
    xlUInt16(s, 1);
    EXPECT_EQ(s->written, 8);
}

TEST(XLStreamSinkFailure, AnOwnerFlushThatFailsIsReported) {
    CapturedStream captured(64);
    XLStream* s = captured.stream();
    xlUByte(s, 1);
    captured.sink.fail = true;
    // One byte in a buffer of 64 gives no writer a reason to flush, so the failure comes from this
    // call; it counts as one error.
    xlFlushStream(s);
    EXPECT_EQ(s->error, kXLErrorFlushFailed);
    EXPECT_EQ(s->errorCount, 1);
    EXPECT_STREQ(xlErrorText(s->error), "XL Library: Attempt to Flush Output Buffer Failed");
}

}  // namespace
