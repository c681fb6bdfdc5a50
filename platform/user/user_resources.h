// Resources read through user32: strings and bitmaps of a module (see
// platform/win32/resource_modules.h). A bitmap resource names a PNG file.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/user/dialogs.h"

/// Copies string `id` into `buffer`, cut to `capacity` - 1 characters and
/// NUL-terminated; answers the characters copied, 0 when the string or
/// module does not exist or the buffer has no room.
int LoadStringW(HINSTANCE instance, UINT id, WCHAR* buffer, int capacity);
/// A new bitmap of the resource's picture, or null; the caller deletes it.
HBITMAP LoadBitmapW(HINSTANCE instance, const WCHAR* name);

using HCURSOR = struct HCURSOR__*;

// The platform's own cursors (LoadCursorW with a null instance).
constexpr WORD IDC_ARROW = 32512;
constexpr WORD IDC_IBEAM = 32513;
constexpr WORD IDC_WAIT = 32514;
constexpr WORD IDC_CROSS = 32515;
constexpr WORD IDC_SIZEALL = 32646;
constexpr WORD IDC_NO = 32648;
constexpr WORD IDC_HAND = 32649;
constexpr WORD IDC_HELP = 32651;

/// The cursor of the resource (or, with a null instance, the platform's
/// cursor of that id); the same cursor always answers the same handle;
/// null when there is none. Cursors are shared and never deleted.
HCURSOR LoadCursorW(HINSTANCE instance, const WCHAR* name);
/// Makes the cursor the shown one and answers the one shown before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
