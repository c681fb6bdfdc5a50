/*
 * Expands command templates and compares the bytes with expected ones, mostly through a helper
 * that takes an engine, a template and its parameters. One table of templates serves twice: each
 * entry is expanded whole, then again cut off at every length. Further tests hold the direct
 * number encoders to the bytes of the template's G format, so the two paths cannot drift apart.
 * The rest drive the engine step by step, setting parameters, template and output buffer before
 * expanding, to show what lasts between expansions, what a reset clears and how the buffer and
 * memory targets differ.
 */
#include "pcl5e/pcl_template_engine.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pcl5e/pcl_buffer.h"
#include "pcl5e/pcl_number_format.h"
#include "tests/pcl5e/pcl5e_test_support.h"

namespace {

using namespace std::string_literals;

// Parameters are listed in letter order, the first being A and the eighth H. The expected bytes
// are a std::string because some contain zeros; such literals need the s suffix, since a
// conversion from a plain literal would stop at the first zero.
struct Case {
    const char* text;
    PclParameters parameters;
    std::string bytes;
};

// Expressions are postfix: operands are pushed and an operator takes the top two. With A = 5100
// and C = 600, "A720*C+1-C/" gives 3672000, then 3672599, then about 6120.998, and format A
// truncates it to 6120, so the template divides rounding up. Format G doubles the magnitude, adds
// 1 for a negative value and writes base-64 digits, lowest first, the last with a different
// offset: 100 becomes 200 = 3 * 64 + 8, sent as 8 + 63 = 0x47 and 3 + 191 = 0xc2. Its digit is a
// count of fraction bits: 1 with G2 becomes 4, then 8, sent as 0xc7.
const Case kCases[] = {
    // Escaped bytes and plain characters.
    {"#1BE#1B&u%fA%A0D#1B*t%fA%A0R", {600}, "\x1b" "E" "\x1b" "&u600D" "\x1b" "*t600R"},
    {"#1b#0c#G1#1Z", {}, "\x1b\x0c\x01\x10"},
    {"#1B%%0A", {}, "\x1b%0A"},
    {"a%0b", {}, "a\0b"s},
    {"#0C", {}, "\x0c"},
    // Single-precision arithmetic, fraction digits truncated.
    {"PW%fA24/1 1000/+%F3", {24}, "PW1.001"},
    {"PW%fA24/1 1000/+%F3", {12}, "PW0.500"},
    {"SC0,%f1016A/1 10000/+%F6,0,-%f1016B/1 10000/+%F6,2", {600, 600}, "SC0,1.6934,0,-1.6934,2"},
    {"PU%fA%A0,%fB%A0RR%fC%A0,%f190D/%F1", {10, 20, 30, 100}, "PU10,20RR30,1.8"},
    // 0.7 x 10 rounds to exactly 7 before the subtraction; a fused
    // multiply-add would keep the product's tail and print -0.0000.
    {"%f0.7 10*7-%F4", {}, "0.0000"},
    {"%fA%A0", {16777217}, "16777216"},
    {"%fA%A0", {-2147483647 - 1}, "-2147483648"},
    // Format A.
    {"%fA%A3", {7}, "007"},
    {"%fA%A3", {12345}, "12345"},
    {"%fA%A3", {-5}, "0-5"},
    {"%fA%A7", {-5}, "00000-5"},
    {"%fA%A0", {-42}, "-42"},
    {"[%fA%A8]", {7}, "[]"},
    {"[%fA%Ax]", {7}, "[]"},
    // Format F.
    {"%fA%F7", {3}, "3.0000"},
    {"%f325 100/%F4", {}, "3.2500"},
    {"%f325 100/%F2", {}, "3.25"},
    {"%f325 100/%F0", {}, "3."},
    {"%f0 5-10/%F2", {}, "-0.50"},
    {"%f0 325-100/%F2", {}, "-3.25"},
    {"[%fA%Fx]", {3}, "[]"},
    // Format G, 8-bit form.
    {"%fA%G0", {0}, "\xbf"},
    {"%fA%G0", {1}, "\xc1"},
    {"%fA%G0", {-1}, "\xc2"},
    {"%fA%G0", {100}, "\x47\xc2"},
    {"%fA%G0", {-2147483647 - 1}, "\x40\x3f\x3f\x3f\x3f\xc3"},
    {"%fA%G2", {1}, "\xc7"},
    {"%fA 2/%G1", {3}, "\xc5"},
    {"%f0A-4/%G1", {3}, "\xc2"},
    {"PE=<%fA%G0%fB%G0;", {100, -1}, "PE=<\x47\xc2\xc2;"},
    {"[%fA%Gx]", {3}, "[]"},
    // Format I, big-endian, and every other letter, little-endian.
    {"%fA%I2", {0x1234}, "\x12\x34"},
    {"%fA%I1", {0x1234}, "\x34"},
    {"%fA%I0", {0x1234}, "\0\0\x12\x34"s},
    {"%fA%I4", {-2}, "\xff\xff\xff\xfe"},
    {"[%fA%I5]", {0x1234}, "[]"},
    {"%fA%H1", {0x1234}, "\x34"},
    {"%fA%H2", {0x1234}, "\x34\x12"},
    {"%fA%x0", {0x1234}, "\x34\x12\0\0"s},
    {"[%fA%H5]", {0x1234}, "[]"},
    // Format s evaluates only.
    {"x%fA%sy", {5}, "xy"},
    // Literals and operators.
    {"%fCE0.46*-%A0", {0, 0, 1000, 0, 100}, "954"},
    {"%f.5 4*%A0,%f5. 2*%A0", {}, "2,10"},
    {"%f12000 25 2/A+25/i25*/%F2", {100}, "120.00"},
    {"%fAB<%A0%fAB>%A0%fAB=%A0%fA!%A0%fB!%A0", {0, 2}, "10010"},
    {"%fAB<%A0%fAB>%A0%fAB=%A0%fA!%A0%fB!%A0", {2, 2}, "00100"},
    {"%f7 2/i%F2,%f0 7-2/i%F2", {}, "3.00,-3.00"},
    {"%fA B%A0,%f%A0", {1, 2}, "2,1"},
    // The direct form.
    {"%A%A0", {600}, "600"},
    {"%123%A0", {}, "123"},
    {"%B%I2", {0, 0x0102}, "\x01\x02"},
    {"%300%H2", {}, "\x2c\x01"},
    {"%H%A0", {0, 0, 0, 0, 0, 0, 0, -9}, "-9"},
    {"[%A%s]", {600}, "[]"},
    // Conditions.
    {"%iA%sYES%eNO%E", {1}, "YES"},
    {"%iA%sYES%eNO%E", {0}, "NO"},
    {"%iA 2/%sT%eF%E", {1}, "F"},
    {"%iA 2/%sT%eF%E", {-1}, "F"},
    {"%iA 2/%sT%eF%E", {2}, "T"},
    {"%iA%A0:%eX%E", {5}, "5:"},
    {"%iA%A0:%eX%E", {0}, "0X"},
    {"%iA%sT%e%E!", {0}, "!"},
    {"%iA%sT%e%E!", {1}, "T!"},
    {"%iA%s[%iB%sab%ecd%E]%e<%iB%sef%egh%E>%E", {1, 1}, "[ab]"},
    {"%iA%s[%iB%sab%ecd%E]%e<%iB%sef%egh%E>%E", {1, 0}, "[cd]"},
    {"%iA%s[%iB%sab%ecd%E]%e<%iB%sef%egh%E>%E", {0, 1}, "<ef>"},
    {"%iA%s[%iB%sab%ecd%E]%e<%iB%sef%egh%E>%E", {0, 0}, "<gh>"},
    {"%iA%s%%i%e-%E", {0}, "-"},
    {"%iA%s%%i%e-%E", {1}, "%i"},
    {"%iA%sa%Eb%ec%E", {0}, "c"},
    {"%iA%sa%Eb%ec%E", {1}, "ab"},
    {"x%iA%sabc", {0}, "x"},
    {"a%eb%Ec", {}, "ac"},
    {"a%Eb", {}, "ab"},
    // Text, escaped bytes and decimals only, also beyond what one pass puts
    // together.
    {"#1B%%0A", {}, "\x1b%0A"},
    {"a%0b#1b#0c%fA%A0", {-16777216}, "a\0b\x1b\x0c-16777216"s},
    {"%fA%A0,%fA%A0,%fA%A0,%fA%A0,%fA%A0,%fA%A0,%fA%A0", {-1234567},
     "-1234567,-1234567,-1234567,-1234567,-1234567,-1234567,-1234567"},
    {"0123456789012345678901234567890123456789012345678901234567890123456789#21", {},
     "0123456789012345678901234567890123456789012345678901234567890123456789!"},
    // Commands as the writer sends them.
    {"#1B&f%fA720*C+1-C/%A0i%fB720*D+1-D/%A0J", {5100, 6600, 600, 600}, "\x1b" "&f6120i7920J"},
    {"#1B&a10W%fF720*D/%I2%fG%I2%fA%I1#00%fB720*D/%I2%fC720*E/%I2#1B&l0E#1B&a0L",
     {1, 4800, 6400, 600, 600, 100, 0},
     "\x1b&a10W\x00\x78\x00\x00\x01\x00\x16\x80\x1e\x00\x1b&l0E\x1b&a0L"s},
    {"LT1,%fA25*B/%F2,1", {48, 600}, "LT1,2.00,1"},
    {"SC%fE%A0,%fA 20000/%F7,%fF%A0,-%fB 20000/%F7,2", {20320000, 20320000},
     "SC0,1016.0000,0,-1016.0000,2"},
    {"#1B*v%f1B-%A0N", {0, 1}, "\x1b*v0N"},
    {"IW%fC1-%A0,%fD1-%A0,%fE%A0,%fF%A0", {0, 0, 10, 20, 300, 400}, "IW9,19,300,400"},
};

TEST(PclTemplateEngine, ExpandsEachTemplateToItsBytes) {
    for (const Case& c : kCases) {
        // A new engine for each entry keeps parameters and modes of one case from reaching the
        // next.
        GPclTemplateEngine engine;
        const std::string bytes = expandThroughBuffer(engine, c.text, c.parameters);
        // Compared as hex so that control bytes and zeros can be read in a failure message.
        EXPECT_EQ(hex(bytes), hex(c.bytes)) << c.text << " with A = " << c.parameters[0];
    }
}

TEST(PclTemplateEngine, SevenBitFormOfGUsesBase32UntilReset) {
    struct SevenBitCase {
        LONG value;
        std::string sevenBit;
        std::string eightBit;
    };
    // In seven bits the digits are base 32 and the last is offset by 95 instead of 191. The value
    // 1000 doubles to 2000 = 1 * 1024 + 30 * 32 + 16, sent as 16 + 63 = 0x4f, 30 + 63 = 0x5d and 1
    // + 95 = 0x60. In base 64 the same 2000 is 31 * 64 + 16 and needs two bytes.
    for (const SevenBitCase& c : {SevenBitCase{0, "\x5f", "\xbf"}, SevenBitCase{-1, "\x62", "\xc2"},
                                  SevenBitCase{100, "\x47\x65", "\x47\xc2"},
                                  SevenBitCase{1000, "\x4f\x5d\x60", "\x4f\xde"}}) {
        SCOPED_TRACE(c.value);
        GPclTemplateEngine engine;
        engine.setSevenBit(TRUE);
        EXPECT_EQ(hex(expandThroughBuffer(engine, "%fA%G0", {c.value})), hex(c.sevenBit));
        // The reset must bring back the eight-bit form without a call to setSevenBit.
        engine.reset();
        EXPECT_EQ(hex(expandThroughBuffer(engine, "%fA%G0", {c.value})), hex(c.eightBit));
    }
}

// The writer encodes polyline points itself, not through a template: its
// bytes must be the template's, also where single precision rounds a large
// value or cannot hold it at all.
TEST(PclTemplateEngine, AWholeNumberEncodedDirectlyIsTheTemplatesG) {
    // The values straddle 2^24, beyond which single precision skips whole numbers: 16777217
    // becomes 16777216. 2147483520 is the largest single-precision value below 2^31, while
    // 2147483647 rounds up to 2^31 and leaves the 32-bit range. The smallest LONG is held exactly,
    // but its doubled magnitude plus the sign bit is 2^32 + 1, so the encoder needs more than 32
    // bits for it.
    for (const LONG value : {0, 1, -1, 15, 16, -16, 31, 32, 1000, -1000, 16777215, 16777216, -16777216, 16777217,
                             -16777217, 33554435, 2147483520, 2147483647, -2147483647 - 1}) {
        for (const BOOL sevenBit : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::Message() << value << (sevenBit ? " in 7 bits" : " in 8 bits"));
            GPclTemplateEngine engine;
            engine.setSevenBit(sevenBit);
            // The array must hold the longest form: the 33 bits of the smallest LONG take seven
            // digits in base 32.
            std::array<BYTE, kPclMaxEncodedBytes> bytes{};
            const size_t length = pclEncodeWhole(value, sevenBit != FALSE, bytes.data());
            EXPECT_EQ(hex(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length))),
                      hex(expandThroughBuffer(engine, "%fA%G0", {value})));
        }
    }
}

