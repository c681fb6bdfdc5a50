// gdi32's drawing calls on a DC: lines with the selected pen (its colour,
// width and mix mode), filled shapes with the selected brush, pixels, flood
// fills and bit-block transfers with any three-operand raster operation.
// Coordinates are logical; everything is cut to the DC's clip and surface,
// so drawing off the surface does nothing. Each call is recorded on the DC.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <cstddef>

// Raster operations of BitBlt and PatBlt.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// ExtFloodFill kinds.
constexpr UINT FLOODFILLBORDER = 0;
constexpr UINT FLOODFILLSURFACE = 1;

/// Draws from the current position up to, not including, (x, y), which
/// becomes the current position.
BOOL LineTo(HDC dc, int x, int y);
/// Outlines with the pen on the rectangle's edge pixels and fills inside
/// with the brush; right and bottom are excluded.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
/// Fills with the brush, right and bottom excluded. A brush value of a
/// system colour index plus one fills with that colour.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
/// A one-pixel border in the brush's colour.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
/// Inverts every other pixel of the rectangle's border; drawn twice it
/// leaves nothing.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
/// FLOODFILLBORDER fills up to the colour; FLOODFILLSURFACE fills the area
/// of the colour. FALSE when the start pixel is outside or not part of the
/// area.
BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF colour, UINT type);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
/// CLR_INVALID outside the surface or the clip.
COLORREF GetPixel(HDC dc, int x, int y);
/// Combines source, destination and the brush bit by bit as the raster
/// operation's high word says. A monochrome source draws black in the
/// text colour and white in the background colour of the destination; a
/// colour source on a monochrome destination is white where it has the
/// source's background colour.
BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC source, int sx, int sy, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int cx, int cy, DWORD rop);

// ---- for the preview picture's tests ----
/// How many GetPixel calls the process has made, on any DC.
size_t pixelReadCount();
