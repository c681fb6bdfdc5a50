/*
 * Gives untagged values a set of plain named writers over the templates of xl_stream_room.h. Each
 * function only picks the element type, the byte order and whether an array may be split freely or
 * should stay whole; the room handling is left to the templates.
 */
#include "pclxl/xl_raw_writers.h"

#include "pclxl/xl_stream_room.h"

namespace {
// Passed by the BE writers; the others omit the argument and take the default order.
constexpr XLByteOrder kHigh = XLByteOrder::HighFirst;
}

void xlRawByte(XLStream* stream, uint8_t value) { xlPutValue(stream, value); }
void xlRawUInt16(XLStream* stream, uint16_t value) { xlPutValue(stream, value); }
void xlRawUInt32(XLStream* stream, uint32_t value) { xlPutValue(stream, value); }
// Narrowed to float first, so that four bytes go out whatever type real is.
void xlRawReal32(XLStream* stream, real value) { xlPutValue(stream, realToFloat(value)); }
void xlRawUInt16BE(XLStream* stream, uint16_t value) { xlPutValue(stream, value, kHigh); }
void xlRawUInt32BE(XLStream* stream, uint32_t value) { xlPutValue(stream, value, kHigh); }
void xlRawReal32BE(XLStream* stream, real value) { xlPutValue(stream, realToFloat(value), kHigh); }

void xlRawBytes(XLStream* stream, const uint8_t* data, size_t count) {
    xlPutElements(stream, data, count);
}

void xlRawLowBytes(XLStream* stream, const uint16_t* values, size_t count) {
    // Checks the whole array before the first byte is written, so that a value such as 256 late in
    // the array can't leave part of it in the stream.
    if (xlFitsBytes(stream, values, count))
        xlPutByteValues(stream, values, count);
}

void xlRawUInt16Array(XLStream* stream, const uint16_t* values, size_t count) {
    xlPutElements(stream, values, count);
}

void xlRawUInt32Array(XLStream* stream, const uint32_t* values, size_t count) {
    xlPutElements(stream, values, count);
}

void xlRawReal32Array(XLStream* stream, const float* values, size_t count) {
    // Unlike the integer arrays above, kept in one buffer where possible.
    xlPutWholeElements(stream, values, count);
}

void xlRawUInt16ArrayBE(XLStream* stream, const uint16_t* values, size_t count) {
    xlPutWholeElements(stream, values, count, kHigh);
}

void xlRawUInt32ArrayBE(XLStream* stream, const uint32_t* values, size_t count) {
    xlPutWholeElements(stream, values, count, kHigh);
}

void xlRawReal32ArrayBE(XLStream* stream, const float* values, size_t count) {
    xlPutWholeElements(stream, values, count, kHigh);
}
