// The process environment as the platform answers it: wide names and
// values, over the host's UTF-8 environment.
#pragma once

#include "platform/win32/windows_types.h"

/// Copies the value of `name` into `buffer` (room for `size` characters).
/// Answers the characters copied without the NUL; when they do not fit, the
/// size needed with the NUL; 0 (ERROR_ENVVAR_NOT_FOUND) when there is none.
DWORD GetEnvironmentVariableW(const WCHAR* name, WCHAR* buffer, DWORD size);
