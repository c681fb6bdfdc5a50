// gdi32's drawing objects: pens, brushes, fonts and bitmaps, their stock
// objects and their handles. A handle is a small number kept in one table;
// a null, deleted or unknown handle is refused (0, FALSE or null), never
// followed. Stock objects cannot be deleted. Objects are shared between
// threads under one lock.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/logfont.h"
#include "platform/gdi/rgb_surface.h"

#include <memory>
#include <optional>
#include <variant>

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// Brush styles (LOGBRUSH::lbStyle).
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// Font weights.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HFONT CreateFontIndirectW(const LOGFONTW* font);
/// A colour bitmap of the size, white; 1 bit a pixel gives a monochrome one.
/// `bits` must be null here (the stand-in starts every bitmap blank).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
/// A bitmap in the format of the DC's surface (monochrome for a memory DC
/// that holds its initial bitmap).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HGDIOBJ GetStockObject(int index);
/// FALSE for an unknown handle or an object selected into a DC.
BOOL DeleteObject(HGDIOBJ object);
/// Fills a BITMAP (bitmaps) or LOGFONTW (fonts); answers the bytes written,
/// 0 for an unknown handle or a buffer too small.
int GetObjectW(HGDIOBJ object, int size, void* buffer);

// What the DCs and the window stand-ins read of the objects.
struct PenObject {
    int style = PS_SOLID;
    LONG width = 1;
    COLORREF colour = 0;
};
struct BrushObject {
    bool hollow = false;
    COLORREF colour = 0;
};
struct FontObject {
    LOGFONTW logfont{};
};
struct BitmapObject {
    std::shared_ptr<RgbSurface> surface;
};
using GdiObject = std::variant<PenObject, BrushObject, FontObject, BitmapObject>;

/// A copy of the object (a bitmap shares its surface), or nothing.
std::optional<GdiObject> findGdiObject(HGDIOBJ object);
/// Registers a bitmap over an existing surface (resource bitmaps).
HBITMAP createBitmapObject(std::shared_ptr<RgbSurface> surface);
/// Counts a bitmap's selections into DCs, which keep it from deletion.
void markBitmapSelected(HGDIOBJ bitmap, int change);

// ---- for the preview picture's tests ----
/// How many objects made by the Create calls are alive (stock objects not
/// counted): a drawing that frees what it made leaves this unchanged.
size_t gdiObjectCount();
