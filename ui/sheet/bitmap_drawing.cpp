/*
 * Loads pictures from the resource module and paints them with GDI, either into a window's client
 * area or onto a DC the caller supplies. The window path loads the bitmap, measures it, works out
 * an origin and picks one of three ways to paint; the DC path goes straight to masked painting.
 * Nothing is kept between calls: each call loads its bitmap anew and frees it through the scope
 * classes. Those classes depend on declaration order, because a bitmap must leave its DC before it
 * is deleted.
 */
#include "ui/sheet/bitmap_drawing.h"

#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/user_resources.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/resource_module.h"

#include <utility>

namespace {

// A bitmap handle owned by a scope.
class OwnedBitmap {
public:
    // Takes ownership of the handle. Declare it before any MemoryDc that selects the bitmap:
    // locals are destroyed in reverse, so the DC lets go first and DeleteObject does not meet a
    // bitmap still in use.
    explicit OwnedBitmap(HBITMAP bitmap) : fBitmap(bitmap) {}
    OwnedBitmap(const OwnedBitmap&) = delete;
    OwnedBitmap& operator=(const OwnedBitmap&) = delete;
    ~OwnedBitmap() {
        if (fBitmap)
            DeleteObject(fBitmap);
    }
    HBITMAP get() const { return fBitmap; }

private:
    HBITMAP fBitmap;
};

// A memory DC with a bitmap selected for its lifetime (the bitmap is
// borrowed: it is deselected before the DC goes).
class MemoryDc {
public:
    // GDI lets a bitmap be selected into one DC at a time, so two of these must not hold the same
    // bitmap at once. The initializers follow the order of the fields: fDc has to exist before
    // SelectObject uses it.
    MemoryDc(HDC like, HBITMAP bitmap) : fDc(CreateCompatibleDC(like)), fOld(SelectObject(fDc, bitmap)) {}
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    ~MemoryDc() {
        if (fOld)
            SelectObject(fDc, fOld);
        DeleteDC(fDc);
    }
    HDC get() const { return fDc; }

private:
    HDC fDc;
    HGDIOBJ fOld;
};

// A window DC for a scope.
class WindowDc {
public:
    explicit WindowDc(HWND window) : fWindow(window), fDc(GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (fDc)
            ReleaseDC(fWindow, fDc);
    }
    HDC get() const { return fDc; }

private:
    HWND fWindow;
    HDC fDc;
};

HBITMAP loadBitmap(WORD id) {
    return LoadBitmapW(resourceModule(), MAKEINTRESOURCEW(id));
}

SIZE sizeOf(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info))
        return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

// The client rectangle starts at 0, so right and bottom are its width and height. A client 200
// wide and a bitmap 50 wide give x = 75; a bitmap 150 wide in a client of 100 gives -25, which
// cuts both sides equally.
POINT originFor(const RECT& client, SIZE size, int placement) {
    const LONG centreX = (client.right - size.cx) / 2;
    const LONG centreY = (client.bottom - size.cy) / 2;
    switch (placement) {
    case static_cast<int>(BitmapPlacement::centred): return {centreX, centreY};
    case static_cast<int>(BitmapPlacement::leftCentred): return {0, centreY};
    case static_cast<int>(BitmapPlacement::topCentred): return {centreX, 0};
    default: return {0, 0};
    }
}

constexpr POINT kTopLeft[] = {{0, 0}};

void drawPlain(HDC dc, HBITMAP bitmap, SIZE size, POINT origin) {
    // BitBlt takes its target size in logical units, while the bitmap's size is in pixels, so the
    // extent is converted under the mapping of the target DC.
    POINT extent{size.cx, size.cy};
    DPtoLP(dc, &extent, 1);
    const MemoryDc source(dc, bitmap);
    BitBlt(dc, origin.x, origin.y, extent.x, extent.y, source.get(), 0, 0, SRCCOPY);
}

// Drawn off screen first, so the window never shows the bitmap's own
// background for a moment.
void drawOnButtonFace(HDC dc, HBITMAP bitmap, SIZE size, POINT origin, const RECT& client) {
    // Made compatible with the window's DC and not with the memory DC, which starts out with a
    // monochrome bitmap and would yield a monochrome canvas.
    const OwnedBitmap canvas(CreateCompatibleBitmap(dc, client.right, client.bottom));
    const MemoryDc offscreen(dc, canvas.get());
    fillButtonFace(offscreen.get(), client);
    const MemoryDc source(dc, bitmap);
    // This recolours the loaded bitmap itself, not a copy. The change lasts only as long as the
    // caller's handle, which drawBitmap frees on return.
    floodBackground(source.get(), GetSysColor(COLOR_BTNFACE), kTopLeft);
    BitBlt(offscreen.get(), origin.x, origin.y, size.cx, size.cy, source.get(), 0, 0, SRCCOPY);
    BitBlt(dc, 0, 0, client.right, client.bottom, offscreen.get(), 0, 0, SRCCOPY);
}

