// The row encoders' exact bytes for the PCL compression methods, and
// independent decoders that turn them back into the source rows.
#include "raster/adaptive_row_encoder.h"
#include "raster/delta_row_encoder.h"
#include "raster/run_length_row_encoder.h"
#include "raster/uncompressed_row_encoder.h"
#include "tests/raster/row_source.h"
#include "tests/support/pcl_row_decoders.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<BYTE>;

Bytes range(int first, int count) {
    Bytes b;
    for (int i = 0; i < count; ++i)
        b.push_back(static_cast<BYTE>(first + i));
    return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes packed(const Bytes& row) {
    Bytes out(row.size() + (row.size() + 126) / 127 + 1);
    out.resize(packBits(row.data(), row.size(), out.data()));
    return out;
}

TEST(PackBits, EncodesTheWorkedCases) {
    struct Case {
        const char* name;
        Bytes row;
        Bytes encoded;
    };
    const Case cases[] = {
        {"repeat of 3 inside a literal", {1, 2, 2, 2, 3}, {0x00, 1, 0xFE, 2, 0x00, 3}},
        {"a packet opening with two equal bytes", {5, 5, 1}, {0xFF, 5, 0x00, 1}},
        {"two equal bytes inside a literal", {1, 2, 2, 3}, {0x03, 1, 2, 2, 3}},
        {"two equal bytes ending a literal", {1, 2, 2}, {0x02, 1, 2, 2}},
        {"repeat then literal", {1, 1, 1, 2}, {0xFE, 1, 0x00, 2}},
        {"128 equal bytes", Bytes(128, 9), {0x81, 9}},
        {"129 equal bytes", Bytes(129, 9), {0x81, 9, 0x00, 9}},
        {"128 distinct bytes", range(0, 128), (Bytes{0x7F} + range(0, 128))},
        {"129 distinct bytes", range(0, 129), Bytes{0x7F} + range(0, 128) + Bytes{0x00, 128}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(packed(c.row), c.encoded);
    }
}

TEST(PackBits, RoundTripsRandomRowsWithinTheWorstCase) {
    std::mt19937 random(5);
    for (int round = 0; round < 2000; ++round) {
        Bytes row(random() % 700);
        const int alphabet = 1 + round % 4;
        for (BYTE& b : row)
            b = static_cast<BYTE>(random() % alphabet);
        const Bytes encoded = packed(row);
        EXPECT_LE(encoded.size(), row.size() + (row.size() + 126) / 127);
        ASSERT_EQ(unpackBits(encoded), row);
    }
}

TEST(RunLengthRowEncoder, PadsToTheAlignmentAndInvertsOnlyImageBytes) {
    // 10 pixels of 8 bits, alignment 4: 10 image bytes and 2 padding bytes.
    RowSource source({{1, 1, 1, 1, 1, 1, 1, 1, 0xFF, 0xFE}}, 10, 8);
    GRunLengthRowEncoder encoder(4, 1);
    const auto rows = encodeAll(encoder, source);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bytes, (Bytes{0xF9, 0xFE, 0x03, 0x00, 0x01, 0x00, 0x00}));
    EXPECT_EQ(encoder.rowBytes(), 12u + 1 + 2);
}

TEST(UncompressedRowEncoder, InvertsAndPads) {
    RowSource source({{0x0F, 0xF0, 0x00}}, 24, 1);
    GUncompressedRowEncoder encoder(4, 1);
    const auto rows = encodeAll(encoder, source);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bytes, (Bytes{0xF0, 0x0F, 0xFF, 0x00}));
    GUncompressedRowEncoder unbound(1, 0);
    EXPECT_EQ(unbound.init(), 0);
}

TEST(DeltaRowEncoder, EncodesRunsAgainstTheSeedRow) {
    const Bytes zero(300, 0);
    Bytes nine = zero;
    std::fill_n(nine.begin() + 40, 9, 0x11);
    Bytes late = nine;
    late[285] = 0x22;
    RowSource source({nine, nine, late}, 300, 8);
    GDeltaRowEncoder encoder(1, 0, 0);
    const auto rows = encodeAll(encoder, source);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].bytes, (Bytes{0xFF, 0x09} + Bytes(8, 0x11) + Bytes{0x00, 0x11}));
    EXPECT_TRUE(rows[1].bytes.empty()) << "an unchanged row has no command";
    // One changed byte at 285: offset 285 from the row start, 31 + 254.
    EXPECT_EQ(rows[2].bytes, (Bytes{0x1F, 0xFE, 0x22}));
}

TEST(DeltaRowEncoder, WritesLongOffsetsWithExtensionBytes) {
    Bytes second(400, 0);
    second[286] = 7;
    RowSource source({second}, 400, 8);
    GDeltaRowEncoder encoder(1, 1, 0);
    const auto rows = encodeAll(encoder, source);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bytes, (Bytes{0x1F, 0xFF, 0x00, 0xF8})) << "offset 286, inverted replacement byte";
}

TEST(DeltaRowEncoder, PutsTheLengthInFrontWhenAsked) {
    RowSource source({{0, 5, 0}, {0, 5, 0}}, 3, 8);
    GDeltaRowEncoder encoder(4, 0, 1);
    const auto rows = encodeAll(encoder, source);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].bytes, (Bytes{0x02, 0x00, 0x01, 0x05}));
    EXPECT_EQ(rows[1].bytes, (Bytes{0x00, 0x00}));
}

