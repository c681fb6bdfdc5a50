/*
 * Checks the row encoder in three ways: against byte strings worked out by hand, against a
 * PackBits decoder written here, and against the separate size estimate. A row goes through
 * encode(), which collects what reaches the stream along with the size the encoder reports; the
 * decoder must then give back the row filled with zeros to a multiple of four bytes. Later tests
 * cover the limit at which a row is given up and rows that start at different places in a small
 * buffer.
 */
#include "pclxl/run_length_rows.h"

#include <optional>

#include <gtest/gtest.h>

#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_stream.h"
#include "tests/pclxl/xl_operator_cases.h"
#include "tests/pclxl/xl_test_support.h"

namespace {

// A PackBits decoder: n in 0..127 copies n + 1 literal bytes, n in
// -127..-1 repeats the next byte 1 - n times, -128 is skipped. Nothing when
// a run claims more bytes than remain.
std::optional<std::vector<uint8_t>> unpackBits(const std::vector<uint8_t>& encoded) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < encoded.size();) {
        // The header byte is read as signed: 0xFE becomes -2, a repeat of 1 + 2 = 3 bytes, and
        // 0x82 becomes -126, a repeat of 127.
        const auto n = static_cast<int8_t>(encoded[at++]);
        if (n == -128)
            continue;
        if (n >= 0) {
            const size_t count = static_cast<size_t>(n) + 1;
            // Compares with what is left before copying, so a literal that claims too much ends in
            // nullopt and not in a read past the end. A test comparing that with a row simply
            // fails.
            if (encoded.size() - at < count)
                return std::nullopt;
            out.insert(out.end(), encoded.begin() + at, encoded.begin() + at + count);
            at += count;
        } else {
            if (at == encoded.size())
                return std::nullopt;
            out.insert(out.end(), static_cast<size_t>(1 - n), encoded[at++]);
        }
    }
    return out;
}

// Holds the bytes that reached the stream and the size the encoder reported separately, so that
// tests can hold one against the other.
struct Encoded {
    std::vector<uint8_t> bytes;
    size_t size = 0;
};

Encoded encode(const std::vector<uint8_t>& row, size_t limit = 0) {
    Encoded encoded;
    encoded.bytes = bytesWritten(
        [&](XLStream* s) { xlEncodeRLERow(s, limit, row.data(), row.size(), &encoded.size); }, 64);
    return encoded;
}

size_t estimate(const std::vector<uint8_t>& row) {
    // Starts at a value that no expected result has, so an estimate that left `size` alone would
    // show up, even for the empty row with its size of 0.
    size_t size = 99;
    xlEstimateRLERow(row.data(), row.size(), &size);
    return size;
}

std::vector<uint8_t> padded(std::vector<uint8_t> row) {
    // Rounds up to a multiple of four: 6 bytes become 8, while 4 and 0 stay as they are.
    row.resize((row.size() + 3) / 4 * 4, 0);
    return row;
}

