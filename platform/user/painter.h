// Paints a window as a person would see it: the button-face background,
// then every visible child in order from its state (text, check marks,
// selections, scroll positions; disabled ones greyed, hidden ones left
// out), nested dialogs (property pages) included. An owner-drawn control
// is drawn by its owner: WM_DRAWITEM with a DC whose origin is the
// control's corner and whose clip is its rectangle.
#pragma once

#include "platform/gdi/rgb_surface.h"
#include "platform/user/window_messages.h"

#include <memory>

/// A new surface of the window's size (the part of it on its top window)
/// holding its picture; null for an unknown window. The picture is painted
/// into the top window's surface first, where GetDC draws too.
std::unique_ptr<RgbSurface> paintWindow(HWND window);