// The short 8-bit form the writer takes for offsets between page points,
// at each change of digit count and at the ends of its range.
TEST(PclTemplateEngine, AShortOffsetEncodedDirectlyIsTheTemplatesG) {
    // Doubling moves the digit boundaries to half the powers of 64: 31 becomes 62 and fits one
    // digit, 32 becomes 64 and takes two, 2048 becomes 4096 and takes three. The end of the range,
    // -131071, becomes 262143, the largest number three digits can hold.
    for (const LONG value : {0, 1, -1, 31, -31, 32, -32, 2047, -2047, 2048, -2048, 4095, -4096, 65535, -65536,
                             131071, -131071}) {
        SCOPED_TRACE(value);
        // The range check comes first because the short encoder is meant only for values that pass
        // it.
        ASSERT_TRUE(pclIsShortEncoded(value));
        std::array<BYTE, kPclMaxEncodedBytes> bytes{};
        // The encoder answers the position after its last byte, so the difference from the start
        // is the length.
        BYTE* end = pclPutEncodedShort(value, bytes.data());
        GPclTemplateEngine engine;
        EXPECT_EQ(hex(std::string(bytes.begin(), bytes.begin() + (end - bytes.data()))),
                  hex(expandThroughBuffer(engine, "%fA%G0", {value})));
    }
    // 131072 doubles to 262144 = 64^3, which would need a fourth digit.
    for (const LONG value : {131072, -131072, 2147483647})
        EXPECT_FALSE(pclIsShortEncoded(value)) << value;
}