TEST(RunLengthRows, EncodesRunsThenThePaddingToAWordMultiple) {
    struct Case {
        const char* name;
        std::vector<uint8_t> row;
        const char* expected;
    };
    // A run holds at most 127 bytes, so 130 equal bytes split into 127 (82) and 3 (FE), and 128
    // leave a single byte that goes out as a literal (00 09). Padding is a run of its own: one
    // zero is the literal 00 00, two are FF 00 and three are FE 00.
    const std::vector<Case> cases = {
        {"repeat then literal", {0x41, 0x41, 0x41, 0x42, 0x43, 0x44}, "FE 41 02 42 43 44 FF 00"},
        {"130 equal bytes", std::vector<uint8_t>(130, 0x11), "82 11 FE 11 FF 00"},
        {"one byte", {7}, "00 07 FE 00"},
        {"two equal", {7, 7}, "FF 07 FF 00"},
        {"three different", {1, 2, 3}, "02 01 02 03 00 00"},
        {"word of one run", {5, 5, 5, 5}, "FD 05"},
        {"literal gives its last byte back", {1, 2, 3, 3}, "01 01 02 FF 03"},
        {"one-byte literals between repeats", {1, 2, 2, 3, 4, 4, 5}, "00 01 FF 02 00 03 FF 04 00 05 00 00"},
        {"128 equal bytes", std::vector<uint8_t>(128, 9), "82 09 00 09"},
        {"empty", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Encoded encoded = encode(c.row);
        EXPECT_EQ(hex(encoded.bytes), c.expected);
        EXPECT_EQ(encoded.size, encoded.bytes.size());
        EXPECT_EQ(estimate(c.row), encoded.bytes.size());
    }
}

TEST(RunLengthRows, ExampleRowCountsRunsAndPadding) {
    const std::vector<uint8_t> row = {0x41, 0x41, 0x41, 0x42, 0x43, 0x44};
    EXPECT_EQ(estimate(row), 8u);
}

// Rows drawn from small alphabets have many runs; from all bytes, few.
std::vector<uint8_t> drawRow(Rand& rand) {
    std::vector<uint8_t> row(rand.below(600));
    // The alphabet is a power of two from 1 to 256. With 1 the whole row is zeros, a single long
    // stretch; with 256 repeats are rare.
    const size_t alphabet = size_t{1} << rand.below(9);
    for (uint8_t& b : row)
        b = static_cast<uint8_t>(rand.below(alphabet));
    return row;
}

TEST(RunLengthRows, RandomRowsDecodeBackToThePaddedRow) {
    Rand rand(11);
    for (int i = 0; i < 500; ++i) {
        const std::vector<uint8_t> row = drawRow(rand);
        SCOPED_TRACE(hex(row));
        const Encoded encoded = encode(row);
        EXPECT_EQ(unpackBits(encoded.bytes), padded(row));
        EXPECT_EQ(encoded.size, encoded.bytes.size());
        EXPECT_EQ(estimate(row), encoded.size);
    }
}

TEST(RunLengthRows, WorstCasesDecodeBackAndStayWithinTheirBounds) {
    // The lengths sit on both sides of 127 and 254, where a further run becomes necessary, and
    // include some that need padding and some that do not.
    for (const size_t length : {1u, 126u, 127u, 128u, 129u, 254u, 255u, 1000u, 4096u}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> noRuns(length);
        // Odd places hold 0 and even places 1 to 255, so neighbours always differ and no repeat
        // can form.
        for (size_t i = 0; i < length; ++i)
            noRuns[i] = static_cast<uint8_t>(i % 2 ? 0 : 1 + i / 2 % 255);
        const std::vector<uint8_t> oneRun(length, 0xC3);
        // Rounds up, so 128 bytes make 2 runs. The padding costs 2 bytes whether it is one, two or
        // three zeros. For 128 bytes without repeats that gives 128 + 2 + 0 = 130.
        const size_t runs = (length + 126) / 127;
        const size_t pad = length % 4 ? 2 : 0;

        const Encoded literal = encode(noRuns);
        EXPECT_EQ(unpackBits(literal.bytes), padded(noRuns));
        EXPECT_EQ(literal.size, length + runs + pad);

        const Encoded repeat = encode(oneRun);
        EXPECT_EQ(unpackBits(repeat.bytes), padded(oneRun));
        EXPECT_LE(repeat.size, 2 * runs + pad);
    }
}

TEST(RunLengthRows, ARowOverTheLimitWritesNothing) {
    // Runs: repeat (2 bytes) then literal (4 bytes); the padding (2) is
    // counted before the last run, so the check before the literal sees 4.
    const std::vector<uint8_t> row = {0x41, 0x41, 0x41, 0x42, 0x43, 0x44};
    struct Case {
        size_t limit;
        bool written;
    };
    // A limit of 0 means none. The count so far must stay below the limit at each check, so 4
    // gives the row up and 5 lets it through, although the finished row takes 8 bytes: the limit
    // does not cap the final size.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{4, false}, Case{5, true},
                          Case{8, true}, Case{100, true}}) {
        SCOPED_TRACE(c.limit);
        const Encoded encoded = encode(row, c.limit);
        EXPECT_EQ(encoded.bytes.empty(), !c.written);
        EXPECT_EQ(encoded.size, c.written ? 8u : 0u);
    }
}

