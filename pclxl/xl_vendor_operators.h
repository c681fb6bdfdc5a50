#pragma once

// Vendor-unique operators: VUExtension (the extension number) first, then
// the extension's own attributes, then the VendorUnique byte.

#include <cstddef>
#include <cstdint>

#include "framework/core/real.h"

struct XLStream;

// The fixed extensions, named by the low half of their extension number
// (0x7A712002 and so on); each value goes under the attribute its name
// gives.
void xlVendorUnique2002(XLStream* s, uint8_t value93);
void xlVendorUnique2001(XLStream* s, uint8_t value93, uint8_t value94);
void xlVendorUnique1001(XLStream* s, uint8_t value93, uint16_t value94);
void xlVendorUnique1002(XLStream* s, uint8_t value93, uint16_t value94);
/// VUDataLength carries length; the data follows the operator byte directly,
/// without an embedded-data length. A length above 0xFFFFFFFF is refused.
void xlVendorUnique1003(XLStream* s, uint8_t value94, uint16_t value93, const uint8_t* data,
                        size_t length);

/// The candidate values of a table-driven extension; its kind (1-5) decides
/// which of them are sent.
struct XLVendorValues {
    uint32_t value97 = 0;
    uint16_t value96 = 0;
    uint16_t value95 = 0;
    uint16_t value94 = 0;
    uint16_t value93 = 0;
    uint8_t value98 = 0;
    real value9A = 0;
    real value99 = 0;
    uint16_t value9B = 0;
};

constexpr size_t kXLVendorExtensionCount = 30;

/// Writes the extension at index of the extension table with the values its
/// kind takes. An index past the table kills the stream with
/// kXLErrorValueTooLarge.
void xlVendorUniqueExtension(XLStream* s, size_t index, const XLVendorValues& values);
