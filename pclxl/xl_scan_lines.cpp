/*
 * Encodes scan lines for the ScanLineRel operator, either one line per operator or several
 * gathered in the caller's word array. A new line is measured both in batch words and in output
 * bytes; if either runs short, the batch is flushed and the line tried again, and one that still
 * does not fit is sent by itself, so lines leave in the order they came. The caller resets a batch
 * before its first line and flushes it after the last, or the lines still gathered are never
 * written.
 */
#include "pclxl/xl_scan_lines.h"

#include <algorithm>
#include <limits>

#include "pclxl/xl_attribute_writers.h"
#include "pclxl/xl_image_operators.h"
#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_stream_room.h"

namespace {

constexpr size_t kMaxWord = std::numeric_limits<uint16_t>::max();
constexpr uint8_t kBlockStart = 3;
constexpr uint8_t kBytePairs = 0;
constexpr uint8_t kWordPairs = 2;
constexpr size_t kRecordHeaderBytes = 7;  // two values, the pair count, the pair type
// Capacity 10 leaves 5 words after the batch header. A record takes 4 words plus 2 per pair, so at
// 10 just a line without pairs fits; one pair needs capacity 11.
constexpr uint16_t kMinCapacity = 10;

// The batch's header words, and where its records start.
constexpr size_t kCapacity = 0;
constexpr size_t kNextFree = 1;
constexpr size_t kFirstRecord = 2;
constexpr size_t kByteCount = 3;
constexpr size_t kRecordCount = 4;
constexpr uint16_t kRecords = 5;

// An empty range answers true, so a line without pairs is typed as byte pairs.
bool allBytes(const uint16_t* values, size_t count) {
    return std::all_of(values, values + count, [](uint16_t v) { return v <= 255; });
}

// Callers and batch words keep first before second; the swap to wire order happens here alone. The
// fields take 2 + 2 + 2 + 1 = 7 bytes, which kRecordHeaderBytes must match.
void recordHeader(XLStream* s, uint16_t first, uint16_t second, size_t pairCount, uint8_t type) {
    xlRawUInt16(s, second);
    xlRawUInt16(s, first);
    xlRawUInt16(s, static_cast<uint16_t>(pairCount));
    xlRawByte(s, type);
}

void pairValues(XLStream* s, uint8_t type, const uint16_t* values, size_t count) {
    if (type == kBytePairs)
        xlRawLowBytes(s, values, count);
    else
        xlRawUInt16Array(s, values, count);
}

// The batch's header words can be trusted only while they describe a batch
// that lies inside its capacity.
bool usable(const uint16_t* batch) {
    return batch[kCapacity] >= kMinCapacity && batch[kNextFree] >= kRecords &&
           batch[kNextFree] <= batch[kCapacity];
}

// The byte count is a 16-bit word too: a line that would overflow it waits
// for the next batch like one that lacks words.
bool fits(const uint16_t* batch, size_t words, size_t bytes) {
    // usable must be tested first: with a next free word above the capacity, the unsigned
    // difference would wrap to a huge room.
    return usable(batch) && words <= size_t{batch[kCapacity]} - batch[kNextFree] &&
           bytes <= kMaxWord - batch[kByteCount];
}

void sendAlone(XLStream* s, uint16_t first, uint16_t second, const uint16_t* pairs,
               size_t pairCount) {
    xlBeginScan(s);
    xlScanLineRel(s, first, second, pairs, pairCount);
    xlEndScan(s);
}

// Needs a true answer from fits, which also keeps both 16-bit sums from wrapping. Values take a
// full word each even for byte pairs: three byte pairs use 4 + 6 = 10 words but 7 + 6 = 13 bytes,
// so an empty batch goes from next free word 5 to 15 and from byte count 1 to 14.
void append(uint16_t* batch, uint16_t first, uint16_t second, const uint16_t* pairs,
            size_t pairCount, uint8_t type, size_t bytes) {
    uint16_t* record = batch + batch[kNextFree];
    record[0] = first;
    record[1] = second;
    record[2] = static_cast<uint16_t>(pairCount);
    record[3] = type;
    std::copy(pairs, pairs + 2 * pairCount, record + 4);
    batch[kNextFree] = static_cast<uint16_t>(batch[kNextFree] + 4 + 2 * pairCount);
    batch[kByteCount] = static_cast<uint16_t>(batch[kByteCount] + bytes);
    ++batch[kRecordCount];
}

// Writes the records between word 5 and the next free word; a record that
// claims more words than remain ends the walk rather than read past them.
void batchedRecords(XLStream* s, const uint16_t* batch) {
    const uint16_t* at = batch + kRecords;
    const uint16_t* const end = batch + batch[kNextFree];
    while (end - at >= 4) {
        const size_t pairCount = at[2];
        const size_t values = 2 * pairCount;
        if (static_cast<size_t>(end - at - 4) < values)
            return;
        recordHeader(s, at[0], at[1], pairCount, static_cast<uint8_t>(at[3]));
        pairValues(s, static_cast<uint8_t>(at[3]), at + 4, values);
        at += 4 + values;
    }
}

}  // namespace

