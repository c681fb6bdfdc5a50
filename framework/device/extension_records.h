// The records that cross the binary interface between the driver and a
// device-extension module (an add-on library installed for one printer),
// and the signatures of the functions on both sides of it.
//
// Layouts keep the platform's field order. `ExtensionDescription` holds no
// pointer and keeps its exact 276-byte layout; every other record holds
// native pointers, so on a 64-bit build its offsets are those of the native
// alignment rather than the platform's 32-bit ones.
//
// Text fields are NUL-terminated 8-bit strings; a module may leave one
// without its terminator, so the driver reads each within its field.
// Statuses are 16-bit: 0 is success.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstddef>

struct ExtensionDescription {
    /// Bits of `flags` the driver reads; other bits are kept as they are.
    static constexpr DWORD kInputDevices = 1;
    static constexpr DWORD kOutputDevices = 2;
    static constexpr DWORD kJobModule = 8;

    char string1[40];
    /// Identifies the extension among the printer's extensions.
    char key[40];
    char string3[32];
    DWORD flags;
    char string4[30];
    /// File name of the library loaded for each job.
    char jobModule[30];
    char string6[40];
    char string7[60];
};
static_assert(sizeof(ExtensionDescription) == 276);
static_assert(offsetof(ExtensionDescription, key) == 40);
static_assert(offsetof(ExtensionDescription, string3) == 80);
static_assert(offsetof(ExtensionDescription, flags) == 112);
static_assert(offsetof(ExtensionDescription, string4) == 116);
static_assert(offsetof(ExtensionDescription, jobModule) == 146);
static_assert(offsetof(ExtensionDescription, string6) == 176);
static_assert(offsetof(ExtensionDescription, string7) == 216);

/// One device of a device array; its `partCount` part records follow it.
struct ExtensionDeviceRecord {
    const char* name;
    WORD partCount;
    WORD unused;
};

/// A part of an input device.
struct ExtensionTrayRecord {
    const char* name;
    WORD code;
    WORD pdlTrayValue;
};

/// A part of an output device.
struct ExtensionBinRecord {
    const char* name;
    WORD code;
    WORD unused;
    const char* pjlBinName;
};

struct DriverServiceTable;

extern "C" {
/// What the driver answers an extension that asks for its services.
using ZQDrvQueryInterfaceFunction = WORD (*)(DWORD version, DriverServiceTable* table);
using ZQDrvGetValueFunction = WORD (*)(DWORD valueType, SHORT* result, void* context);
using ZQDrvGetExtSettingsFunction = WORD (*)(char* buffer, DWORD size, const char* key, void* context);
using ZQDrvSetExtSettingsFunction = WORD (*)(const void* data, DWORD size, const char* key, void* context);

/// The module's one export, "ZQExt_QueryInterface": version 0 fills an
/// `ExtensionInstallTable`, version 2 an `ExtensionJobTable`.
using ZQExtQueryInterfaceFunction = WORD (*)(DWORD version, void* table);
}

/// Filled by the module's entry point with version 0. A null entry is absent.
struct ExtensionInstallTable {
    WORD (*describe)(ExtensionDescription* description, DWORD writerKind);
    /// Answer a device array (`ExtensionDeviceRecord`s, each followed by its
    /// part records) and its device count; both stay the module's.
    WORD (*inputDevices)(const void** devices, WORD* count, DWORD writerKind);
    WORD (*outputDevices)(const void** devices, WORD* count, DWORD writerKind);
    void (*installed)();
    void (*removed)();
    /// Answers the extension's private bytes; they stay the module's.
    WORD (*privateData)(const BYTE** data, WORD* length);
};

/// Filled by the job module's entry point with version 2. The context is the
/// driver's handle that the module passes back to the driver's services.
struct ExtensionJobTable {
    WORD (*start)(ZQDrvQueryInterfaceFunction queryInterface, DWORD* requestFlags, void* context);
    void (*finish)(void* context);
    /// Answers the bytes for one request; they stay the module's until `release`.
    WORD (*request)(DWORD requestCode, const BYTE** data, WORD* length, void* context);
    void (*release)(const BYTE* data, void* context);
};

/// Filled by `ZQDrv_QueryInterface`.
struct DriverServiceTable {
    ZQDrvGetValueFunction getValue;
    ZQDrvGetExtSettingsFunction getExtSettings;
    ZQDrvSetExtSettingsFunction setExtSettings;
};

/// The request bits of a job module, each also the code passed to `request`.
namespace ExtensionRequest {
constexpr DWORD kNone = 16;
constexpr DWORD kDocumentStartLines = 32;
constexpr DWORD kDocumentEndLines = 64;
constexpr DWORD kDocumentStartBytes = 128;
constexpr DWORD kDocumentEndBytes = 256;
constexpr DWORD kPageStartFirst = 512;
constexpr DWORD kPageEndFirst = 1024;
constexpr DWORD kPageStartSecond = 2048;
constexpr DWORD kPageEndSecond = 4096;
}  // namespace ExtensionRequest
