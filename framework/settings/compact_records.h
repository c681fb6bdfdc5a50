// The record types and fixed values of the compact settings encoding, shared
// by its writer and reader.
#pragma once

#include "platform/toolsh/collectable.h"
#include "platform/win32/windows_types.h"

#include <cstddef>

namespace compact {

enum RecordType : BYTE {
    kEnd = 0,
    kComposite = 1,
    kState = 2,
    kLongValue = 3,
    kHuewise = 4,
    kRange = 5,
    kDisplayString = 6,
    kString = 7,
    kFormToTrayDatabase = 8,
    kEnumeration = 9,
    kFormToTrayAssociation = 10,
    kCustomMediaSize = 11,
    kDeviceFontLists = 12,
    kDeviceFontList = 14,
    kAssociationList = 15,
    kMappingList = 16,
    kAssociation = 17,
    kMapping = 18,
    kHuewiseEnhanced = 19,
    kShortValueFirst = 110,
    kShortValueLast = 130,
};

/// A value 0..20 travels in its record's type byte.
constexpr SHORT kShortValueMaximum = kShortValueLast - kShortValueFirst;

constexpr BYTE kHeaderByte = 0x73;
constexpr std::size_t kHeaderLength = 20;
constexpr DWORD kRecordVersion = 1;
constexpr DWORD kFontListVersion = 3;

// The value kinds of an association record.
constexpr SHORT kStringValue = 0;
constexpr SHORT kNumberValue = 1;
constexpr SHORT kSelectionValue = 2;
constexpr SHORT kObjectValue = 9;

// Families the settings folder cannot name by class.
constexpr RWClassID kStateFamily = 758;
constexpr RWClassID kHuewiseFamily = 792;
constexpr RWClassID kHuewiseEnhancedFamily = 797;

/// A node's length counts from its own first byte to the byte after its
/// terminator, plus one: the smallest, with no children, is 4.
constexpr WORD kEmptyNodeLength = 4;

}  // namespace compact
