#pragma once

// What every operator function is made of (internal to the stream library):
// an attribute is its tagged value followed by its identifier, and the
// operator byte comes last. The overloads pick the data type from the C++
// type of the value, so a variant's wire types are fixed by its signature.

#include <cstddef>
#include <cstdint>

#include "pclxl/xl_geometry.h"
#include "pclxl/xl_protocol_ids.h"
#include "pclxl/xl_stream.h"
#include "pclxl/xl_value_writers.h"

inline void xlOperator(XLStream* s, XLOperator code) {
    xlWriteOperator(s, static_cast<uint8_t>(code));
}

inline void xlId(XLStream* s, XLAttribute id) {
    xlWriteAttribute(s, static_cast<uint8_t>(id));
}

inline void xlValue(XLStream* s, uint8_t v) { xlUByte(s, v); }
inline void xlValue(XLStream* s, uint16_t v) { xlUInt16(s, v); }
inline void xlValue(XLStream* s, int16_t v) { xlSInt16(s, v); }
inline void xlValue(XLStream* s, uint32_t v) { xlUInt32(s, v); }
inline void xlValue(XLStream* s, int32_t v) { xlSInt32(s, v); }
inline void xlValue(XLStream* s, real v) { xlReal32(s, v); }

inline void xlValue(XLStream* s, XLPoint<uint16_t> p) { xlUInt16XY(s, p.x, p.y); }
inline void xlValue(XLStream* s, XLPoint<int16_t> p) { xlSInt16XY(s, p.x, p.y); }
inline void xlValue(XLStream* s, XLPoint<uint32_t> p) { xlUInt32XY(s, p.x, p.y); }
inline void xlValue(XLStream* s, XLPoint<int32_t> p) { xlSInt32XY(s, p.x, p.y); }
inline void xlValue(XLStream* s, XLPoint<real> p) { xlReal32XY(s, p.x, p.y); }

inline void xlValue(XLStream* s, const XLBox<uint16_t>& b) {
    xlUInt16Box(s, b.left, b.top, b.right, b.bottom);
}
inline void xlValue(XLStream* s, const XLBox<int16_t>& b) {
    xlSInt16Box(s, b.left, b.top, b.right, b.bottom);
}
inline void xlValue(XLStream* s, const XLBox<int32_t>& b) {
    xlSInt32Box(s, b.left, b.top, b.right, b.bottom);
}
inline void xlValue(XLStream* s, const XLBox<real>& b) {
    xlReal32Box(s, b.left, b.top, b.right, b.bottom);
}

/// One attribute: the tagged value, then 0xF8 and the id.
template <class V>
void xlAttr(XLStream* s, XLAttribute id, const V& value) {
    xlValue(s, value);
    xlId(s, id);
}

inline void xlAttrBytes(XLStream* s, XLAttribute id, const uint8_t* values, size_t count) {
    xlUByteArray(s, values, count);
    xlId(s, id);
}

/// An operator with one attribute.
template <class V>
void xlOperatorWith(XLStream* s, XLAttribute id, const V& value, XLOperator op) {
    xlAttr(s, id, value);
    xlOperator(s, op);
}
