// Dialogs made from the templates of a module's resources (see
// platform/win32/resource_file.h): the dialog window, then its controls in
// template order, each given the dialog's font; WM_INITDIALOG goes to the
// dialog procedure last. Modal dialogs run a script as their message loop
// (ui_automation.h). Message boxes answer from the recording queue.
#pragma once

#include "platform/user/window_messages.h"
#include "platform/win32/module_loader.h"

using HINSTANCE = HMODULE;

/// An integer resource id where a name is expected.
inline const WCHAR* MAKEINTRESOURCEW(WORD id) {
    return reinterpret_cast<const WCHAR*>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(const WCHAR* name) {
    return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF;
}

constexpr INT_PTR IDOK = 1;
constexpr INT_PTR IDCANCEL = 2;
constexpr INT_PTR IDABORT = 3;
constexpr INT_PTR IDRETRY = 4;
constexpr INT_PTR IDIGNORE = 5;
constexpr INT_PTR IDYES = 6;
constexpr INT_PTR IDNO = 7;

// Message box types.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_RIGHT = 0x80000;
constexpr UINT MB_RTLREADING = 0x100000;

/// A modeless dialog, or null when the template cannot be found or the
/// procedure refuses WM_INITDIALOG by destroying it.
HWND CreateDialogParamW(HINSTANCE instance, const WCHAR* name, HWND parent, DLGPROC procedure, LPARAM parameter);
/// Creates the dialog, runs the next dialog script and answers the code
/// EndDialog gave; -1 when the dialog cannot be made. A dialog the script
/// leaves open is a fault and ends with IDCANCEL.
INT_PTR DialogBoxParamW(HINSTANCE instance, const WCHAR* name, HWND parent, DLGPROC procedure, LPARAM parameter);
BOOL EndDialog(HWND dialog, INT_PTR result);

/// Records the box and answers the next queued answer; without one, the
/// box is a fault and answers IDCANCEL.
int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);

/// A template's control classes as the platform names them ("Button").
const char16_t* controlClassName(HWND window);