// A lone parameter in decimal prints what the same value prints after a
// step of arithmetic: single precision rounds beyond 2^24, and a value it
// takes past the 32-bit range stops the expansion.
TEST(PclTemplateEngine, ALoneParameterPrintsAsItsExpression) {
    // Adding 0 leaves the value alone but makes the second template a real expression. Where A is
    // 2147483647, both expansions must stop after "PW", before B is reached; the halved B also
    // covers rounding, since 33554435 / 2 is 16777217.
    for (const LONG value : {0, 7, -7, 600, 16777215, 16777216, -16777216, 16777217, -16777217, 33554435,
                             2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(value);
        GPclTemplateEngine engine;
        EXPECT_EQ(expandThroughBuffer(engine, "PW%fA%A0;%fB%A0", {value, value / 2}),
                  expandThroughBuffer(engine, "PW%fA 0+%A0;%fB 0+%A0", {value, value / 2}));
    }
}

TEST(PclTemplateEngine, ParametersKeepTheirValuesUntilReset) {
    GPclTemplateEngine engine;
    EXPECT_TRUE(engine.setParameter('A', 5));
    EXPECT_TRUE(engine.setParameter('H', 8));
    RecordingSink sink;
    PclBuffer* buffer = pclBufferCreate(64, &sink, 0);
    engine.setOutputBuffer(buffer);
    engine.setTemplate("%fA%A0,%fH%A0;");
    engine.expandToBuffer();
    engine.expandToBuffer();
    ASSERT_TRUE(engine.setParameter('A', 6));
    engine.expandToBuffer();
    // A reset clears the parameters and the template, so the template is set again below. The
    // output buffer stays attached: the "0,0;" still arrives without another setOutputBuffer.
    engine.reset();
    engine.setTemplate("%fA%A0,%fH%A0;");
    engine.expandToBuffer();
    pclBufferFlush(buffer);
    EXPECT_EQ(sink.received(), "5,8;5,8;6,8;0,0;");
    pclBufferDelete(buffer);
}

TEST(PclTemplateEngine, SetParameterRefusesLettersOutsideAToH) {
    GPclTemplateEngine engine;
    // '@' and 'I' are the direct neighbours of the accepted range, and the lower-case letters show
    // that case matters.
    for (const char letter : {'@', 'I', 'Z', 'a', 'h', '\0'})
        EXPECT_FALSE(engine.setParameter(letter, 1)) << letter;
    EXPECT_EQ(expandThroughBuffer(engine, "%fA%A0%fH%A0"), "00");
}

TEST(PclTemplateEngine, ExpandsNothingWithoutATemplate) {
    GPclTemplateEngine engine;
    EXPECT_EQ(engine.expandToBuffer(), 0);
    engine.setTemplate("abc");
    // Dropping the template is part of a reset, so "abc" must not be expanded afterwards.
    engine.reset();
    EXPECT_EQ(engine.expandToBuffer(), 0);
}

TEST(PclTemplateEngine, BufferExpansionFlushesWhenTheBufferFills) {
    RecordingSink sink;
    PclBuffer* buffer = pclBufferCreate(4, &sink, 0);
    GPclTemplateEngine engine;
    engine.setOutputBuffer(buffer);
    engine.setTemplate("#1B*p%fA%A0x%fB%A0Y");
    engine.setParameter('A', 1200);
    engine.setParameter('B', 34);
    // The answer counts the whole command, 11 bytes, although only eight have reached the sink;
    // "34Y" stays in the buffer until the flush. Flushes fall wherever the buffer fills, even
    // inside a number, as 1200 shows.
    EXPECT_EQ(engine.expandToBuffer(), 11);
    EXPECT_EQ(sink.flushes, (std::vector<std::string>{"\x1b*p1", "200x"}));
    EXPECT_EQ(buffer->total, 11);
    pclBufferFlush(buffer);
    EXPECT_EQ(sink.received(), "\x1b*p1200x34Y");
    pclBufferDelete(buffer);
}

TEST(PclTemplateEngine, BytesDroppedByABufferInErrorAreStillCounted) {
    RecordingSink sink;
    PclBuffer* buffer = pclBufferCreate(64, &sink, 0);
    buffer->errorCode = kPclErrorOutOfMemory;
    GPclTemplateEngine engine;
    engine.setTemplate("#1BE");
    engine.setOutputBuffer(buffer);
    // The engine counts the bytes it produces, not those the buffer accepts, so a buffer in error
    // and no buffer at all give the same answer.
    EXPECT_EQ(engine.expandToBuffer(), 2);
    engine.setOutputBuffer(nullptr);
    EXPECT_EQ(engine.expandToBuffer(), 2);
    pclBufferFlush(buffer);
    EXPECT_EQ(sink.received(), "");
    EXPECT_EQ(buffer->total, 0);
    pclBufferDelete(buffer);
}

TEST(PclTemplateEngineMemory, StoresTheCommandWithoutTerminatingZero) {
    RecordingSink sink;
    PclBuffer* buffer = pclBufferCreate(64, &sink, 0);
    GPclTemplateEngine engine;
    engine.setOutputBuffer(buffer);
    engine.setTemplate("#1B*b%fA%A0W");
    engine.setParameter('A', 300);
    std::array<BYTE, 12> block;
    // The filler makes a write after the seventh byte visible, a terminating zero included.
    block.fill('~');
    EXPECT_EQ(engine.expandToMemory(block), 7);
    EXPECT_EQ(std::string(block.begin(), block.end()), "\x1b*b300W~~~~~");
    EXPECT_EQ(engine.expandToBuffer(), 7);
    pclBufferFlush(buffer);
    // A single flush with a single command shows that the expansion to memory put nothing into the
    // attached buffer.
    EXPECT_EQ(sink.flushes, (std::vector<std::string>{"\x1b*b300W"}));
    pclBufferDelete(buffer);
}

TEST(PclTemplateEngineMemory, StoresNothingPastTheDestinationAndAnswersTheFullLength) {
    GPclTemplateEngine engine;
    engine.setTemplate("#1B*b%fA%A0W");
    engine.setParameter('A', 300);
    // Room runs from nothing to an exact fit. The answer stays 7 throughout, so a caller can tell
    // a cut-off command by an answer larger than its destination.
    for (size_t room = 0; room <= 7; ++room) {
        SCOPED_TRACE(room);
        std::vector<BYTE> destination(room);
        EXPECT_EQ(engine.expandToMemory(destination), 7);
        EXPECT_EQ(std::string(destination.begin(), destination.end()),
                  std::string("\x1b*b300W").substr(0, room));
    }
}

// Whatever a template's end cuts off, the engine stops at the terminating
// zero (the sanitizers watch each exactly-sized copy) and produces no more
// than the complete directives before the cut: a beginning of the command.
TEST(PclTemplateEngine, ATruncatedTemplateProducesABeginningOfItsCommand) {
    for (const Case& c : kCases) {
        const std::string text = c.text;
        // The last cut equals the full length, so the whole template is included, and cut 0 gives
        // an empty one.
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            GPclTemplateEngine engine;
            const std::string bytes = expandThroughBuffer(engine, text.substr(0, cut).c_str(),
                                                          c.parameters);
            // The expected bytes are shortened to what was produced, so any beginning passes, even
            // an empty one. Output longer than the full command still fails, because substr cannot
            // grow to match it.
            EXPECT_EQ(hex(bytes), hex(c.bytes.substr(0, bytes.size()))) << text.substr(0, cut);
        }
    }
}

}  // namespace
