// The record that travels between the per-printer session, the property
// sheet glue, the UI extension modules and the pages. The session's record
// and the glue's copy for the modules are one type: the copy has no version
// and no host callback of its own (it reaches them through `uiRecord`), and
// only the copy has the page entries, the hook and the name copies. Fields
// keep their order; pointers are native, so `size` holds the record's real
// size.
#pragma once

#include "framework/services/os_version.h"
#include "platform/user/property_sheet.h"

#include <string>

class GPrinterInstance;
class GUIContext;
class MPersistent;
struct GUIData;

/// The glue's hook after each page message: (page window, message, WPARAM,
/// LPARAM, the copy). Answers FALSE.
using GUIDlgProcHook = BOOL (*)(HWND, UINT, WPARAM, LPARAM, GUIData*);

struct GUIData {
    DWORD size;
    GPrinterInstance* instance;
    /// Owned by the session's record; null in the copy.
    GOSVersion* version;
    /// Owned by the session's record; the copy shares them.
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
    /// The glue's copy for the modules (owned by the glue), or null.
    GUIData* moduleCopy;

    // ---- the copy's own ----
    GUIDlgProcHook dlgProcHook;
    WORD pageCount;
    /// `pageCount` entries (owned by the glue), each with a page record.
    PROPSHEETPAGEW* pages;
    /// The session's record (borrowed).
    GUIData* uiRecord;
    /// The context of the library's own pages (owned by that module).
    GUIContext* uiContext;
    std::u16string driverName;
    std::u16string printerName;
    std::u16string portName;
};

constexpr DWORD kDocumentSheet = 3;
constexpr DWORD kDeviceSheet = 4;
constexpr DWORD kAccessNoPermission = 1;
constexpr DWORD kAccessDevmodeOnly = 2;
constexpr WORD kApplyStateCreated = 2;
constexpr WORD kApplyStateApplied = 1;

/// Whether the sheet kind asks for document pages (bits 0 or 1) and device
/// pages (bit 2).
constexpr bool isDocumentSheet(DWORD kind) {
    return (kind & 3) != 0;
}
constexpr bool isDeviceSheet(DWORD kind) {
    return (kind & 4) != 0;
}
