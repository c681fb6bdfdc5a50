#include "pclxl/xl_scan_lines.h"

#include <optional>

#include <gtest/gtest.h>

#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_stream.h"
#include "tests/pclxl/xl_operator_cases.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/pclxl/xl_test_support.h"

namespace {

struct Line {
    uint16_t first = 0;
    uint16_t second = 0;
    std::vector<uint16_t> pairs;  // two values per pair
    bool operator==(const Line&) const = default;
};

// Parses a ScanLineRel data block; nothing when it is malformed.
std::optional<std::vector<Line>> parseBlock(const std::vector<uint8_t>& data) {
    if (data.empty() || data[0] != 3)
        return std::nullopt;
    std::vector<Line> lines;
    size_t at = 1;
    auto word = [&](size_t i) { return static_cast<uint16_t>(data[i] | data[i + 1] << 8); };
    while (at < data.size()) {
        if (data.size() - at < 7)
            return std::nullopt;
        Line line;
        line.second = word(at);
        line.first = word(at + 2);
        const size_t count = word(at + 4);
        const uint8_t type = data[at + 6];
        at += 7;
        const size_t size = type == 0 ? 1 : type == 2 ? 2 : 0;
        if (size == 0 || data.size() - at < 2 * count * size)
            return std::nullopt;
        for (size_t i = 0; i < 2 * count; ++i, at += size)
            line.pairs.push_back(size == 1 ? data[at] : word(at));
        lines.push_back(line);
    }
    return lines;
}

// Reads a stream of BeginScan / ScanLineRel / EndScan groups back into its
// lines, checking the group structure and NumberOfScanLines on the way.
std::vector<Line> readScanGroups(const std::vector<uint8_t>& bytes, size_t* groups) {
    const XLReadResult read = readXL(bytes);
    EXPECT_EQ(read.fault, "") << "at " << read.faultOffset;
    std::vector<Line> lines;
    *groups = 0;
    for (size_t i = 0; i < read.ops.size(); i += 3) {
        if (read.ops.size() - i < 3) {
            ADD_FAILURE() << "incomplete scan group";
            break;
        }
        EXPECT_EQ(read.ops[i], (XLOp{xlop::kBeginScan, {}, false, {}}));
        EXPECT_EQ(read.ops[i + 2], (XLOp{xlop::kEndScan, {}, false, {}}));
        const XLOp& scan = read.ops[i + 1];
        EXPECT_EQ(scan.code, xlop::kScanLineRel);
        const auto block = parseBlock(scan.data);
        EXPECT_TRUE(block.has_value());
        if (!block)
            break;
        const std::vector<XLAttr> count =
            block->size() > 1
                ? std::vector<XLAttr>{{xlattr::kNumberOfScanLines, {xltype::kUInt16, {double(block->size())}}}}
                : std::vector<XLAttr>{};
        EXPECT_EQ(scan.attributes, count);
        lines.insert(lines.end(), block->begin(), block->end());
        ++*groups;
    }
    return lines;
}

TEST(XLScanLines, HeaderAnnouncesWordPairsForTheCallerToWrite) {
    EXPECT_EQ(hexWritten([](XLStream* s) {
                  xlScanLineRelHeader(s, 0x0102, 0x0304, 2);
                  const uint16_t pairs[4] = {1, 2, 0x100, 4};
                  xlRawUInt16Array(s, pairs, 4);
              }),
              "B9 FB 10 03 04 03 02 01 02 00 02 01 00 02 00 00 01 04 00");
}

TEST(XLScanLines, ALineGoesAsBytePairsWhenEveryValueFitsAByte) {
    static const uint16_t small[4] = {5, 255, 0, 7};
    static const uint16_t large[2] = {5, 256};
    EXPECT_EQ(hexWritten([](XLStream* s) { xlScanLineRel(s, 1, 2, small, 2); }),
              "B9 FB 0C 03 02 00 01 00 02 00 00 05 FF 00 07");
    EXPECT_EQ(hexWritten([](XLStream* s) { xlScanLineRel(s, 1, 2, large, 1); }),
              "B9 FB 0C 03 02 00 01 00 01 00 02 05 00 00 01");
}

TEST(XLScanBatch, BatchesLinesIntoOneScanLineRelWithTheirCount) {
    std::vector<uint16_t> batch(100);
    xlResetScanBatch(batch.data(), 100);
    static const uint16_t a[2] = {1, 2};
    static const uint16_t b[2] = {3, 300};
    EXPECT_EQ(hexWritten([&](XLStream* s) {
                  xlAddScanLine(s, 10, 20, a, 1, batch.data());
                  xlAddScanLine(s, 11, 21, b, 1, batch.data());
                  xlFlushScanBatch(s, batch.data());
                  xlFlushScanBatch(s, batch.data());  // empty now: nothing more
              }),
              "B6 C1 02 00 F8 73 B9 FB 15 03 "
              "14 00 0A 00 01 00 00 01 02 "
              "15 00 0B 00 01 00 02 03 00 2C 01 "
              "B8");
}

TEST(XLScanBatch, ALoneBatchedLineHasNoLineCount) {
    std::vector<uint16_t> batch(20);
    xlResetScanBatch(batch.data(), 20);
    static const uint16_t a[2] = {1, 2};
    EXPECT_EQ(hexWritten([&](XLStream* s) {
                  xlAddScanLine(s, 10, 20, a, 1, batch.data());
                  xlFlushScanBatch(s, batch.data());
              }),
              "B6 B9 FB 0A 03 14 00 0A 00 01 00 00 01 02 B8");
}

TEST(XLScanBatch, ACapacityBelowTenSendsEveryLineAlone) {
    for (const uint16_t capacity : {uint16_t{1}, uint16_t{8}, uint16_t{9}}) {
        SCOPED_TRACE(capacity);
        std::vector<uint16_t> batch(capacity, 0xEEEE);
        xlResetScanBatch(batch.data(), capacity);
        static const uint16_t a[2] = {1, 2};
        const std::vector<uint8_t> bytes = bytesWritten([&](XLStream* s) {
            xlAddScanLine(s, 10, 20, a, 1, batch.data());
            xlAddScanLine(s, 11, 21, a, 1, batch.data());
            xlFlushScanBatch(s, batch.data());
        });
        EXPECT_EQ(hex(bytes),
                  "B6 B9 FB 0A 03 14 00 0A 00 01 00 00 01 02 B8 "
                  "B6 B9 FB 0A 03 15 00 0B 00 01 00 00 01 02 B8");
        for (size_t i = 1; i < batch.size(); ++i)
            EXPECT_EQ(batch[i], 0xEEEE);  // an unusable batch is not written past word 0
    }
}

std::vector<Line> drawLines(Rand& rand, size_t count, size_t maxPairs) {
    std::vector<Line> lines(count);
    for (Line& line : lines) {
        line.first = rand.u16();
        line.second = rand.u16();
        line.pairs.resize(2 * rand.below(maxPairs + 1));
        const bool small = rand.below(2) == 0;
        for (uint16_t& v : line.pairs)
            v = small ? rand.u8() : rand.u16();
    }
    return lines;
}

// As a writer sends a band: every line through the batch, then the rest of
// the batch flushed.
void addThroughBatch(XLStream* s, const std::vector<Line>& lines, std::vector<uint16_t>& batch) {
    for (const Line& line : lines)
        xlAddScanLine(s, line.first, line.second, line.pairs.data(), line.pairs.size() / 2, batch.data());
    xlFlushScanBatch(s, batch.data());
}

TEST(XLScanBatch, RandomLinesComeBackInOrderWhateverTheCapacity) {
    for (const uint16_t capacity : {uint16_t{8}, uint16_t{10}, uint16_t{37}, uint16_t{500}}) {
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(testing::Message() << "capacity " << capacity << " seed " << seed);
            Rand rand(seed);
            const std::vector<Line> lines = drawLines(rand, 60, 30);
            std::vector<uint16_t> batch(capacity);
            xlResetScanBatch(batch.data(), capacity);
            const std::vector<uint8_t> bytes =
                bytesWritten([&](XLStream* s) { addThroughBatch(s, lines, batch); }, 29);
            size_t groups = 0;
            EXPECT_EQ(readScanGroups(bytes, &groups), lines);
            if (capacity < 10) {
                EXPECT_EQ(groups, lines.size());
            }
        }
    }
}

