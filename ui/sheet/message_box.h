// The one message box of the property sheets: right-aligned and read right
// to left when the resource module is Hebrew or Arabic.
#pragma once

#include "platform/user/dialogs.h"

/// Added to a box's type for a right-to-left resource module.
constexpr UINT kRightToLeftBox = MB_RIGHT | MB_RTLREADING;

/// MessageBoxW, with kRightToLeftBox added when the first translation of
/// the resource module's version information has code page 1255 or 1256.
int messageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);
