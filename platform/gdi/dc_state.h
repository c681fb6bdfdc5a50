// The inside of a device context, shared by the gdi32 calls that draw: the
// state SaveDC keeps, the DC itself, the one lock all DCs are used under,
// and the conversions between logical units, device pixels and the
// surface.
#pragma once

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"

#include <cstdint>
#include <mutex>

struct DcState {
    POINT position{0, 0};
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0};
    POINT viewportOrg{0, 0};
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    /// In device pixels; none: the whole device.
    std::optional<RECT> clip;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = 0;
    int graphicsMode = GM_COMPATIBLE;
    int characterExtra = 0;
};

enum class DcKind { memory, window, printer };

struct DeviceContext {
    DcKind kind = DcKind::memory;
    std::shared_ptr<RgbSurface> surface;
    /// The bitmap selected into a memory DC (its initial one included).
    HGDIOBJ bitmap = nullptr;
    /// The 1 x 1 bitmap a memory DC starts with, deleted with the DC.
    HGDIOBJ initialBitmap = nullptr;
    /// The rectangle of the surface the DC draws into; device (0, 0) is its
    /// top-left corner.
    RECT area{0, 0, 0, 0};
    DcState state;
    std::vector<DcState> saved;
    PrinterDeviceDescription printer;
    std::vector<std::string> calls;
};

/// The lock every DC is used under (recursive: a blit holds two DCs).
std::recursive_mutex& dcLock();
/// The DC of the handle, or null; the caller holds dcLock().
DeviceContext* findDc(HDC dc);

/// Runs `use` (DeviceContext&) under the lock, or answers `refused` for an
/// unknown DC.
template <class Result, class Use>
Result withDc(HDC dc, Result refused, Use use) {
    std::lock_guard lock(dcLock());
    DeviceContext* context = findDc(dc);
    return context ? use(*context) : refused;
}

/// A logical point in surface pixels.
POINT logicalToSurface(const DeviceContext& dc, POINT logical);
/// Logical units along x in device pixels, at least 1 (pen widths, font
/// heights).
LONG logicalLengthToDevice(const DeviceContext& dc, LONG length, bool vertical);
/// The rectangle of the surface the DC may draw into now: its area, its
/// clip and the surface's bounds; empty when nothing may be drawn.
RECT drawableRect(const DeviceContext& dc);
bool inside(const RECT& rect, LONG x, LONG y);

/// Surface pixels are 0x00RRGGBB; COLORREF has red in the low byte.
constexpr DWORD toPixel(COLORREF colour) {
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}
constexpr COLORREF toColorRef(DWORD pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}
/// What a colour becomes in the DC's surface: black or white when it is
/// monochrome (by brightness), else itself.
DWORD surfaceColour(const DeviceContext& dc, COLORREF colour);

void recordCall(DeviceContext& dc, std::string line);
