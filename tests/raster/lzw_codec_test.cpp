// The LZW codec against worked byte values, against the test-side decoder
// written from the code-stream rules alone, and against malformed streams.
#include "raster/lzw_codec.h"

#include "platform/toolsh/byte_buffers.h"
#include "raster/bit_stream.h"
#include "raster/lzw_payload.h"
#include "tests/support/lzw_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// A failed compression is recorded as a test failure here, but whatever reached the sink is still
// returned.
Bytes compressed(const Bytes& input) {
    RWMemoryReader source(input);
    RWMemoryBuffer sink;
    GLZWCodec codec;
    EXPECT_EQ(codec.compress(source, sink), 1);
    return sink.bytes();
}

// Output receives what the sink holds even when expansion fails, so callers can check how much was
// written before a refusal. Without a capacity the sink is practically unlimited.
BOOL expandInto(const Bytes& codes, Bytes& output, size_t capacity = SIZE_MAX) {
    RWMemoryReader source(codes);
    RWMemoryBuffer sink(capacity);
    GLZWCodec codec;
    const BOOL answer = codec.expand(source, sink);
    output = sink.bytes();
    return answer;
}

// Codes of the stream as the compressor wrote them, read with the widths it
// announced; stops after the end code.
std::vector<DWORD> codesOf(const Bytes& stream) {
    RWMemoryReader source(stream);
    GBitStream bits;
    bits.attachInput(&source);
    std::vector<DWORD> codes;
    // Streams start at nine bits, the least that can hold the bytes and the control codes 256 to
    // 258.
    int width = 9;
    DWORD code = 0;
    // The loop also ends when the bits run out, so a stream without an end code gives the codes
    // read so far.
    while (bits.readBits(code, width)) {
        codes.push_back(code);
        if (code == 256)
            break;
        // Code 257 is itself read at the old width; only the codes after it are one bit wider.
        if (code == 257)
            ++width;
        // The reset code too is read at the width in force, and nine bits apply from the next
        // code.
        if (code == 258)
            width = 9;
    }
    return codes;
}

// Values run from 0 to alphabet - 1. A small alphabet gives many repeated strings, while 256 gives
// data that hardly compresses.
Bytes randomBytes(size_t size, unsigned seed, int alphabet) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (BYTE& b : bytes)
        b = static_cast<BYTE>(random() % alphabet);
    return bytes;
}

TEST(LZWCodec, CompressesWorkedValues) {
    // Taken nine bits at a time from the top bit, 80 40 00 reads as 256, 256 and six zero bits. A
    // reader stops at the first 256.
    EXPECT_EQ(compressed({}), (Bytes{0x80, 0x40, 0x00}));
    // 30 98 8C 70 00 reads as 97, 98, 99 and 256 in nine bits each, 36 bits in all, and four zero
    // bits fill the last byte.
    EXPECT_EQ(compressed({'a', 'b', 'c'}), (Bytes{0x30, 0x98, 0x8C, 0x70, 0x00}));
}

TEST(LZWCodec, EmptyStreamExpandsToNothing) {
    Bytes out;
    EXPECT_EQ(expandInto({0x80, 0x40, 0x00}, out), 1);
    EXPECT_TRUE(out.empty());
}

TEST(LZWCodec, ResetFollowsThe32509thNewStringAndCodesNarrowAgain) {
    // Distinct pairs make a new string at nearly every byte.
    const Bytes input = randomBytes(200000, 7, 256);
    const Bytes stream = compressed(input);
    const std::vector<DWORD> codes = codesOf(stream);
    size_t strings = 0;
    size_t resetAt = 0;
    // Stops at the first reset. Control codes 256 to 258 are not counted, since they close no
    // string.
    for (size_t i = 0; i < codes.size() && resetAt == 0; ++i) {
        if (codes[i] < 256 || codes[i] > 258) {
            ++strings;  // each data code but the last closes one new string
            // New strings are numbered from 259, so the 32509th gets 259 + 32508 = 32767, the
            // largest number that fits 15 bits. The reset has to come as the very next code.
            if (strings == 32509) {
                ASSERT_LT(i + 1, codes.size());
                EXPECT_EQ(codes[i + 1], 258u);
                resetAt = i + 1;
            }
        }
    }
    ASSERT_NE(resetAt, 0u);
    // The codes after the reset come 9 bits wide: the first one is a byte
    // and the next widening comes only 253 strings later.
    EXPECT_LT(codes[resetAt + 1], 256u);
    // The numbers 259 to 511 are the 253 strings that still fit nine bits, so 253 data codes lie
    // between the reset and the next widening.
    size_t widen = resetAt + 1;
    while (codes[widen] != 257)
        ++widen;
    EXPECT_EQ(widen - resetAt - 1, 253u);
    Bytes out;
    // codesOf shows only the shape of the stream; the reference decoder shows that the strings on
    // both sides of the reset still give the input.
    ASSERT_TRUE(referenceLzwDecode(stream, out));
    EXPECT_EQ(out, input);
}

