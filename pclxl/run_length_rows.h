#pragma once

// Run-length rows for raster data: the PackBits scheme that PCL XL names
// run-length compression. Runs are taken left to right, up to 127 bytes
// each: a repeat run goes as 1 - count (a signed byte) and the byte, a
// literal run as count - 1 and its bytes. A row whose length is not a
// multiple of 4 is padded with encoded zero bytes (one zero as 00 00, two
// or three as FF 00 or FE 00), so the decoded row is a whole number of
// 32-bit words.

#include <cstddef>
#include <cstdint>

struct XLStream;

/// Sets *outSize to the size xlEncodeRLERow would write for the row,
/// padding included, without writing anything.
void xlEstimateRLERow(const uint8_t* row, size_t length, size_t* outSize);

/// Writes the encoded row (untagged) into the stream and sets *outSize to
/// its size. With a non-zero limit a row is given up when the size reached
/// before one of its runs (the padding counted before the last run) is at
/// least limit: then nothing at all is written and *outSize is 0, so the
/// caller can send the row another way.
void xlEncodeRLERow(XLStream* s, size_t limit, const uint8_t* row, size_t length,
                    size_t* outSize);
