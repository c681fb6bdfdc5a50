#pragma once

// Writers of untagged values, for the data inside embedded blocks. They
// follow the stream's room rule and write nothing on a dead stream.
//
// The chunked writers (bytes, low bytes, uint16 and uint32 arrays) copy as
// many whole elements as fit, flush and go on, so they take data of any
// length. The real32 array and the high-byte-first array writers keep an
// array in one buffer when it fits an empty one, flushing first if needed;
// a longer array still goes through, in whole-element pieces.

#include <cstddef>
#include <cstdint>

#include "framework/core/real.h"

struct XLStream;

void xlRawByte(XLStream* stream, uint8_t value);
void xlRawUInt16(XLStream* stream, uint16_t value);
void xlRawUInt32(XLStream* stream, uint32_t value);
void xlRawReal32(XLStream* stream, real value);
void xlRawUInt16BE(XLStream* stream, uint16_t value);
void xlRawUInt32BE(XLStream* stream, uint32_t value);
void xlRawReal32BE(XLStream* stream, real value);

void xlRawBytes(XLStream* stream, const uint8_t* data, size_t count);
/// One byte per 16-bit value; every value must lie in 0-255, else the stream
/// dies with kXLErrorValueTooLarge and nothing of the array is written.
void xlRawLowBytes(XLStream* stream, const uint16_t* values, size_t count);
void xlRawUInt16Array(XLStream* stream, const uint16_t* values, size_t count);
void xlRawUInt32Array(XLStream* stream, const uint32_t* values, size_t count);
void xlRawReal32Array(XLStream* stream, const float* values, size_t count);
void xlRawUInt16ArrayBE(XLStream* stream, const uint16_t* values, size_t count);
void xlRawUInt32ArrayBE(XLStream* stream, const uint32_t* values, size_t count);
void xlRawReal32ArrayBE(XLStream* stream, const float* values, size_t count);
