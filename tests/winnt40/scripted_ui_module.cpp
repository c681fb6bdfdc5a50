#include "tests/winnt40/scripted_ui_module.h"

#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "winnt40/page_record.h"
#include "winnt40/ui_data.h"

#include <string>

namespace {

ScriptedModuleScript gScript;
std::string gCalls;

INT_PTR scriptedPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(window, DWL_USER, lParam);
    const auto* entry = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(window, DWL_USER));
    const auto* pageRecord = entry ? reinterpret_cast<const GHostPageRecord*>(entry->lParam) : nullptr;
    GUIData* copy = pageRecord ? pageRecord->record : nullptr;
    if (copy && copy->dlgProcHook)
        copy->dlgProcHook(window, message, wParam, lParam, copy);
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

void fill(GUIData& copy, WORD start) {
    for (int i = start; i < start + gScript.fill && i < copy.pageCount; ++i) {
        PROPSHEETPAGEW& entry = copy.pages[i];
        entry.hInstance = static_cast<HMODULE>(gScript.module);
        entry.pszTemplate = MAKEINTRESOURCEW(100);
        entry.pfnDlgProc = scriptedPageProc;
    }
}

}  // namespace

extern "C" void ScriptUIModule(const ScriptedModuleScript* script) {
    gScript = script ? *script : ScriptedModuleScript{};
    gCalls.clear();
}

extern "C" const char* ScriptedModuleCalls() {
    return gCalls.c_str();
}

extern "C" WORD UI_INTERFACEVERSION() {
    return gScript.version;
}

extern "C" WORD UI_INITIALIZE(GUIData* record, WORD value) {
    gCalls += "INITIALIZE " + std::to_string(value) + " of " + std::to_string(record ? record->pageCount : 0) + ";";
    if (!record || !record->pages)
        return gScript.count;
    fill(*record, value);
    return gScript.fill;
}

extern "C" WORD UI_DESTROY(GUIData*) {
    gCalls += "DESTROY;";
    return 0;
}

extern "C" WORD UI_CONFIGTOSETTINGS(GUIData*) {
    gCalls += "CONFIGTOSETTINGS;";
    return gScript.configToSettings;
}

extern "C" WORD UI_SETTINGSTOCONFIG(GUIData*) {
    gCalls += "SETTINGSTOCONFIG;";
    return gScript.settingsToConfig;
}
