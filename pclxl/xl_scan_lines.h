#pragma once

// Scan-line data for ScanLineRel: one block starting with the byte 3 and
// holding one or more records. A record is two caller values (the second
// is always written first), the number of x pairs, the pair type (0: byte
// pairs, 2: uint16 pairs) and the pairs; every header value is untagged.
//
// The batch gathers several lines into one ScanLineRel between BeginScan
// and EndScan. It is a caller-owned array of 16-bit words: word 0 the
// capacity in words, 1 the next free word, 2 the first record word (5), 3
// the block's byte count, 4 the number of records; records follow from
// word 5 as first, second, pair count, pair type, pairs. A capacity below
// 10 makes the batch unusable, and every line then goes alone.

#include <cstddef>
#include <cstdint>

struct XLStream;

/// A scan-line batch: points to the caller's words (see above).
using xlScanBatch = uint16_t*;

/// ScanLineRel, the data length, the byte 3 and one record header for
/// pairCount uint16 pairs; the caller then writes exactly those pairs.
void xlScanLineRelHeader(XLStream* s, uint16_t first, uint16_t second, size_t pairCount);

/// A complete one-record ScanLineRel. pairs holds 2 x pairCount values; they
/// go as bytes when every one is at most 255.
void xlScanLineRel(XLStream* s, uint16_t first, uint16_t second, const uint16_t* pairs,
                   size_t pairCount);

/// Empties the batch; batch must hold capacity words (at least one).
void xlResetScanBatch(xlScanBatch batch, uint16_t capacity);

/// Adds a line, flushing the batch first when it is full. A line the batch
/// cannot take even when empty goes alone between BeginScan and EndScan.
void xlAddScanLine(XLStream* s, uint16_t first, uint16_t second, const uint16_t* pairs,
                   size_t pairCount, xlScanBatch batch);

/// Writes the batched lines as BeginScan, one ScanLineRel and EndScan, and
/// empties the batch. Nothing for an empty or unusable batch.
void xlFlushScanBatch(XLStream* s, xlScanBatch batch);