// A monochrome mask, white where the image's top-left region is.
HBITMAP maskFromImage(HDC dc, HBITMAP bitmap, SIZE size) {
    const OwnedBitmap copy(CreateCompatibleBitmap(dc, size.cx, size.cy));
    const MemoryDc copyDc(dc, copy.get());
    {
        // The inner scope releases the image from this DC as soon as it is copied; the flood below
        // then changes the copy and leaves the image's own colours intact.
        const MemoryDc source(dc, bitmap);
        BitBlt(copyDc.get(), 0, 0, size.cx, size.cy, source.get(), 0, 0, SRCCOPY);
    }
    floodBackground(copyDc.get(), kMaskKeyColour, kTopLeft);
    const HBITMAP mask = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
    const MemoryDc maskDc(dc, mask);
    // When a colour DC is copied to a monochrome one, pixels equal to the source's background
    // colour turn white and the others black. Setting it to the key colour makes the flooded
    // region the white part.
    SetBkColor(copyDc.get(), kMaskKeyColour);
    BitBlt(maskDc.get(), 0, 0, size.cx, size.cy, copyDc.get(), 0, 0, SRCCOPY);
    // The caller owns the returned mask. maskDc deselects it on the way out, so it is free to be
    // selected again.
    return mask;
}

// screen ^ image, & mask, ^ image: the screen where the mask is white, the
// image where it is black.
void drawTransparent(HDC dc, HBITMAP bitmap, WORD maskId, SIZE size, POINT origin) {
    // The mask comes first because maskFromImage needs the bitmap in a DC of its own, which would
    // fail once `image` below holds it.
    const OwnedBitmap mask(maskId ? loadBitmap(maskId) : maskFromImage(dc, bitmap, size));
    if (!mask.get())
        return;
    const OwnedBitmap canvas(CreateCompatibleBitmap(dc, size.cx, size.cy));
    const MemoryDc offscreen(dc, canvas.get());
    const MemoryDc image(dc, bitmap);
    const MemoryDc masking(dc, mask.get());
    // A monochrome source takes the target's colours: black bits become the text colour, white
    // bits the background colour. Black and white make the AND below clear a pixel or keep it
    // whole.
    SetTextColor(offscreen.get(), RGB(0, 0, 0));
    SetBkColor(offscreen.get(), RGB(255, 255, 255));
    BitBlt(offscreen.get(), 0, 0, size.cx, size.cy, dc, origin.x, origin.y, SRCCOPY);
    // With a screen byte of F0 and an image byte of 3C the XOR gives CC. Under white the AND keeps
    // CC and the second XOR brings back F0; under black it leaves 00 and the XOR gives 3C.
    BitBlt(offscreen.get(), 0, 0, size.cx, size.cy, image.get(), 0, 0, SRCINVERT);
    BitBlt(offscreen.get(), 0, 0, size.cx, size.cy, masking.get(), 0, 0, SRCAND);
    BitBlt(offscreen.get(), 0, 0, size.cx, size.cy, image.get(), 0, 0, SRCINVERT);
    BitBlt(dc, origin.x, origin.y, size.cx, size.cy, offscreen.get(), 0, 0, SRCCOPY);
}

}  // namespace

void floodBackground(HDC dc, COLORREF colour, std::span<const POINT> from) {
    const HBRUSH brush = CreateSolidBrush(colour);
    const HGDIOBJ old = SelectObject(dc, brush);
    // Read once before any flooding, since the first fill may recolour this very pixel. A start
    // point whose pixel has another colour fills nothing.
    const COLORREF background = GetPixel(dc, 0, 0);
    for (const POINT& at : from)
        ExtFloodFill(dc, at.x, at.y, background, FLOODFILLSURFACE);
    // The brush has to leave the DC before it can be deleted.
    if (old)
        SelectObject(dc, old);
    DeleteObject(brush);
}

void fillButtonFace(HDC dc, const RECT& rect) {
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    // FillRect works in logical units, so both corners are converted first; in a fresh memory DC
    // the two units coincide.
    DPtoLP(dc, corners, 2);
    const RECT logical{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    const HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &logical, brush);
    DeleteObject(brush);
}

void bitmapSize(WORD bitmapId, RECT& out) {
    const OwnedBitmap bitmap(loadBitmap(bitmapId));
    const SIZE size = sizeOf(bitmap.get());
    out = {0, 0, size.cx, size.cy};
}

void drawBitmap(HWND window, WORD bitmapId, WORD maskId, int placement, int kind) {
    const OwnedBitmap bitmap(loadBitmap(bitmapId));
    RECT client{};
    if (!bitmap.get() || !GetClientRect(window, &client))
        return;
    const WindowDc dc(window);
    if (!dc.get())
        return;
    const SIZE size = sizeOf(bitmap.get());
    const POINT origin = originFor(client, size, placement);
    switch (kind) {
    case static_cast<int>(BitmapKind::buttonFace): drawOnButtonFace(dc.get(), bitmap.get(), size, origin, client); break;
    case static_cast<int>(BitmapKind::transparent): drawTransparent(dc.get(), bitmap.get(), maskId, size, origin); break;
    default: drawPlain(dc.get(), bitmap.get(), size, origin); break;
    }
}

void drawMaskedBitmap(HDC dc, WORD bitmapId, WORD maskId, POINT origin) {
    const OwnedBitmap bitmap(loadBitmap(bitmapId));
    if (bitmap.get())
        drawTransparent(dc, bitmap.get(), maskId, sizeOf(bitmap.get()), origin);
}
