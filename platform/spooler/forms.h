// The spooler's forms database: paper sizes by name, in thousandths of a
// millimetre. The built-in forms are fixed, and the n-th of them (counting
// from 1) is the platform's paper code n; the user's forms follow them in
// the order they were added, kept in the registry stand-in so that every
// process sees the same list. Names compare without regard to case.
#pragma once

#include "platform/gdi/ddi_types.h"
#include "platform/win32/windows_types.h"

constexpr DWORD FORM_USER = 0x0;
constexpr DWORD FORM_BUILTIN = 0x1;
constexpr DWORD FORM_PRINTER = 0x2;

constexpr DWORD ERROR_INVALID_FORM_NAME = 1902;
constexpr DWORD ERROR_INVALID_FORM_SIZE = 1903;

struct FORM_INFO_1W {
    DWORD Flags;
    WCHAR* pName;
    SIZEL Size;
    RECTL ImageableArea;
};

/// Level 1 only: every form, built-in ones first, laid out in `buffer` with
/// the names after the records. With too little room fails with
/// ERROR_INSUFFICIENT_BUFFER, `*needed` holding the room needed.
BOOL EnumFormsW(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned);

/// Level 1: the form of that name, laid out as EnumFormsW lays one out;
/// ERROR_INVALID_FORM_NAME when there is none.
BOOL GetFormW(HANDLE printer, const WCHAR* name, DWORD level, BYTE* buffer, DWORD size, DWORD* needed);

/// Adds a user form; ERROR_FILE_EXISTS when a form has the name already,
/// ERROR_INVALID_FORM_SIZE for a size that is not positive.
BOOL AddFormW(HANDLE printer, DWORD level, BYTE* form);

/// Changes the size and imageable area of the user form of that name; a
/// built-in form cannot be changed (ERROR_INVALID_PARAMETER).
BOOL SetFormW(HANDLE printer, const WCHAR* name, DWORD level, BYTE* form);

/// Removes the user form of that name; built-in forms stay.
BOOL DeleteFormW(HANDLE printer, const WCHAR* name);
