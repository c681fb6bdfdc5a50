// advapi32's name of the user the calling thread runs as: on the host, the
// login name in the environment variable USER.
#pragma once

#include "platform/win32/windows_types.h"

/// Copies the name and its NUL into `buffer` (room for `*size` characters)
/// and sets `*size` to the characters written with the NUL. Without a user
/// name answers FALSE (ERROR_ENVVAR_NOT_FOUND); when it does not fit, FALSE
/// (ERROR_INSUFFICIENT_BUFFER) with `*size` the room it needs.
BOOL GetUserNameW(WCHAR* buffer, DWORD* size);
