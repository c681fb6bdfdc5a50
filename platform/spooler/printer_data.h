// The spooler's printer data: named, typed values kept per printer (in the
// registry stand-in, under the printer's key). Names compare without regard
// to case. Reading needs any open handle; writing needs a handle opened
// with PRINTER_ACCESS_ADMINISTER.
#pragma once

#include "platform/win32/windows_types.h"

/// Copies the value into `data` (room for `size` bytes). `*needed` receives
/// the value's size and `*type` its type. Answers ERROR_SUCCESS,
/// ERROR_MORE_DATA when the room is too small (nothing is copied), or
/// ERROR_FILE_NOT_FOUND when there is no such value.
DWORD GetPrinterDataW(HANDLE printer, const WCHAR* name, DWORD* type, BYTE* data, DWORD size, DWORD* needed);

/// Stores the value whole, replacing one of the same name.
DWORD SetPrinterDataW(HANDLE printer, const WCHAR* name, DWORD type, const BYTE* data, DWORD size);

/// Removes the value; ERROR_FILE_NOT_FOUND when there is none.
DWORD DeletePrinterDataW(HANDLE printer, const WCHAR* name);
