#pragma once

// What every operator function is made of (internal to the stream library):
// an attribute is its tagged value followed by its identifier, and the
// operator byte comes last. The value's C++ type picks its data type
// (xlTagged), so a variant's wire types are fixed by its signature.
//
// An operator asks for room once for all its scalar attributes and its
// byte, and stores them unchecked when they fit; otherwise, and whenever a
// code is one the protocol does not define, it goes piece by piece, which
// also stops at the refused code exactly where a lone writer would.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pclxl/xl_protocol_ids.h"
#include "pclxl/xl_stream.h"
#include "pclxl/xl_stream_room.h"
#include "pclxl/xl_tagged_value.h"
#include "pclxl/xl_validity_tables.h"
#include "pclxl/xl_value_writers.h"

inline void xlOperator(XLStream* s, XLOperator code) {
    const auto byte = static_cast<uint8_t>(code);
    if (xlOperatorDefined(byte) && xlHasRoom(s, 1))
        return xlStoreScalar(s, byte);
    xlWriteOperator(s, byte);
}

inline void xlId(XLStream* s, XLAttribute id) {
    xlWriteAttribute(s, static_cast<uint8_t>(id));
}

/// One attribute of an operator: its id and its tagged value.
template <class T, size_t N>
struct XLTaggedAttribute {
    static constexpr size_t kBytes = XLTaggedValue<T, N>::kBytes + 2;

    XLAttribute id;
    XLTaggedValue<T, N> value;

    bool defined() const { return xlAttributeDefined(static_cast<uint8_t>(id)); }
    /// Writes the attribute's bytes at `out` and answers the end of them.
    uint8_t* storeAt(uint8_t* out) const {
        *out++ = static_cast<uint8_t>(value.tag);
        for (const T scalar : value.values) {
            xlStoreValue(scalar, XLByteOrder::LowFirst, out);
            out += sizeof(T);
        }
        *out++ = static_cast<uint8_t>(XLDataType::AttributeId);
        *out++ = static_cast<uint8_t>(id);
        return out;
    }
    void put(XLStream* s) const {
        xlPutTagged(s, value);
        xlId(s, id);
    }
};

template <class T, size_t N>
XLTaggedAttribute<T, N> xlTaggedAttribute(XLAttribute id, const XLTaggedValue<T, N>& value) {
    return {id, value};
}

template <class V>
auto xlAttribute(XLAttribute id, const V& value) {
    return xlTaggedAttribute(id, xlTagged(value));
}

/// Attributes with no operator byte yet (the operator follows an array
/// attribute, or its byte depends on the caller).
template <class... Attributes>
void xlAttributes(XLStream* s, const Attributes&... attributes) {
    constexpr size_t bytes = (size_t{0} + ... + Attributes::kBytes);
    if ((attributes.defined() && ...) && xlHasRoom(s, bytes)) {
        uint8_t* at = s->cursor;
        ((at = attributes.storeAt(at)), ...);
        return xlAdvance(s, bytes);
    }
    (attributes.put(s), ...);
}

/// An operator piece by piece: near the buffer's end, or with a code the
/// protocol does not define.
template <class... Attributes>
void xlOperatorInPieces(XLStream* s, uint8_t byte, const Attributes&... attributes) {
    (attributes.put(s), ...);
    xlWriteOperator(s, byte);
}

/// A whole operator: its scalar attributes in order, then its byte. Made
/// in each operator function, where its codes are known: their checks are
/// then decided when the library is compiled.
// Inlined: 0.37 M (1.6 %) of the PCL XL vectors page.
template <class... Attributes>
__attribute__((always_inline)) inline void xlOperatorWithAll(XLStream* s, XLOperator op,
                                                              const Attributes&... attributes) {
    constexpr size_t bytes = (size_t{1} + ... + Attributes::kBytes);
    const auto byte = static_cast<uint8_t>(op);
    if ((attributes.defined() && ...) && xlOperatorDefined(byte) && xlHasRoom(s, bytes)) {
        uint8_t* at = s->cursor;
        ((at = attributes.storeAt(at)), ...);
        *at = byte;
        return xlAdvance(s, bytes);
    }
    xlOperatorInPieces(s, byte, attributes...);
}

/// One attribute: the tagged value, then 0xF8 and the id.
template <class V>
void xlAttr(XLStream* s, XLAttribute id, const V& value) {
    xlAttributes(s, xlAttribute(id, value));
}

inline void xlAttrBytes(XLStream* s, XLAttribute id, const uint8_t* values, size_t count) {
    xlUByteArray(s, values, count);
    xlId(s, id);
}

/// An operator with one attribute.
// Inlined, with xlOperatorWithAll: 0.37 M (1.6 %) of the PCL XL vectors page.
template <class V>
__attribute__((always_inline)) inline void xlOperatorWith(XLStream* s, XLAttribute id, const V& value,
                                                           XLOperator op) {
    xlOperatorWithAll(s, op, xlAttribute(id, value));
}
