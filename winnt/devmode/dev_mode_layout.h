// Where the driver's DEVMODE keeps what: the public DEVMODEW fields of the
// platform (220 bytes), then the driver's private header (46 bytes) and its
// settings area (906 bytes: length, capacity and the compressed image), all
// little-endian; the dmFields bits; and the paper codes of user-defined sizes.
#pragma once

#include "platform/gdi/devmode.h"
#include "platform/win32/windows_types.h"

#include <cstddef>

namespace devmode {

constexpr WORD kTotalSize = 1172;
constexpr WORD kPublicSize = 220;
constexpr WORD kPrivateHeaderSize = 46;
constexpr WORD kSettingsAreaSize = 906;
constexpr WORD kDriverExtra = kPrivateHeaderSize + kSettingsAreaSize;
constexpr WORD kImageCapacity = 902;
constexpr WORD kSpecVersion = 0x0401;
constexpr WORD kDriverVersion = 24;
constexpr WORD kPrivateVersion = 4;
constexpr WORD kFormatWord = 50;
/// The oldest DEVMODE the validation looks at, and the smallest size.
constexpr WORD kOldestSpecVersion = 0x030A;
constexpr WORD kSmallestSize = 68;
/// The bytes every DEVMODE handed in must have: up to dmFields.
constexpr size_t kHeaderBytes = offsetof(DEVMODEW, dmFields);
/// Characters of the device and form names, the last one a NUL.
constexpr size_t kNameLength = 32;

// Public fields.
constexpr size_t kDeviceName = offsetof(DEVMODEW, dmDeviceName);
constexpr size_t kSpecVersionAt = offsetof(DEVMODEW, dmSpecVersion);
constexpr size_t kDriverVersionAt = offsetof(DEVMODEW, dmDriverVersion);
constexpr size_t kSize = offsetof(DEVMODEW, dmSize);
constexpr size_t kDriverExtraAt = offsetof(DEVMODEW, dmDriverExtra);
constexpr size_t kFields = offsetof(DEVMODEW, dmFields);
constexpr size_t kOrientation = offsetof(DEVMODEW, dmOrientation);
constexpr size_t kPaperSize = offsetof(DEVMODEW, dmPaperSize);
constexpr size_t kPaperLength = offsetof(DEVMODEW, dmPaperLength);
constexpr size_t kPaperWidth = offsetof(DEVMODEW, dmPaperWidth);
constexpr size_t kScale = offsetof(DEVMODEW, dmScale);
constexpr size_t kCopies = offsetof(DEVMODEW, dmCopies);
constexpr size_t kDefaultSource = offsetof(DEVMODEW, dmDefaultSource);
constexpr size_t kPrintQuality = offsetof(DEVMODEW, dmPrintQuality);
constexpr size_t kColor = offsetof(DEVMODEW, dmColor);
constexpr size_t kDuplex = offsetof(DEVMODEW, dmDuplex);
constexpr size_t kYResolution = offsetof(DEVMODEW, dmYResolution);
constexpr size_t kCollate = offsetof(DEVMODEW, dmCollate);
constexpr size_t kFormName = offsetof(DEVMODEW, dmFormName);
constexpr size_t kICMMethod = offsetof(DEVMODEW, dmICMMethod);
constexpr size_t kICMIntent = offsetof(DEVMODEW, dmICMIntent);

// The private part.
constexpr size_t kTotalSizeAt = 220;
constexpr size_t kPrivateHeaderSizeAt = 222;
constexpr size_t kNarrowName = 224;
constexpr size_t kAppFlags = 256;
constexpr size_t kTimeOffset = 260;
constexpr size_t kPrivateVersionAt = 262;
constexpr size_t kFormatWordAt = 264;
constexpr size_t kSettingsLength = 266;
constexpr size_t kSettingsCapacity = 268;
constexpr size_t kImage = 270;

// dmFields bits.
constexpr DWORD DM_ORIENTATION = 0x1;
constexpr DWORD DM_PAPERSIZE = 0x2;
constexpr DWORD DM_PAPERLENGTH = 0x4;
constexpr DWORD DM_PAPERWIDTH = 0x8;
constexpr DWORD DM_COPIES = 0x100;
constexpr DWORD DM_DEFAULTSOURCE = 0x200;
constexpr DWORD DM_PRINTQUALITY = 0x400;
constexpr DWORD DM_COLOR = 0x800;
constexpr DWORD DM_DUPLEX = 0x1000;
constexpr DWORD DM_YRESOLUTION = 0x2000;
constexpr DWORD DM_COLLATE = 0x8000;
constexpr DWORD DM_FORMNAME = 0x10000;
constexpr DWORD DM_ICMMETHOD = 0x800000;
constexpr DWORD DM_ICMINTENT = 0x1000000;

constexpr SHORT DMORIENT_PORTRAIT = 1;
constexpr SHORT DMORIENT_LANDSCAPE = 2;
constexpr SHORT DMBIN_FORMSOURCE = 15;
constexpr SHORT DMDUP_SIMPLEX = 1;
constexpr SHORT DMDUP_VERTICAL = 2;
constexpr SHORT DMDUP_HORIZONTAL = 3;

/// Applications that must be handed the public part only.
constexpr DWORD kPublicOnlyFlags = 0x100 | 0x40000;
/// Applications whose colour jobs print in monochrome.
constexpr DWORD kMonochromeFlag = 0x80;

/// Little-endian reads and writes at fixed offsets of a buffer the caller
/// knows to be large enough.
inline WORD getWord(const BYTE* bytes, size_t offset) {
    return static_cast<WORD>(bytes[offset] | bytes[offset + 1] << 8);
}
inline SHORT getShort(const BYTE* bytes, size_t offset) {
    return static_cast<SHORT>(getWord(bytes, offset));
}
inline DWORD getDword(const BYTE* bytes, size_t offset) {
    return DWORD{getWord(bytes, offset)} | DWORD{getWord(bytes, offset + 2)} << 16;
}
inline void putWord(BYTE* bytes, size_t offset, WORD value) {
    bytes[offset] = static_cast<BYTE>(value);
    bytes[offset + 1] = static_cast<BYTE>(value >> 8);
}
inline void putDword(BYTE* bytes, size_t offset, DWORD value) {
    putWord(bytes, offset, static_cast<WORD>(value));
    putWord(bytes, offset + 2, static_cast<WORD>(value >> 16));
}

}  // namespace devmode
