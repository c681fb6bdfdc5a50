#pragma once

// The one-byte tags that precede every value in the stream, and the tags of
// attribute identifiers and embedded-data lengths.

#include <cstdint>

enum class XLDataType : uint8_t {
    UByte = 0xC0,
    UInt16 = 0xC1,
    UInt32 = 0xC2,
    SInt16 = 0xC3,
    SInt32 = 0xC4,
    Real32 = 0xC5,
    UByteArray = 0xC8,
    UInt16Array = 0xC9,
    UInt32Array = 0xCA,
    SInt16Array = 0xCB,
    SInt32Array = 0xCC,
    Real32Array = 0xCD,
    UByteXY = 0xD0,
    UInt16XY = 0xD1,
    UInt32XY = 0xD2,
    SInt16XY = 0xD3,
    SInt32XY = 0xD4,
    Real32XY = 0xD5,
    UByteBox = 0xE0,
    UInt16Box = 0xE1,
    UInt32Box = 0xE2,
    SInt16Box = 0xE3,
    SInt32Box = 0xE4,
    Real32Box = 0xE5,
    AttributeId = 0xF8,
    DataLength = 0xFA,
    DataLengthByte = 0xFB,
};
