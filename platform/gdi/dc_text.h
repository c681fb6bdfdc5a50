// Text on a DC, drawn by FreeType from the host's DejaVu fonts: "Arial",
// "MS Shell Dlg" and the GUI font are DejaVu Sans, "Courier New" DejaVu
// Sans Mono, "Times New Roman" DejaVu Serif, each in bold and italic;
// other names fall back to DejaVu Sans. A negative height is the em size,
// a positive one the cell height; the escapement turns the text
// counter-clockwise by tenths of a degree. A character the font lacks
// draws the font's missing-glyph box. The directory of the fonts may be
// set with PD_FONT_DIR.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/logfont.h"

// Text alignment (SetTextAlign).
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// ExtTextOutW options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

constexpr DWORD TRUETYPE_FONTTYPE = 4;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);

/// The advance of the text in logical units along x and the font's cell
/// height (ascent plus descent) along y.
BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
/// Draws at (x, y) as the text alignment says; `dx` (may be null) gives
/// each character's advance in logical units. ETO_OPAQUE fills `rect` with
/// the background colour first; ETO_CLIPPED keeps the text inside it.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count, const int* dx);
BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int count);
/// Calls `proc` for every family (null `family`) or every style of the
/// family; answers the last answer of `proc`, which stops on 0.
int EnumFontFamiliesW(HDC dc, const WCHAR* family, FONTENUMPROCW proc, LPARAM data);
/// Where a font installer's new screen font goes: the family joins the
/// families EnumFontFamiliesW lists, for the rest of the process.
void AddScreenFontFamilyW(const WCHAR* family);
