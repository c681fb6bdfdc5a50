// The comparison of option names exchanged with the configuration-management
// library: exact and case-sensitive.
#pragma once

#include "platform/win32/windows_types.h"

/// 1 when both are empty; otherwise 0 at the first differing character, or
/// the number of characters compared when they are equal. Null reads as
/// empty.
int matchOptionName(const WCHAR* first, const WCHAR* second);