TEST(RunLengthRows, ALimitBelowTheSizeOfALongRowGivesItUp) {
    const std::vector<uint8_t> row(1000, 0x5A);  // eight repeat runs of 2 bytes
    EXPECT_EQ(encode(row, 10).size, 0u);
    EXPECT_TRUE(encode(row, 10).bytes.empty());
    // Before the eighth run the count is 14, still below 15, so the row is finished at 16 bytes.
    // With a limit of 10 it is given up once five runs have brought the count to 10.
    EXPECT_EQ(encode(row, 15).size, 16u);
}

// A row is encoded in the buffer's free room and taken only when kept, so
// one given up there leaves what came before it untouched, whether or not
// the buffer had to be emptied to make the room.
TEST(RunLengthRows, ARowGivenUpInTheBufferLeavesTheBytesBeforeIt) {
    const std::vector<uint8_t> row = {0x41, 0x41, 0x41, 0x42, 0x43, 0x44};
    // After 60 bytes only 4 of the 64 are free, fewer than the 8 this row takes; with 0 the row
    // starts in an empty buffer.
    for (const size_t lead : {0u, 50u, 60u}) {
        SCOPED_TRACE(lead);
        size_t givenUp = 99, kept = 0;
        const std::vector<uint8_t> bytes = bytesWritten(
            [&](XLStream* s) {
                for (size_t i = 0; i < lead; ++i)
                    xlRawByte(s, 0xEE);
                xlEncodeRLERow(s, 4, row.data(), row.size(), &givenUp);
                xlRawByte(s, 0x77);
                xlEncodeRLERow(s, 0, row.data(), row.size(), &kept);
            },
            64);
        EXPECT_EQ(givenUp, 0u);
        EXPECT_EQ(kept, 8u);
        std::vector<uint8_t> expected(lead, 0xEE);
        for (uint8_t b : {0x77, 0xFE, 0x41, 0x02, 0x42, 0x43, 0x44, 0xFF, 0x00})
            expected.push_back(b);
        EXPECT_EQ(hex(bytes), hex(expected));
    }
}

// One-byte literals between repeats take two bytes a byte: the row must
// still fit the room it is encoded in, wherever the buffer stands.
TEST(RunLengthRows, TheDensestRowFitsWhereverTheBufferStands) {
    // Nine groups such as 1 2 2 make 27 bytes. Each group costs four, two for the literal and two
    // for the repeat, so the row takes 36 bytes and 2 more for padding.
    std::vector<uint8_t> row;
    for (uint8_t b = 1; row.size() < 25; b += 2)
        row.insert(row.end(), {b, static_cast<uint8_t>(b + 1), static_cast<uint8_t>(b + 1)});
    for (size_t lead = 0; lead <= 64; ++lead) {
        SCOPED_TRACE(lead);
        size_t size = 0;
        const std::vector<uint8_t> bytes = bytesWritten(
            [&](XLStream* s) {
                for (size_t i = 0; i < lead; ++i)
                    xlRawByte(s, 0xEE);
                xlEncodeRLERow(s, 0, row.data(), row.size(), &size);
            },
            64);
        // Must hold before the next line, which cuts off the first `lead` bytes and would start
        // past the end of a shorter output.
        ASSERT_EQ(bytes.size(), lead + size);
        EXPECT_EQ(unpackBits({bytes.begin() + static_cast<std::ptrdiff_t>(lead), bytes.end()}), padded(row));
    }
}

}  // namespace
