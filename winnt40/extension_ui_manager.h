// The built-in UI extension module: the property-sheet pages of the
// printer's device-extension add-ons. The counting call loads each add-on
// whose description says it brings pages (from the driver's directory, by a
// plain file name only), hands it a callback table to fill and asks it how
// many pages it brings; the filling call asks again for their descriptors
// and puts them into the page entries; `destroy` tells each add-on and frees
// it. Add-ons reach the settings being edited back through the query table
// of `uiQueryInterface`, passing this manager as their handle.
//
// Ownership: the manager owns the descriptions, the callback tables and the
// add-on libraries; the call record is borrowed for the call. Every call
// comes on the sheet's thread; the list of live managers that checks an
// add-on's handle is guarded by one lock.
#pragma once

#include "framework/device/extension_records.h"
#include "platform/user/property_sheet.h"
#include "platform/win32/module_loader.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class GExtensionUIManager;
class MPersistent;
struct GUIData;

/// What an add-on says of one of its pages.
struct AddOnPageDescriptor {
    DWORD flags;
    DWORD reserved;
    const WCHAR* dialogTemplate;
    DLGPROC dialogProc;
};

extern "C" {
/// The add-on's page callback: the counting call passes (count, count,
/// null, null, manager), the filling call (query function, count,
/// descriptors, query function, manager). 0 is success.
using AddOnPagesFunction = WORD (*)(void* first, WORD* count, AddOnPageDescriptor* descriptors, void* query,
                                    GExtensionUIManager* manager);
using AddOnReleaseFunction = WORD (*)(GExtensionUIManager* manager);
}

/// The table an add-on fills through its "ZQExt_QueryInterface".
struct AddOnCallbackTable {
    AddOnPagesFunction pages;
    AddOnReleaseFunction release;
};

extern "C" {
/// The add-on's entry point: (table, 1, table); non-zero refuses.
using AddOnQueryFunction = int (*)(AddOnCallbackTable* table, DWORD version, AddOnCallbackTable* same);
}

class GExtensionUIManager {
public:
    static constexpr size_t kSlots = 4;
    /// Description flag: the add-on brings property-sheet pages.
    static constexpr DWORD kHasPages = 4;
    /// More pages than this from one add-on are refused: no sheet holds them.
    static constexpr WORD kMaxAddOnPages = 32;

    GExtensionUIManager();
    ~GExtensionUIManager();
    GExtensionUIManager(const GExtensionUIManager&) = delete;
    GExtensionUIManager& operator=(const GExtensionUIManager&) = delete;

    /// The manager `handle` names when it is a live one, else null.
    static GExtensionUIManager* fromHandle(const void* handle);

    /// The counterparts of UI_INITIALIZE and UI_DESTROY.
    WORD initialize(GUIData* record, WORD start);
    WORD destroy(GUIData* record);

    /// The record of the current call (borrowed), or null.
    GUIData* record() const { return fRecord; }
    /// The slot of the last description whose key is `name`, or -1.
    int slotOf(std::string_view name) const;
    /// The slot's settings string; empty for a slot out of range.
    const std::string& settingsString(int slot) const;
    void setSettingsString(int slot, std::string text);

private:
    struct Slot {
        std::unique_ptr<ExtensionDescription> description;
        std::unique_ptr<AddOnCallbackTable> table;
        HMODULE module = nullptr;
        std::string settings;
    };

    WORD countPages();
    WORD fillPages(WORD start);
    void readDescriptions(const MPersistent* settings);
    void readSettingsStrings(const MPersistent* settings);
    void loadAddOn(Slot& slot);
    /// The add-on's page count from its callback; false when it fails.
    bool askCount(const Slot& slot, WORD& count);
    void releaseSlots();

    GUIData* fRecord = nullptr;  // borrowed for the call
    std::array<Slot, kSlots> fSlots;
    WORD fCount = 0;
};

extern "C" {
/// The query table `uiQueryInterface` fills.
struct UIQueryTable {
    WORD (*getValue)(DWORD valueType, SHORT* out, GExtensionUIManager* handle);
    WORD (*getExtSettings)(char* buffer, DWORD length, const char* name, GExtensionUIManager* handle);
    WORD (*setExtSettings)(const void* bytes, DWORD length, const char* name, GExtensionUIManager* handle);
};

/// The library's `ZQDrv_QueryInterface`: version 50 (the low 16 bits) fills
/// `table` and answers 0; any other answers 5 and leaves it alone.
WORD uiQueryInterface(DWORD version, UIQueryTable* table);
/// 1 for a null handle or out, or a record without settings; else the
/// value query's answer over the settings being edited.
WORD ZQDrv_UIGetValue(DWORD valueType, SHORT* out, GExtensionUIManager* handle);
/// Copies the extension's settings string without terminator, at most the
/// low 16 bits of `length` bytes: 0 when it fitted exactly, 11 shorter, 2
/// cut, 10 when there is none, 1 for a null handle.
WORD ZQDrv_UIGetExtSettings(char* buffer, DWORD length, const char* name, GExtensionUIManager* handle);
/// Replaces the extension's settings string (list 997 of group 367): 0 when
/// an entry took it, 1 when none did or the handle is null, 15 for more
/// than 50 bytes.
WORD ZQDrv_UISetExtSettings(const void* bytes, DWORD length, const char* name, GExtensionUIManager* handle);
}