// The block's byte count is a 16-bit word: a full-capacity batch of wide
// lines must start a new block before that count would wrap.
TEST(XLScanBatch, ABlockNeverOutgrowsItsSixteenBitByteCount) {
    Rand rand(7);
    std::vector<Line> lines(12);
    for (Line& line : lines) {
        line.first = rand.u16();
        line.pairs.assign(2 * 3000, 0);
        for (uint16_t& v : line.pairs)
            v = static_cast<uint16_t>(256 + rand.u8());
    }
    std::vector<uint16_t> batch(65535);
    xlResetScanBatch(batch.data(), 65535);
    const std::vector<uint8_t> bytes = bytesWritten([&](XLStream* s) { addThroughBatch(s, lines, batch); });
    size_t groups = 0;
    EXPECT_EQ(readScanGroups(bytes, &groups), lines);
    EXPECT_GT(groups, 1u);
}

TEST(XLScanBatch, ALineTooLargeForTheBatchGoesAloneBetweenTheBatchedOnes) {
    std::vector<uint16_t> batch(30);
    xlResetScanBatch(batch.data(), 30);
    Rand rand(3);
    std::vector<Line> lines = drawLines(rand, 2, 3);
    Line big;
    big.first = 9;
    big.pairs.assign(2 * 20, 7);
    lines.insert(lines.begin() + 1, big);
    const std::vector<uint8_t> bytes = bytesWritten([&](XLStream* s) { addThroughBatch(s, lines, batch); });
    size_t groups = 0;
    EXPECT_EQ(readScanGroups(bytes, &groups), lines);
    EXPECT_EQ(groups, 3u);
}

}  // namespace
