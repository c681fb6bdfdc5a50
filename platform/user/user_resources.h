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
