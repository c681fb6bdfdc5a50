// The file name of a loaded module, as the platform answers it: a platform
// path, with backslashes between its parts.
#pragma once

#include "platform/win32/module_loader.h"
#include "platform/win32/windows_types.h"

/// Copies the file name of `module` (null: the program) into `buffer` (room
/// for `size` characters, NUL included) and answers its length. A name that
/// does not fit is cut to size - 1 characters and answers `size` with the
/// last error ERROR_INSUFFICIENT_BUFFER; 0 when the module is unknown.
DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);
