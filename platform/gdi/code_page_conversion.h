// The engine's conversions between a code page and UTF-16, over the
// platform's own. Sizes are in bytes on both sides.
#pragma once

#include "platform/win32/windows_types.h"

/// Converts `multiByteBytes` bytes into at most `wideBytes` bytes of UTF-16;
/// answers the bytes written, or -1 on failure. A byte the code page does not
/// define becomes U+FFFD.
int EngMultiByteToWideChar(UINT codePage, WCHAR* wide, int wideBytes, const char* multiByte, int multiByteBytes);

/// Converts `wideBytes` bytes of UTF-16 into at most `multiByteBytes` bytes;
/// answers the bytes written, or -1 on failure. A character the code page
/// cannot hold becomes '?'.
int EngWideCharToMultiByte(UINT codePage, const WCHAR* wide, int wideBytes, char* multiByte, int multiByteBytes);