TEST(RowEncoders, RefuseRowsTheirLengthFieldsCannotCount) {
    // 30000 pixels of 24 bits: 90000 bytes a row.
    RowSource wide({Bytes(90000, 1)}, 30000, 24);
    GDeltaRowEncoder prefixed(4, 0, 1);
    prefixed.setSource(&wide);
    EXPECT_EQ(prefixed.init(), 0);
    GDeltaRowEncoder plain(4, 0, 0);
    plain.setSource(&wide);
    EXPECT_EQ(plain.init(), 1);
    GAdaptiveRowEncoder adaptive(1, 0);
    adaptive.setSource(&wide);
    EXPECT_EQ(adaptive.init(), 0);
}

TEST(AdaptiveRowEncoder, ChoosesItsMethodRowByRow) {
    const Bytes distinct = range(1, 12);
    Bytes runs(12, 0xAA);
    Bytes nearlySeed = runs;
    nearlySeed[5] = 0x01;
    RowSource source({distinct, distinct, runs, nearlySeed, nearlySeed}, 12, 8, {1, 1, 1, 1, 4});
    GAdaptiveRowEncoder encoder(1, 0);
    const auto rows = encodeAll(encoder, source);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].bytes, (Bytes{0x00, 0x00, 0x0C} + distinct)) << "no runs, first row: method 0";
    EXPECT_EQ(rows[1].bytes, (Bytes{0x03, 0x00, 0x00})) << "equal to the seed row";
    EXPECT_EQ(rows[2].bytes, (Bytes{0x02, 0x00, 0x02, 0xF5, 0xAA}));
    EXPECT_EQ(rows[3].bytes, (Bytes{0x03, 0x00, 0x02, 0x05, 0x01}));
    EXPECT_EQ(rows[4].bytes, (Bytes{0x03, 0x00, 0x00, 0x05, 0x00, 0x03})) << "repeat 4";
    EXPECT_EQ(rows[4].covered, 4);
    EXPECT_EQ(rows[4].repeat, 1);
}

TEST(AdaptiveRowEncoder, NeverDeltaCodesAFirstRow) {
    const Bytes zeros(12, 0);
    RowSource source({zeros, zeros}, 12, 8);
    GAdaptiveRowEncoder encoder(1, 0);
    auto rows = encodeAll(encoder, source);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].bytes, (Bytes{0x02, 0x00, 0x02, 0xF5, 0x00})) << "a zero row equals the zero seed";
    EXPECT_EQ(rows[1].bytes, (Bytes{0x03, 0x00, 0x00}));
    EXPECT_EQ(encoder.resetSeedRow(), 0);
    RowSource again({zeros}, 12, 8);
    encoder.setSource(&again);
    WORD rowNumber = 0;
    DWORD count = 0;
    BYTE repeat = 1;
    WORD covered = 1;
    Bytes buffer(encoder.rowBytes());
    encoder.readRow(buffer.data(), rowNumber, count, repeat, covered);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + count), (Bytes{0x02, 0x00, 0x02, 0xF5, 0x00}));
}

TEST(AdaptiveRowEncoder, PadsUncompressedRowsAndInvertsImageBytes) {
    RowSource source({range(1, 5)}, 5, 8);
    GAdaptiveRowEncoder encoder(4, 1);
    const auto rows = encodeAll(encoder, source);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bytes, (Bytes{0x00, 0x00, 0x08, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0, 0, 0}));
}

// Method-5 rows decoded as the printer does, the seed carried from row to
// row.
std::vector<Bytes> decodeAdaptive(const std::vector<EncodedRow>& rows, size_t length) {
    std::vector<Bytes> out;
    Bytes seed(length, 0);
    for (const EncodedRow& row : rows)
        decodeAdaptiveBlock(row.bytes, seed, out);
    return out;
}

TEST(AdaptiveRowEncoder, RowsDecodeBackAsThePrinterReadsThem) {
    std::mt19937 random(12);
    const size_t length = 97;
    std::vector<Bytes> rows;
    Bytes row(length, 0);
    for (int i = 0; i < 300; ++i) {
        const int kind = static_cast<int>(random() % 4);
        for (BYTE& b : row) {
            if (kind == 0)
                b = static_cast<BYTE>(random());                       // noise
            else if (kind == 1 && random() % 10 == 0)
                b = static_cast<BYTE>(random());                       // near the row before
            else if (kind == 2)
                b = static_cast<BYTE>(random() % 8 == 0 ? random() : 0);  // runs
        }
        rows.push_back(row);
    }
    RowSource source(rows, static_cast<SHORT>(length), 8);
    GAdaptiveRowEncoder encoder(1, 0);
    EXPECT_EQ(decodeAdaptive(encodeAll(encoder, source), length), rows);
}

TEST(DeltaRowEncoder, RowsDecodeBackAsThePrinterReadsThem) {
    std::mt19937 random(13);
    const size_t length = 700;
    std::vector<Bytes> rows;
    Bytes row(length, 0);
    for (int i = 0; i < 200; ++i) {
        for (BYTE& b : row)
            if (random() % (1 + i % 50) == 0)
                b = static_cast<BYTE>(random());
        rows.push_back(row);
    }
    RowSource source(rows, static_cast<SHORT>(length), 8);
    GDeltaRowEncoder encoder(1, 0, 0);
    Bytes seed(length, 0);
    std::vector<Bytes> decoded;
    for (const EncodedRow& encoded : encodeAll(encoder, source)) {
        applyDelta(encoded.bytes, seed);
        decoded.push_back(seed);
    }
    EXPECT_EQ(decoded, rows);
}

}  // namespace
