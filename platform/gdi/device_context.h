// gdi32's device contexts: memory DCs (drawing into the bitmap selected into
// them), window DCs (a rectangle of a window's surface, see
// createSurfaceDC) and printer DCs (a page surface whose size, device
// capabilities and escape handler the creator registered under the device
// name). A DC keeps its drawing state (objects, colours, mapping mode,
// current position, a rectangular clip) and the record of the calls made on
// it. Null, deleted or unknown DCs are refused without effect.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/logfont.h"
#include "platform/gdi/rgb_surface.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Graphics modes.
constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;

// Mix modes of pens (SetROP2).
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOP = 11;
constexpr int R2_COPYPEN = 13;

// GetDeviceCaps indexes.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// Clip results.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

/// No surface side may exceed this.
constexpr LONG kMaxSurfaceSide = 16384;

HDC CreateCompatibleDC(HDC dc);
/// A printer DC of the device registered under `device`; the driver and
/// port names and the DEVMODE are kept for the record only.
HDC CreateDCW(const WCHAR* driver, const WCHAR* device, const WCHAR* port, const void* devMode);
BOOL DeleteDC(HDC dc);

/// Answers the saved level (1 for the first), 0 on failure.
int SaveDC(HDC dc);
/// A positive level restores that state; a negative one counts back from
/// the last saved. FALSE for a level that is not saved.
BOOL RestoreDC(HDC dc, int savedDc);

/// Selects a pen, brush, font or bitmap (memory DCs only) and answers the
/// one it replaces; null when the DC or object is unknown.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

/// Narrows the clip to the rectangle (logical units); answers the kind of
/// region left.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
/// The clip's bounds in logical units.
int GetClipBox(HDC dc, RECT* rect);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
int SetROP2(HDC dc, int mode);
UINT SetTextAlign(HDC dc, UINT align);
/// Kept for the record: the stand-in draws every DC in the compatible mode.
int SetGraphicsMode(HDC dc, int mode);
/// Kept for the record: text is drawn without extra spacing.
int SetTextCharacterExtra(HDC dc, int extra);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);

int GetDeviceCaps(HDC dc, int index);
/// A printer DC passes the escape to its creator's handler; any other DC
/// and a printer without a handler answer 0.
int ExtEscape(HDC dc, int escape, int inputSize, const char* input, int outputSize, char* output);

using PrinterEscapeHandler = std::function<int(HDC, int escape, int inputSize, const char* input, int outputSize, char* output)>;
/// Text drawn on a printer DC: the point ExtTextOutW was given (logical),
/// the text and the DC's selected font.
using PrinterTextHandler = std::function<void(HDC, POINT at, const std::u16string& text, const LOGFONTW& font)>;

/// What a printer DC is made of: its page in pixels, the capabilities
/// GetDeviceCaps answers beyond the page size, its escape handler and
/// (when set) who hears of the text drawn on it.
struct PrinterDeviceDescription {
    LONG width = 0;
    LONG height = 0;
    std::map<int, int> caps;
    PrinterEscapeHandler escape;
    PrinterTextHandler text;
};
void registerPrinterDevice(const std::u16string& device, PrinterDeviceDescription description);
void unregisterPrinterDevice(const std::u16string& device);

/// A DC drawing into `area` of the surface: logical (0, 0) is the area's
/// top-left corner and nothing lands outside the area.
HDC createSurfaceDC(std::shared_ptr<RgbSurface> surface, RECT area);
/// The surface the DC draws into (a memory DC's selected bitmap), or null.
std::shared_ptr<RgbSurface> dcSurface(HDC dc);
/// The calls made on the DC, one line each ("Rectangle 0 0 10 10").
std::vector<std::string> dcCalls(HDC dc);
/// Whether the DC draws in black and white; nothing for an unknown DC.
std::optional<bool> dcIsMonochrome(HDC dc);
/// How many DCs were made and not deleted: what a leak check compares.
size_t deviceContextCount();
