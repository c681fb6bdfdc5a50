// The file name of a loaded module, as the platform answers it: a platform
// path, with backslashes between its parts.
#pragma once

#include "platform/win32/module_loader.h"
#include "platform/win32/windows_types.h"

#include <string>

/// Copies the file name of `module` (null: the program) into `buffer` (room
/// for `size` characters, NUL included) and answers its length. A name that
/// does not fit is cut to size - 1 characters and answers `size` with the
/// last error ERROR_INSUFFICIENT_BUFFER; 0 when the module is unknown.
DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);
/// The same name in 8-bit characters of the ANSI code page.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
/// Makes the program's file name (the null module's) the platform path
/// `path`, as a test sets the program it stands for; empty restores the
/// real one.
void setProgramFileName(const std::u16string& path);
