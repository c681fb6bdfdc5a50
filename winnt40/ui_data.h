// The record that travels between the per-printer session, the property
// sheet glue, the UI extension modules and the pages. Its fields keep their
// order; pointers are native, so `size` holds the record's real size.
#pragma once

#include "framework/services/os_version.h"
#include "platform/user/property_sheet.h"

class GPrinterInstance;
class MPersistent;

struct GUIData {
    DWORD size;
    GPrinterInstance* instance;
    /// Owned, as are `documentSettings`.
    GOSVersion* version;
    MPersistent* documentSettings;
    /// The printer stage (borrowed).
    MPersistent* peripheral;
    HMODULE module;
    DWORD sheetKind;
    DWORD accessFlags;
    HANDLE comPropSheet;
    PFNCOMPROPSHEET comPropSheetCallback;
    DWORD reserved[3];
    WORD applyState;
    /// The glue's copy for the modules, or null.
    void* moduleCopy;
};

constexpr DWORD kDocumentSheet = 3;
constexpr DWORD kDeviceSheet = 4;
constexpr DWORD kAccessNoPermission = 1;
constexpr DWORD kAccessDevmodeOnly = 2;
constexpr WORD kApplyStateCreated = 2;
