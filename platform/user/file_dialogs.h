// The common file dialog: the user chooses one or several files of a
// directory. The choice comes from the next queued answer
// (queueOpenFileAnswer); without one the dialog is a fault and chooses
// nothing.
#pragma once

#include "platform/user/dialogs.h"
#include "platform/user/window_messages.h"

constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_EXPLORER = 0x80000;

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    /// Pairs of text and pattern, each ended by a NUL, the list by a second.
    const WCHAR* lpstrFilter;
    WCHAR* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    /// In: the initial name; out: the path, or (several files, explorer
    /// style) the directory and each name, NUL-separated, ended by two.
    WCHAR* lpstrFile;
    DWORD nMaxFile;
    WCHAR* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const WCHAR* lpstrInitialDir;
    const WCHAR* lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    const WCHAR* lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    const WCHAR* lpTemplateName;
};

/// TRUE when the user chose; FALSE when cancelled, unanswered, or when the
/// choice does not fit the file buffer.
BOOL GetOpenFileNameW(OPENFILENAMEW* dialog);
