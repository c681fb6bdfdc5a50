#pragma once

// Writers of tagged values (scalars, pairs, boxes, arrays), embedded-data
// lengths and embedded blocks. Each writes its tag and then its values low
// byte first, following the stream's room rule; on a dead stream they write
// nothing.
//
// Strict: a count or length its field cannot carry, or a value a narrower
// field cannot hold, kills the stream with kXLErrorValueTooLarge before
// anything of the value is written.

#include <cstddef>
#include <cstdint>

#include "framework/core/real.h"

struct XLStream;

void xlUByte(XLStream* stream, uint8_t value);
void xlUInt16(XLStream* stream, uint16_t value);
void xlSInt16(XLStream* stream, int16_t value);
void xlUInt32(XLStream* stream, uint32_t value);
void xlSInt32(XLStream* stream, int32_t value);
void xlReal32(XLStream* stream, real value);

void xlUByteXY(XLStream* stream, uint8_t x, uint8_t y);
void xlUInt16XY(XLStream* stream, uint16_t x, uint16_t y);
void xlSInt16XY(XLStream* stream, int16_t x, int16_t y);
void xlUInt32XY(XLStream* stream, uint32_t x, uint32_t y);
void xlSInt32XY(XLStream* stream, int32_t x, int32_t y);
void xlReal32XY(XLStream* stream, real x, real y);

// Boxes go in the order the four values are given (left, top, right, bottom).
void xlUByteBox(XLStream* stream, uint8_t a, uint8_t b, uint8_t c, uint8_t d);
void xlUInt16Box(XLStream* stream, uint16_t a, uint16_t b, uint16_t c, uint16_t d);
void xlSInt16Box(XLStream* stream, int16_t a, int16_t b, int16_t c, int16_t d);
void xlUInt32Box(XLStream* stream, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
void xlSInt32Box(XLStream* stream, int32_t a, int32_t b, int32_t c, int32_t d);
void xlReal32Box(XLStream* stream, real a, real b, real c, real d);

// Arrays: the array tag, the element count as a tagged uint16 (at most
// 65535 elements), then the elements.
void xlUByteArray(XLStream* stream, const uint8_t* values, size_t count);
/// A ubyte_array of 16-bit source values, each of which must lie in 0-255.
void xlUByteArrayFromWide(XLStream* stream, const int16_t* values, size_t count);
void xlUInt16Array(XLStream* stream, const uint16_t* values, size_t count);
void xlSInt16Array(XLStream* stream, const int16_t* values, size_t count);
void xlUInt32Array(XLStream* stream, const uint32_t* values, size_t count);
void xlSInt32Array(XLStream* stream, const int32_t* values, size_t count);
/// Kept in one buffer when it fits an empty one (a flush first if needed).
void xlReal32Array(XLStream* stream, const float* values, size_t count);

/// The length announcing embedded data: 0xFB and one byte below 256,
/// else 0xFA and four bytes. Lengths above 0xFFFFFFFF are refused.
void xlDataLength(XLStream* stream, size_t length);
/// Always the four-byte form.
void xlDataLength32(XLStream* stream, size_t length);

// Embedded blocks: the four-byte length form, then the data. The BE twins
// send each value high byte first and, like xlEmbeddedReal32, keep the data
// in one buffer when it fits an empty one.
void xlEmbeddedBytes(XLStream* stream, const uint8_t* data, size_t byteCount);
void xlEmbeddedUInt16(XLStream* stream, const uint16_t* values, size_t count);
void xlEmbeddedUInt32(XLStream* stream, const uint32_t* values, size_t count);
void xlEmbeddedReal32(XLStream* stream, const float* values, size_t count);
void xlEmbeddedUInt16BE(XLStream* stream, const uint16_t* values, size_t count);
void xlEmbeddedUInt32BE(XLStream* stream, const uint32_t* values, size_t count);
void xlEmbeddedReal32BE(XLStream* stream, const float* values, size_t count);