void xlScanLineRelHeader(XLStream* s, uint16_t first, uint16_t second, size_t pairCount) {
    if (pairCount > kMaxWord)
        return xlRecordError(s, kXLErrorValueTooLarge);
    xlOperator(s, XLOperator::ScanLineRel);
    // The length is fixed before the pairs are seen, so they count as words even if all would fit
    // bytes: two pairs give 2 * 4 + 1 + 7 = 16.
    xlDataLength(s, pairCount * 4 + 1 + kRecordHeaderBytes);
    xlRawByte(s, kBlockStart);
    recordHeader(s, first, second, pairCount, kWordPairs);
}

void xlScanLineRel(XLStream* s, uint16_t first, uint16_t second, const uint16_t* pairs,
                   size_t pairCount) {
    if (pairCount > kMaxWord)
        return xlRecordError(s, kXLErrorValueTooLarge);
    const size_t values = 2 * pairCount;
    const uint8_t type = allBytes(pairs, values) ? kBytePairs : kWordPairs;
    // Two pairs are 4 values: 4 bytes and a data length of 12, or 8 bytes and 16 once a value
    // exceeds 255.
    const size_t dataBytes = type == kBytePairs ? values : 2 * values;
    xlOperator(s, XLOperator::ScanLineRel);
    xlDataLength(s, dataBytes + 1 + kRecordHeaderBytes);
    xlRawByte(s, kBlockStart);
    recordHeader(s, first, second, pairCount, type);
    pairValues(s, type, pairs, values);
}

void xlResetScanBatch(xlScanBatch batch, uint16_t capacity) {
    if (capacity < kMinCapacity) {
        // Capacity 0 fails usable, so the other words need not exist or be set.
        batch[kCapacity] = 0;
        return;
    }
    batch[kCapacity] = capacity;
    batch[kNextFree] = kRecords;
    batch[kFirstRecord] = kRecords;
    batch[kByteCount] = 1;  // the block's leading byte 3
    batch[kRecordCount] = 0;
}

void xlAddScanLine(XLStream* s, uint16_t first, uint16_t second, const uint16_t* pairs,
                   size_t pairCount, xlScanBatch batch) {
    if (pairCount > kMaxWord)
        return xlRecordError(s, kXLErrorValueTooLarge);
    const size_t values = 2 * pairCount;
    const uint8_t type = allBytes(pairs, values) ? kBytePairs : kWordPairs;
    const size_t bytes = (type == kBytePairs ? values : 2 * values) + kRecordHeaderBytes;
    const size_t words = values + 4;
    if (!fits(batch, words, bytes))
        xlFlushScanBatch(s, batch);
    // Fails again for an unusable batch, which the flush leaves alone, and for a line too large
    // for an empty one: 16382 word pairs need 1 + 7 + 65528 = 65536 bytes, one more than the count
    // can hold.
    if (!fits(batch, words, bytes))
        return sendAlone(s, first, second, pairs, pairCount);
    append(batch, first, second, pairs, pairCount, type, bytes);
}

void xlFlushScanBatch(XLStream* s, xlScanBatch batch) {
    if (!usable(batch) || batch[kRecordCount] == 0)
        return;
    xlBeginScan(s);
    // Left out for a single record, so a batch of one line gives the same bytes as sendAlone.
    if (batch[kRecordCount] > 1)
        xlAttr(s, XLAttribute::NumberOfScanLines, batch[kRecordCount]);
    xlOperator(s, XLOperator::ScanLineRel);
    xlDataLength(s, batch[kByteCount]);
    xlRawByte(s, kBlockStart);
    batchedRecords(s, batch);
    // Happens even when the stream has died, so the gathered lines are not kept for another try.
    xlResetScanBatch(batch, batch[kCapacity]);
    xlEndScan(s);
}
