/*
 * Builds VendorUnique operators, either from fixed parameter lists or from a table that maps an
 * index to an extension number and a kind. In every path the extension number goes out first and
 * the operator after its attributes; the kind selects which fields of XLVendorValues are sent. An
 * oversized length or index is refused before the first attribute, so the refusal leaves no
 * half-built operator in the stream.
 */
#include "pclxl/xl_vendor_operators.h"

#include <array>
#include <limits>

#include "pclxl/xl_attribute_writers.h"
#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_stream_room.h"

using A = XLAttribute;
using Op = XLOperator;

namespace {

struct Extension {
    uint32_t number;
    uint8_t kind;  // 1-5: the lower the kind, the more values it sends
};

// Callers select an entry by position, so the order here is part of the interface: index 0 is
// 0x7A71301B, not the lowest number.
constexpr std::array<Extension, kXLVendorExtensionCount> kExtensions{{
    {0x7A71301B, 5}, {0x7A71301C, 5}, {0x7A71301D, 5}, {0x7A71301E, 5},
    {0x7A713001, 4}, {0x7A713002, 4}, {0x7A713003, 4}, {0x7A713004, 4},
    {0x7A713005, 4}, {0x7A713006, 4}, {0x7A713007, 4}, {0x7A713008, 4},
    {0x7A713009, 3}, {0x7A71300A, 2}, {0x7A71300B, 3}, {0x7A71300C, 1},
    {0x7A71300D, 2}, {0x7A71300E, 1}, {0x7A71300F, 1}, {0x7A713010, 3},
    {0x7A713011, 3}, {0x7A713012, 3}, {0x7A713013, 3}, {0x7A713014, 3},
    {0x7A713015, 3}, {0x7A713016, 3}, {0x7A713017, 3}, {0x7A713018, 3},
    {0x7A713019, 3}, {0x7A71301A, 5},
}};

void vendorExtension(XLStream* s, uint32_t number) {
    xlAttr(s, A::VUExtension, number);
}

// The tests overlap, and their order is the order in the stream. Kind 5 sends nothing, kind 4 only
// value97, kind 3 also 96, 95, 94 and 93; on top of those, kind 2 adds 98 and 9B, and kind 1 adds
// 98, 9A and 99.
void valuesOfKind(XLStream* s, uint8_t kind, const XLVendorValues& v) {
    if (kind < 5)
        xlAttr(s, A::VUAttribute5, v.value97);
    if (kind < 4) {
        xlAttr(s, A::VUAttribute4, v.value96);
        xlAttr(s, A::VUAttribute3, v.value95);
        xlAttr(s, A::VUAttribute2, v.value94);
        xlAttr(s, A::VUAttribute1, v.value93);
    }
    if (kind < 3)
        xlAttr(s, A::VUAttribute6, v.value98);
    if (kind == 1) {
        xlAttr(s, A::VUAttribute8, v.value9A);
        xlAttr(s, A::VUAttribute7, v.value99);
    }
    if (kind == 2)
        xlAttr(s, A::VUAttribute9, v.value9B);
}

// Second carries the width of value94 into its attribute: a byte for 2001, 16 bits for 1001 and
// 1002.
template <class Second>
void byteAndValue(XLStream* s, uint32_t number, uint8_t value93, Second value94) {
    xlOperatorWithAll(s, Op::VendorUnique, xlAttribute(A::VUExtension, number),
                      xlAttribute(A::VUAttribute1, value93), xlAttribute(A::VUAttribute2, value94));
}

}  // namespace

void xlVendorUnique2002(XLStream* s, uint8_t value93) {
    // The braces make the number unsigned; the bare literal would be an int.
    xlOperatorWithAll(s, Op::VendorUnique, xlAttribute(A::VUExtension, uint32_t{0x7A712002}),
                      xlAttribute(A::VUAttribute1, value93));
}

void xlVendorUnique2001(XLStream* s, uint8_t value93, uint8_t value94) {
    byteAndValue(s, 0x7A712001, value93, value94);
}

void xlVendorUnique1001(XLStream* s, uint8_t value93, uint16_t value94) {
    byteAndValue(s, 0x7A711001, value93, value94);
}

void xlVendorUnique1002(XLStream* s, uint8_t value93, uint16_t value94) {
    byteAndValue(s, 0x7A711002, value93, value94);
}

void xlVendorUnique1003(XLStream* s, uint8_t value94, uint16_t value93, const uint8_t* data,
                        size_t length) {
    if (length > std::numeric_limits<uint32_t>::max())
        return xlRecordError(s, kXLErrorValueTooLarge);
    vendorExtension(s, 0x7A711003);
    xlAttr(s, A::VUAttribute2, value94);
    xlAttr(s, A::VUAttribute1, value93);
    xlOperatorWith(s, A::VUDataLength, static_cast<uint32_t>(length), Op::VendorUnique);
    xlRawBytes(s, data, length);
}

void xlVendorUniqueExtension(XLStream* s, size_t index, const XLVendorValues& values) {
    if (index >= kExtensions.size())
        return xlRecordError(s, kXLErrorValueTooLarge);
    vendorExtension(s, kExtensions[index].number);
    valuesOfKind(s, kExtensions[index].kind, values);
    xlOperator(s, Op::VendorUnique);
}
