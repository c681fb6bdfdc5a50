#pragma once

// A tagged value as the stream sends it: one tag byte and one to four
// scalars, low byte first (internal to the stream library). Its size is
// known when the library is compiled, so a writer asks for room once for
// the whole value, or for a whole attribute or operator, and stores it
// unchecked; only near the end of the buffer does it go piece by piece.

#include <array>
#include <cstddef>
#include <cstdint>

#include "framework/core/real.h"
#include "pclxl/xl_data_types.h"
#include "pclxl/xl_geometry.h"
#include "pclxl/xl_stream_room.h"

template <class T, size_t N>
struct XLTaggedValue {
    static constexpr size_t kBytes = 1 + N * sizeof(T);

    XLDataType tag;
    std::array<T, N> values;
};

// The data type of each C++ value type the operator functions take.
inline XLTaggedValue<uint8_t, 1> xlTagged(uint8_t v) { return {XLDataType::UByte, {v}}; }
inline XLTaggedValue<uint16_t, 1> xlTagged(uint16_t v) { return {XLDataType::UInt16, {v}}; }
inline XLTaggedValue<int16_t, 1> xlTagged(int16_t v) { return {XLDataType::SInt16, {v}}; }
inline XLTaggedValue<uint32_t, 1> xlTagged(uint32_t v) { return {XLDataType::UInt32, {v}}; }
inline XLTaggedValue<int32_t, 1> xlTagged(int32_t v) { return {XLDataType::SInt32, {v}}; }
inline XLTaggedValue<float, 1> xlTagged(real v) { return {XLDataType::Real32, {realToFloat(v)}}; }

inline XLTaggedValue<uint8_t, 2> xlTagged(XLPoint<uint8_t> p) { return {XLDataType::UByteXY, {p.x, p.y}}; }
inline XLTaggedValue<uint16_t, 2> xlTagged(XLPoint<uint16_t> p) { return {XLDataType::UInt16XY, {p.x, p.y}}; }
inline XLTaggedValue<int16_t, 2> xlTagged(XLPoint<int16_t> p) { return {XLDataType::SInt16XY, {p.x, p.y}}; }
inline XLTaggedValue<uint32_t, 2> xlTagged(XLPoint<uint32_t> p) { return {XLDataType::UInt32XY, {p.x, p.y}}; }
inline XLTaggedValue<int32_t, 2> xlTagged(XLPoint<int32_t> p) { return {XLDataType::SInt32XY, {p.x, p.y}}; }
inline XLTaggedValue<float, 2> xlTagged(XLPoint<real> p) {
    return {XLDataType::Real32XY, {realToFloat(p.x), realToFloat(p.y)}};
}

// Boxes go in the order left, top, right, bottom.
template <class T>
XLTaggedValue<T, 4> xlTaggedBox(XLDataType tag, const XLBox<T>& b) {
    return {tag, {b.left, b.top, b.right, b.bottom}};
}
inline XLTaggedValue<uint8_t, 4> xlTagged(const XLBox<uint8_t>& b) { return xlTaggedBox(XLDataType::UByteBox, b); }
inline XLTaggedValue<uint16_t, 4> xlTagged(const XLBox<uint16_t>& b) { return xlTaggedBox(XLDataType::UInt16Box, b); }
inline XLTaggedValue<int16_t, 4> xlTagged(const XLBox<int16_t>& b) { return xlTaggedBox(XLDataType::SInt16Box, b); }
inline XLTaggedValue<uint32_t, 4> xlTagged(const XLBox<uint32_t>& b) { return xlTaggedBox(XLDataType::UInt32Box, b); }
inline XLTaggedValue<int32_t, 4> xlTagged(const XLBox<int32_t>& b) { return xlTaggedBox(XLDataType::SInt32Box, b); }
inline XLTaggedValue<float, 4> xlTagged(const XLBox<real>& b) {
    return {XLDataType::Real32Box, {realToFloat(b.left), realToFloat(b.top), realToFloat(b.right), realToFloat(b.bottom)}};
}

/// Stores a tagged value in room already made.
template <class T, size_t N>
void xlStoreTagged(XLStream* stream, const XLTaggedValue<T, N>& value) {
    xlStoreScalar(stream, static_cast<uint8_t>(value.tag));
    for (const T scalar : value.values)
        xlStoreScalar(stream, scalar);
}

/// Writes a tagged value: in one go when it fits, else its tag and each
/// scalar as pieces of their own.
template <class T, size_t N>
void xlPutTagged(XLStream* stream, const XLTaggedValue<T, N>& value) {
    if (xlHasRoom(stream, value.kBytes))
        return xlStoreTagged(stream, value);
    xlPutValue(stream, static_cast<uint8_t>(value.tag));
    for (const T scalar : value.values)
        xlPutValue(stream, scalar);
}

/// Stores an attribute identifier (0xF8 and the number) in room already
/// made; the number must be one the protocol defines.
inline void xlStoreAttributeId(XLStream* stream, uint8_t number) {
    xlStoreScalar(stream, static_cast<uint8_t>(XLDataType::AttributeId));
    xlStoreScalar(stream, number);
}
