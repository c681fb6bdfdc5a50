// The types of gdi32's calls: device contexts and drawing objects as opaque
// handles (small numbers; a pen, brush, font or bitmap handle passes for
// the object handle that SelectObject and DeleteObject take), colours as
// COLORREF (red in the low byte) and the window-coordinate structures.
#pragma once

#include "platform/gdi/ddi_types.h"

using HDC = struct HDC__*;
struct HGDIOBJ__ {};
using HGDIOBJ = HGDIOBJ__*;
struct HPEN__ : HGDIOBJ__ {};
using HPEN = HPEN__*;
struct HBRUSH__ : HGDIOBJ__ {};
using HBRUSH = HBRUSH__*;
struct HFONT__ : HGDIOBJ__ {};
using HFONT = HFONT__*;
struct HBITMAP__ : HGDIOBJ__ {};

using COLORREF = DWORD;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return red | (green << 8) | (DWORD{blue} << 16);
}
constexpr BYTE GetRValue(COLORREF colour) { return colour & 0xFF; }
constexpr BYTE GetGValue(COLORREF colour) { return (colour >> 8) & 0xFF; }
constexpr BYTE GetBValue(COLORREF colour) { return (colour >> 16) & 0xFF; }

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

/// Message and callback arguments: pointer-sized.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
