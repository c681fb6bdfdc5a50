/*
 * Puts typed values on the stream: scalars, pairs and boxes as one tagged value, arrays as a head
 * and elements, embedded data as a length and elements. Array and block writers first check the
 * count or length against its field, and only a true result lets the elements follow, so a refusal
 * leaves no head without its data. Errors are recorded in the stream, not returned to the caller.
 */
#include "pclxl/xl_value_writers.h"

#include <limits>

#include "pclxl/xl_data_types.h"
#include "pclxl/xl_stream_room.h"
#include "pclxl/xl_tagged_value.h"

namespace {

constexpr size_t kMaxArrayCount = std::numeric_limits<uint16_t>::max();
constexpr size_t kMaxDataLength = std::numeric_limits<uint32_t>::max();

// Refuses a count its uint16 field cannot carry; otherwise writes the
// array tag and the tagged count.
bool putArrayHead(XLStream* stream, XLDataType tag, size_t count) {
    if (count > kMaxArrayCount) {
        xlRecordError(stream, kXLErrorValueTooLarge);
        return false;
    }
    const auto taggedCount = xlTagged(static_cast<uint16_t>(count));
    // One room test covers the tag (the 1) and the tagged count together, after which both are
    // stored directly; without that room the put calls below write them one after the other.
    if (xlHasRoom(stream, 1 + taggedCount.kBytes)) {
        xlStoreScalar(stream, static_cast<uint8_t>(tag));
        xlStoreTagged(stream, taggedCount);
        return true;
    }
    xlPutValue(stream, static_cast<uint8_t>(tag));
    xlPutTagged(stream, taggedCount);
    // True means the count was accepted, not that the bytes went out: the put calls report nothing
    // here.
    return true;
}

// The tag is passed apart from T and nothing compares the two, so each caller must name the array
// type that matches its pointer. A zero count still writes the head.
template <class T>
void putArray(XLStream* stream, XLDataType tag, const T* values, size_t count) {
    if (putArrayHead(stream, tag, count))
        xlPutElements(stream, values, count);
}

// Refuses a block whose byte length its uint32 field cannot carry;
// otherwise writes the four-byte length.
bool putBlockLength(XLStream* stream, size_t count, size_t elementSize) {
    // Dividing the limit avoids the product count * elementSize, which could wrap. For four-byte
    // elements the limit is 4294967295 / 4 = 1073741823 values, or 4294967292 bytes.
    if (count > kMaxDataLength / elementSize) {
        xlRecordError(stream, kXLErrorValueTooLarge);
        return false;
    }
    xlDataLength32(stream, count * elementSize);
    return true;
}

template <class T>
void putBlock(XLStream* stream, const T* values, size_t count) {
    if (putBlockLength(stream, count, sizeof(T)))
        xlPutElements(stream, values, count);
}

// The order applies to the elements alone; the length before them takes the same path as in
// putBlock.
template <class T>
void putWholeBlock(XLStream* stream, const T* values, size_t count, XLByteOrder order) {
    if (putBlockLength(stream, count, sizeof(T)))
        xlPutWholeElements(stream, values, count, order);
}

}  // namespace

// The tag follows from the C++ type of the argument, so changing a parameter type here changes the
// tag in the stream.
void xlUByte(XLStream* s, uint8_t v) { xlPutTagged(s, xlTagged(v)); }
void xlUInt16(XLStream* s, uint16_t v) { xlPutTagged(s, xlTagged(v)); }
void xlSInt16(XLStream* s, int16_t v) { xlPutTagged(s, xlTagged(v)); }
void xlUInt32(XLStream* s, uint32_t v) { xlPutTagged(s, xlTagged(v)); }
void xlSInt32(XLStream* s, int32_t v) { xlPutTagged(s, xlTagged(v)); }
void xlReal32(XLStream* s, real v) { xlPutTagged(s, xlTagged(v)); }

void xlUByteXY(XLStream* s, uint8_t x, uint8_t y) { xlPutTagged(s, xlTagged(XLPoint<uint8_t>{x, y})); }
void xlUInt16XY(XLStream* s, uint16_t x, uint16_t y) { xlPutTagged(s, xlTagged(XLPoint<uint16_t>{x, y})); }
void xlSInt16XY(XLStream* s, int16_t x, int16_t y) { xlPutTagged(s, xlTagged(XLPoint<int16_t>{x, y})); }
void xlUInt32XY(XLStream* s, uint32_t x, uint32_t y) { xlPutTagged(s, xlTagged(XLPoint<uint32_t>{x, y})); }
void xlSInt32XY(XLStream* s, int32_t x, int32_t y) { xlPutTagged(s, xlTagged(XLPoint<int32_t>{x, y})); }
void xlReal32XY(XLStream* s, real x, real y) { xlPutTagged(s, xlTagged(XLPoint<real>{x, y})); }

