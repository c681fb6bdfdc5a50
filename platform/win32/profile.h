// The platform's system profile (the sections of the old initialisation
// file). As on the platform, a section is kept in the registry: the "Intl"
// section is the current user's "Control Panel\International" key; a
// section without such a home has no entries.
#pragma once

#include "platform/win32/windows_types.h"

/// The entry's leading decimal digits as a number ("00000409" gives 409),
/// or `fallback` when the entry is missing or has no digits.
UINT GetProfileIntA(const char* section, const char* key, int fallback);

/// Copies the entry, or `fallback` when it is missing, into `buffer` (room
/// for `size` bytes, cut to fit and always terminated); answers the bytes
/// copied without the NUL.
DWORD GetProfileStringA(const char* section, const char* key, const char* fallback, char* buffer, DWORD size);