TEST(LZWCodec, DecodesTheCodeThatIsNotYetDefined) {
    // "aaaa" compresses to 'a', 259 (= "aa", defined by that very code), 'a'.
    const Bytes input{'a', 'a', 'a', 'a'};
    const Bytes stream = compressed(input);
    // After 'a' the compressor defines 259 as "aa" and uses it at once for the next two bytes,
    // leaving one 'a'. The decoder meets 259 before it has stored it and must build it from the
    // previous string and that string's first byte.
    EXPECT_EQ(codesOf(stream), (std::vector<DWORD>{'a', 259, 'a', 256}));
    Bytes out;
    EXPECT_EQ(expandInto(stream, out), 1);
    EXPECT_EQ(out, input);
}

TEST(LZWCodec, RoundTripsAndAgreesWithTheReferenceDecoder) {
    struct Case {
        const char* name;
        Bytes input;
    };
    // The large inputs cover the extremes: random bytes fill the dictionary and force resets, few
    // symbols and the pattern of 37 give growing strings, and a single value keeps meeting the
    // code that is not yet defined.
    const Case cases[] = {
        {"one byte", {42}},
        {"random 1 MB", randomBytes(1 << 20, 1, 256)},
        {"few symbols 1 MB", randomBytes(1 << 20, 2, 3)},
        {"one value 1 MB", Bytes(1 << 20, 0xFF)},
        {"repeated pattern", [] {
             Bytes b;
             for (int i = 0; i < 300000; ++i)
                 b.push_back(static_cast<BYTE>(i % 37));
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = compressed(c.input);
        Bytes out;
        EXPECT_EQ(expandInto(stream, out), 1);
        EXPECT_EQ(out, c.input);
        // The round trip alone would pass if both halves of the codec shared the same mistake, so
        // a separate decoder has to agree too.
        Bytes reference;
        EXPECT_TRUE(referenceLzwDecode(stream, reference));
        EXPECT_EQ(reference, c.input);
    }
}

TEST(LZWCodec, CompressAnswers0WhenTheSinkIsFull) {
    const Bytes input = randomBytes(1000, 3, 256);
    RWMemoryReader source(input);
    // 100 bytes hold at most 88 nine-bit codes, far too few for 1000 random bytes.
    RWMemoryBuffer sink(100);
    GLZWCodec codec;
    EXPECT_EQ(codec.compress(source, sink), 0);
}

// Writes codes of the given widths; the stream a malformed-input test feeds.
Bytes streamOf(std::initializer_list<std::pair<DWORD, int>> codes) {
    RWMemoryBuffer sink;
    GBitStream bits;
    bits.attachOutput(&sink);
    for (auto [code, width] : codes)
        bits.writeBits(code, width);
    // The last code usually ends inside a byte, so the bits still held back must be flushed before
    // the sink is read.
    bits.flush();
    return sink.bytes();
}

TEST(LZWCodec, ExpandRefusesMalformedStreams) {
    struct Case {
        const char* name;
        Bytes stream;
    };
    Bytes tooWide;
    {
        RWMemoryBuffer sink;
        GBitStream bits;
        bits.attachOutput(&sink);
        bits.writeBits('a', 9);
        // Seven widening codes, each written at the width it ends, take the stream from nine bits
        // to 16, one more than the codec allows.
        for (int width = 9; width <= 15; ++width)
            bits.writeBits(257, width);
        bits.writeBits(256, 16);
        bits.flush();
        tooWide = sink.bytes();
    }
    Bytes fullWithoutReset;
    {
        RWMemoryBuffer sink;
        GBitStream bits;
        bits.attachOutput(&sink);
        bits.writeBits('a', 9);
        int width = 9;
        // Writes one 'a' for each string number from 259 to 0x8000, so the dictionary outgrows its
        // last number, 0x7FFF, while no reset is sent.
        for (DWORD next = 259; next <= 0x8000; ++next) {
            // Widens when the next number no longer fits: at 512 a 257 is written in nine bits and
            // ten bits follow. The limit of 15 keeps the widths legal, so only the overfull
            // dictionary is wrong with this stream.
            if (width < 15 && next > (1u << width) - 1) {
                bits.writeBits(257, width);
                ++width;
            }
            bits.writeBits('a', width);
        }
        bits.writeBits(256, width);
        bits.flush();
        fullWithoutReset = sink.bytes();
    }
    // After a first 'a' the next free number is 259, which is still legal to use, so 260 is the
    // smallest code that must be refused. A stream must also open with a plain byte, as there is
    // no earlier string to build on.
    const Case cases[] = {
        {"code above next code", streamOf({{'a', 9}, {300, 9}, {256, 9}})},
        {"code beyond next code by one", streamOf({{'a', 9}, {260, 9}, {256, 9}})},
        {"first code not a byte", streamOf({{259, 9}, {256, 9}})},
        {"first code widens", streamOf({{257, 9}, {256, 9}})},
        {"no end code", streamOf({{'a', 9}, {'b', 9}})},
        {"empty input", {}},
        {"width past 15", tooWide},
        {"full dictionary without reset", fullWithoutReset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        EXPECT_EQ(expandInto(c.stream, out), 0);
    }
}

TEST(LZWCodec, ExpandAnswers0WhenOutputPassesTheSink) {
    const Bytes input(1000, 7);
    Bytes out;
    // One byte short fails and an exact fit succeeds, so the limit is the sink's capacity itself.
    EXPECT_EQ(expandInto(compressed(input), out, 999), 0);
    EXPECT_EQ(expandInto(compressed(input), out, 1000), 1);
}

// A seeded mutation loop over compressed streams: whatever the damage,
// expansion ends, stays inside its sink and never reads out of bounds.
TEST(LZWCodec, SurvivesMutatedStreams) {
    std::mt19937 random(99);
    const Bytes seeds[] = {compressed(randomBytes(3000, 4, 4)), compressed(Bytes(5000, 1)),
                           compressed(randomBytes(2000, 5, 256))};
    for (const Bytes& seed : seeds) {
        // Each round damages one to five positions. The value XORed in is 1 to 255, never 0, so
        // each step does change its byte.
        for (int round = 0; round < 400; ++round) {
            Bytes damaged = seed;
            for (int n = 1 + round % 5; n > 0; --n)
                damaged[random() % damaged.size()] ^= static_cast<BYTE>(1 + random() % 255);
            // Every seventh round also cuts the stream, to anything from no bytes at all to one
            // byte less than it had.
            if (round % 7 == 0)
                damaged.resize(random() % damaged.size());
            Bytes out;
            // The answer is ignored on purpose: a damaged stream may still be well formed. What
            // counts is that the call returns and keeps to its capacity.
            expandInto(damaged, out, 1 << 16);
            EXPECT_LE(out.size(), size_t{1} << 16);
        }
    }
}

TEST(LZWPayload, HoldsTheCountThenTheCodesAndExpandsBack) {
    const Bytes raw(64, 0x55);
    const Bytes payload = compressPayload(raw);
    ASSERT_GE(payload.size(), 4u);
    // The uncompressed size comes first, as four bytes with the lowest first: 64 is 40 00 00 00 in
    // hex.
    EXPECT_EQ((Bytes(payload.begin(), payload.begin() + 4)), (Bytes{64, 0, 0, 0}));
    EXPECT_LT(payload.size(), raw.size());
    EXPECT_EQ(expandPayload(payload, 64), raw);
}

TEST(LZWPayload, IsMadeOnlyWhenItSaves) {
    // An empty result means the data should be stored as it is. For zero bytes the change comes
    // between 12 and 13; random bytes do not shrink, since a nine-bit code mostly stands for a
    // single byte.
    EXPECT_TRUE(compressPayload(Bytes(12, 0)).empty());
    EXPECT_FALSE(compressPayload(Bytes(13, 0)).empty());
    EXPECT_TRUE(compressPayload(randomBytes(100, 6, 256)).empty());
}

TEST(LZWPayload, RefusesDamagedPayloads) {
    const Bytes raw(64, 0x55);
    Bytes payload = compressPayload(raw);
    EXPECT_TRUE(expandPayload(payload, 63).empty()) << "count above the limit";
    // Three bytes are not even a whole count.
    EXPECT_TRUE(expandPayload(Bytes(payload.begin(), payload.begin() + 3), 64).empty());
    // The count is raised to 65 and the limit to 100, so the limit check passes and only the
    // mismatch with the 64 bytes the codes give can cause the refusal.
    payload[0] = 65;
    EXPECT_TRUE(expandPayload(payload, 100).empty()) << "count the codes do not give";
}

}  // namespace