void xlUByteBox(XLStream* s, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    xlPutTagged(s, xlTagged(XLBox<uint8_t>{a, b, c, d}));
}
void xlUInt16Box(XLStream* s, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    xlPutTagged(s, xlTagged(XLBox<uint16_t>{a, b, c, d}));
}
void xlSInt16Box(XLStream* s, int16_t a, int16_t b, int16_t c, int16_t d) {
    xlPutTagged(s, xlTagged(XLBox<int16_t>{a, b, c, d}));
}
void xlUInt32Box(XLStream* s, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    xlPutTagged(s, xlTagged(XLBox<uint32_t>{a, b, c, d}));
}
void xlSInt32Box(XLStream* s, int32_t a, int32_t b, int32_t c, int32_t d) {
    xlPutTagged(s, xlTagged(XLBox<int32_t>{a, b, c, d}));
}
void xlReal32Box(XLStream* s, real a, real b, real c, real d) {
    xlPutTagged(s, xlTagged(XLBox<real>{a, b, c, d}));
}

void xlUByteArray(XLStream* s, const uint8_t* values, size_t count) {
    putArray(s, XLDataType::UByteArray, values, count);
}

void xlUByteArrayFromWide(XLStream* s, const int16_t* values, size_t count) {
    // The range test runs before the head is written: {5, 300} is refused with nothing sent, where
    // the reverse order would leave a head announcing two elements that never come.
    if (xlFitsBytes(s, values, count) && putArrayHead(s, XLDataType::UByteArray, count))
        xlPutByteValues(s, values, count);
}

void xlUInt16Array(XLStream* s, const uint16_t* values, size_t count) {
    putArray(s, XLDataType::UInt16Array, values, count);
}
void xlSInt16Array(XLStream* s, const int16_t* values, size_t count) {
    putArray(s, XLDataType::SInt16Array, values, count);
}
void xlUInt32Array(XLStream* s, const uint32_t* values, size_t count) {
    putArray(s, XLDataType::UInt32Array, values, count);
}
void xlSInt32Array(XLStream* s, const int32_t* values, size_t count) {
    putArray(s, XLDataType::SInt32Array, values, count);
}

void xlReal32Array(XLStream* s, const float* values, size_t count) {
    if (putArrayHead(s, XLDataType::Real32Array, count))
        xlPutWholeElements(s, values, count);
}

void xlDataLength(XLStream* s, size_t length) {
    // The length tag is given by hand because xlTagged would mark the byte as an ordinary ubyte.
    // 255 takes this short form, 256 the long one.
    if (length < 256)
        return xlPutTagged(s, XLTaggedValue<uint8_t, 1>{XLDataType::DataLengthByte, {static_cast<uint8_t>(length)}});
    xlDataLength32(s, length);
}

void xlDataLength32(XLStream* s, size_t length) {
    // Tested before the cast, which would otherwise cut 0x100000001 to 1.
    if (length > kMaxDataLength)
        return xlRecordError(s, kXLErrorValueTooLarge);
    xlPutTagged(s, XLTaggedValue<uint32_t, 1>{XLDataType::DataLength, {static_cast<uint32_t>(length)}});
}

void xlEmbeddedBytes(XLStream* s, const uint8_t* data, size_t byteCount) {
    putBlock(s, data, byteCount);
}
// The length written counts bytes, not values: three uint16 values give a length of 6.
void xlEmbeddedUInt16(XLStream* s, const uint16_t* values, size_t count) {
    putBlock(s, values, count);
}
void xlEmbeddedUInt32(XLStream* s, const uint32_t* values, size_t count) {
    putBlock(s, values, count);
}
void xlEmbeddedReal32(XLStream* s, const float* values, size_t count) {
    putWholeBlock(s, values, count, XLByteOrder::LowFirst);
}
void xlEmbeddedUInt16BE(XLStream* s, const uint16_t* values, size_t count) {
    putWholeBlock(s, values, count, XLByteOrder::HighFirst);
}
void xlEmbeddedUInt32BE(XLStream* s, const uint32_t* values, size_t count) {
    putWholeBlock(s, values, count, XLByteOrder::HighFirst);
}
void xlEmbeddedReal32BE(XLStream* s, const float* values, size_t count) {
    putWholeBlock(s, values, count, XLByteOrder::HighFirst);
}
