// Pictures of the resource module in owner-drawn controls: the button-face
// background, a bitmap's size, and a bitmap drawn plainly, on the button
// face, or through a mask. A bitmap that does not load draws nothing and
// measures 0 by 0.
#pragma once

#include "platform/user/window_messages.h"

#include <span>

/// How drawBitmap places the bitmap in the window's client area.
enum class BitmapPlacement { centred = 0, leftCentred = 1, topCentred = 2 };
/// How drawBitmap lays the bitmap over what is there: plainly, with the
/// region around its top-left corner turned into the button face, or with
/// the masked pixels keeping what the screen shows.
enum class BitmapKind { plain = 0, buttonFace = 1, transparent = 2 };

/// The colour the mask is keyed on when a bitmap brings no mask of its own.
constexpr COLORREF kMaskKeyColour = RGB(128, 128, 0);

/// Fills with `colour` the surface of the colour the top-left pixel has,
/// flooding from each point of `from` in turn (the picture's own colours
/// can enclose parts of its background).
void floodBackground(HDC dc, COLORREF colour, std::span<const POINT> from);
/// Fills the rectangle (device units) with the button-face colour.
void fillButtonFace(HDC dc, const RECT& rect);
/// (0, 0, width, height) of the bitmap, or all 0 when it does not load.
void bitmapSize(WORD bitmapId, RECT& out);
/// Draws the bitmap into the window. `placement` other than the three
/// placements draws at (0, 0); `kind` other than buttonFace and
/// transparent draws plainly. With a mask id of 0 the mask is made from the
/// bitmap's top-left region.
void drawBitmap(HWND window, WORD bitmapId, WORD maskId, int placement, int kind);
/// Draws the bitmap through its mask (with a mask id of 0, made from the
/// bitmap's top-left region) with its top-left corner at `origin`, in the
/// DC's logical units.
void drawMaskedBitmap(HDC dc, WORD bitmapId, WORD maskId, POINT origin);
