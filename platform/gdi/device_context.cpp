/*
 * Keeps the process's device contexts in one table, keyed by handle and guarded by one recursive
 * lock, and answers the GDI calls that create, query, change and delete them. A creation call
 * builds a context, gives it the default objects and stores it through addDc; later calls look it
 * up by handle and work on its DcState, the part that SaveDC and RestoreDC copy. Coordinates go
 * from logical to device units, which count from the corner of the DC's area, and then to surface
 * pixels by adding that corner. Drawing is bounded by drawableRect, which combines area, surface
 * and clip. A printer must be registered under its device name before CreateDCW can open it.
 */
#include "platform/gdi/device_context.h"

#include "platform/gdi/dc_state.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Far beyond any surface side, far below what a LONG holds: every mapped
// coordinate is kept within it.
constexpr double kMaxDeviceCoordinate = 1 << 27;

// Read and changed under dcLock. A std::map does not move its nodes, so a DeviceContext pointer
// survives the insertion or removal of other DCs.
std::map<std::uintptr_t, DeviceContext> gDcs;
std::map<std::u16string, PrinterDeviceDescription> gPrinters;
// Handles count up and are not handed out again after DeleteDC, so a stale handle finds nothing
// rather than a newer DC.
std::uintptr_t gNextDc = 0x20000;

// The caller must hold dcLock: both the counter and the table change here.
HDC addDc(DeviceContext dc) {
    const std::uintptr_t handle = gNextDc++;
    gDcs[handle] = std::move(dc);
    return reinterpret_cast<HDC>(handle);
}

// Gives a new DC its stock objects, so that the first SelectObject of a pen, brush or font has a
// valid previous object to answer.
void defaultObjects(DcState& state) {
    state.pen = GetStockObject(BLACK_PEN);
    state.brush = GetStockObject(WHITE_BRUSH);
    state.font = GetStockObject(SYSTEM_FONT);
}

// Scales a length without any origin. Halves round away from zero: 10 * 3 / 4 is 7.5 and gives 8,
// and -10 gives -8. The clamp comes before the rounding so that the result fits a LONG.
LONG scaleRounded(LONG value, LONG numerator, LONG denominator) {
    const double scaled = static_cast<double>(value) * numerator / denominator;
    return static_cast<LONG>(std::lround(std::clamp(scaled, -kMaxDeviceCoordinate, kMaxDeviceCoordinate)));
}

// In MM_ISOTROPIC both axes keep the smaller scale, each with its own sign.
void makeIsotropic(DcState& state) {
    // The extents are altered in this mode alone; in MM_ANISOTROPIC the two axes keep their
    // separate scales.
    if (state.mapMode != MM_ISOTROPIC)
        return;
    const double scaleX = std::abs(static_cast<double>(state.viewportExt.cx) / state.windowExt.cx);
    const double scaleY = std::abs(static_cast<double>(state.viewportExt.cy) / state.windowExt.cy);
    const auto sign = [](LONG v) { return v < 0 ? -1 : 1; };
    // Only the viewport extent is reduced, and the larger value is not remembered. With a window
    // of 100 by 100 and a viewport of 200 by 100 the scales are 2 and 1, so viewportExt.cx becomes
    // 100. An application therefore sets the window extent first and the viewport extent after it.
    if (scaleX < scaleY)
        state.viewportExt.cy = sign(state.viewportExt.cy) *
                               static_cast<LONG>(std::lround(scaleX * std::abs(state.windowExt.cy)));
    else if (scaleY < scaleX)
        state.viewportExt.cx = sign(state.viewportExt.cx) *
                               static_cast<LONG>(std::lround(scaleY * std::abs(state.windowExt.cx)));
}

// One axis of a mapping: (value - from) * numerator / denominator + to, in
// 64 bits and kept within kMaxDeviceCoordinate, so that no coordinate an
// application passes can overflow.
LONG mapAxis(LONG value, LONG from, LONG numerator, LONG denominator, LONG to) {
    // The value becomes a double before the subtraction, so even the ends of the LONG range do not
    // wrap. With from 10, numerator 200, denominator 100 and to 5, the value 60 gives 50 * 200 /
    // 100 + 5 = 105.
    const double scaled = (static_cast<double>(value) - from) * numerator / denominator + to;
    return static_cast<LONG>(std::lround(std::clamp(scaled, -kMaxDeviceCoordinate, kMaxDeviceCoordinate)));
}

// The result counts from the corner of the DC's area, not of the surface; logicalToSurface adds
// the difference.
POINT logicalToDevice(const DcState& s, POINT p) {
    return {mapAxis(p.x, s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx, s.viewportOrg.x),
            mapAxis(p.y, s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy, s.viewportOrg.y)};
}

// The inverse mapping, with window and viewport changing places. Rounding makes a round trip
// inexact: with a window extent of 3 and a viewport extent of 1, logical 1 maps to device 0, which
// maps back to 0.
POINT deviceToLogical(const DcState& s, POINT p) {
    return {mapAxis(p.x, s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx, s.windowOrg.x),
            mapAxis(p.y, s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy, s.windowOrg.y)};
}

// Right and bottom are exclusive, so rectangles that merely touch have no common part. An empty
// result is always all zeros, which callers rely on when they test the width alone.
RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return {0, 0, 0, 0};
    return r;
}

// A printer's own table answers first; an index it lacks falls through to values worked out from
// the DC's area.
int deviceCaps(const DeviceContext& dc, int index) {
    if (dc.kind == DcKind::printer) {
        const auto found = dc.printer.caps.find(index);
        if (found != dc.printer.caps.end())
            return found->second;
    }
    const LONG width = dc.area.right - dc.area.left;
    const LONG height = dc.area.bottom - dc.area.top;
    const bool monochrome = dc.surface && dc.surface->monochrome;
    switch (index) {
    case TECHNOLOGY: return dc.kind == DcKind::printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES:
    case PHYSICALWIDTH: return width;
    case VERTRES:
    case PHYSICALHEIGHT: return height;
    // Millimetres at 96 pixels to the inch: 960 pixels are 10 inches, or 254 mm. The division
    // comes last so that the integer arithmetic does not lose the fraction early.
    case HORZSIZE: return width * 254 / 960;
    case VERTSIZE: return height * 254 / 960;
    case BITSPIXEL: return monochrome ? 1 : 32;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

// Answers TRUE whenever the DC exists, even if `change` decides to leave the state alone, and
// FALSE for an unknown DC.
template <class Change>
BOOL changeState(HDC dc, Change change) {
    return withDc(dc, FALSE, [&](DeviceContext& context) {
        change(context.state);
        return TRUE;
    });
}

}  // namespace

// Recursive, so that a thread already holding it may call functions that take it again. Being a
// local static, it is built on first use and is ready even during the start-up of other static
// objects.
std::recursive_mutex& dcLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Call it with dcLock held and drop the pointer before releasing the lock, since DeleteDC on
// another thread would destroy the context. A null or unknown handle gives null.
DeviceContext* findDc(HDC dc) {
    const auto found = gDcs.find(reinterpret_cast<std::uintptr_t>(dc));
    return dc && found != gDcs.end() ? &found->second : nullptr;
}

// For a DC whose area starts at x = 100, logical x = 5 under a 1:1 mapping lands on surface column
// 105.
POINT logicalToSurface(const DeviceContext& dc, POINT logical) {
    const POINT device = logicalToDevice(dc.state, logical);
    return {device.x + dc.area.left, device.y + dc.area.top};
}

// Drops the sign that a flipped axis brings and answers at least 1, so that a thin width does not
// vanish: 3 units at a scale of 1/10 round to 0 and become 1. A length of 0 also becomes 1.
LONG logicalLengthToDevice(const DeviceContext& dc, LONG length, bool vertical) {
    const DcState& s = dc.state;
    const LONG scaled = vertical ? scaleRounded(length, s.viewportExt.cy, s.windowExt.cy)
                                 : scaleRounded(length, s.viewportExt.cx, s.windowExt.cx);
    return std::max<LONG>(1, std::abs(scaled));
}

// The answer is in surface pixels. The clip is stored relative to the area, so it is shifted by
// the area's corner before the two are intersected.
RECT drawableRect(const DeviceContext& dc) {
    if (!dc.surface)
        return {0, 0, 0, 0};
    RECT rect = intersect(dc.area, {0, 0, dc.surface->width, dc.surface->height});
    if (dc.state.clip) {
        const RECT& c = *dc.state.clip;
        rect = intersect(rect, {c.left + dc.area.left, c.top + dc.area.top, c.right + dc.area.left, c.bottom + dc.area.top});
    }
    return rect;
}

// The right and bottom edges are outside, matching intersect.
bool inside(const RECT& rect, LONG x, LONG y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

DWORD surfaceColour(const DeviceContext& dc, COLORREF colour) {
    if (!dc.surface || !dc.surface->monochrome)
        return toPixel(colour);
    // The weights add up to 100, so the sum is compared with 128 * 100 and no division is needed.
    // Grey 128 gives 12800 and turns white; pure red gives 255 * 30 = 7650 and turns black; pure
    // green gives 15045 and turns white.
    const int brightness = GetRValue(colour) * 30 + GetGValue(colour) * 59 + GetBValue(colour) * 11;
    return brightness >= 128 * 100 ? 0xFFFFFF : 0;
}

void recordCall(DeviceContext& dc, std::string line) {
    dc.calls.push_back(std::move(line));
}

// A null `dc` is accepted, an unknown one is refused. The given DC is only checked: the new one
// starts with a 1 by 1 monochrome bitmap whatever the other's format, until a bitmap is selected
// into it.
HDC CreateCompatibleDC(HDC dc) {
    std::lock_guard lock(dcLock());
    if (dc && !findDc(dc))
        return nullptr;
    DeviceContext context;
    context.bitmap = CreateBitmap(1, 1, 1, 1, nullptr);
    // Remembered apart from the current bitmap because the DC owns it and DeleteDC must delete it
    // even when another bitmap is selected by then.
    context.initialBitmap = context.bitmap;
    if (const auto object = findGdiObject(context.bitmap))
        context.surface = std::get<BitmapObject>(*object).surface;
    // Counts the selection; SelectObject and DeleteDC take it back with -1, and the calls must
    // stay balanced.
    markBitmapSelected(context.bitmap, 1);
    context.area = {0, 0, 1, 1};
    defaultObjects(context.state);
    return addDc(std::move(context));
}

// Only the device name decides which printer is opened; the driver name is just written to the
// call log.
HDC CreateDCW(const WCHAR* driver, const WCHAR* device, const WCHAR*, const void*) {
    if (!device)
        return nullptr;
    std::lock_guard lock(dcLock());
    const auto found = gPrinters.find(device);
    if (found == gPrinters.end())
        return nullptr;
    DeviceContext context;
    context.kind = DcKind::printer;
    // The DC works on its own copy of the description, so registering the device again or removing
    // it does not affect a DC already open.
    context.printer = found->second;
    context.surface = std::make_shared<RgbSurface>(context.printer.width, context.printer.height);
    context.area = {0, 0, context.printer.width, context.printer.height};
    defaultObjects(context.state);
    const std::u16string driverName = driver ? driver : u"";
    recordCall(context, "CreateDCW " + std::string(driverName.begin(), driverName.end()));
    return addDc(std::move(context));
}

// Shares ownership of the surface with the caller. `area` is taken as given and may reach beyond
// the surface, since drawableRect cuts it to the surface's bounds.
HDC createSurfaceDC(std::shared_ptr<RgbSurface> surface, RECT area) {
    if (!surface)
        return nullptr;
    std::lock_guard lock(dcLock());
    DeviceContext context;
    context.kind = DcKind::window;
    context.surface = std::move(surface);
    context.area = area;
    defaultObjects(context.state);
    return addDc(std::move(context));
}

BOOL DeleteDC(HDC dc) {
    std::lock_guard lock(dcLock());
    DeviceContext* context = findDc(dc);
    if (!context)
        return FALSE;
    if (context->kind == DcKind::memory) {
        // The selection is taken back before the deletion, so that an initial bitmap still
        // selected here no longer counts as selected when it is deleted. A bitmap the application
        // selected is released but not deleted.
        markBitmapSelected(context->bitmap, -1);
        DeleteObject(context->initialBitmap);
    }
    gDcs.erase(reinterpret_cast<std::uintptr_t>(dc));
    return TRUE;
}

// The shared pointer keeps the pixels alive even after the DC is deleted.
std::shared_ptr<RgbSurface> dcSurface(HDC dc) {
    return withDc(dc, std::shared_ptr<RgbSurface>(), [](DeviceContext& context) { return context.surface; });
}

// Answers a copy of the log, so the caller can read it without the lock while the DC goes on
// recording.
std::vector<std::string> dcCalls(HDC dc) {
    return withDc(dc, std::vector<std::string>(), [](DeviceContext& context) { return context.calls; });
}

// An empty optional means an unknown DC; a DC without a surface answers false.
std::optional<bool> dcIsMonochrome(HDC dc) {
    return withDc(dc, std::optional<bool>(),
                  [](DeviceContext& context) { return std::optional<bool>(context.surface && context.surface->monochrome); });
}

size_t deviceContextCount() {
    std::lock_guard lock(dcLock());
    return gDcs.size();
}

// Copies DcState only: the selected bitmap, the surface, the area and the call log are not saved.
// The answer is the level, counted from 1, that RestoreDC takes.
int SaveDC(HDC dc) {
    return withDc(dc, 0, [](DeviceContext& context) {
        context.saved.push_back(context.state);
        return static_cast<int>(context.saved.size());
    });
}

BOOL RestoreDC(HDC dc, int savedDc) {
    return withDc(dc, FALSE, [&](DeviceContext& context) {
        const int count = static_cast<int>(context.saved.size());
        // A negative number counts back from the newest level: with 3 saved, -1 gives 3 and -3
        // gives 1. Zero names no level and is refused.
        const int level = savedDc < 0 ? count + 1 + savedDc : savedDc;
        if (savedDc == 0 || level < 1 || level > count)
            return FALSE;
        context.state = context.saved[static_cast<size_t>(level - 1)];
        // The restored level goes too, along with those saved after it: restoring level 2 of 3
        // leaves one.
        context.saved.resize(static_cast<size_t>(level - 1));
        return TRUE;
    });
}

// The type of the object picks the slot it goes into, and the object it replaces is answered so
// that the caller can put it back later. Null means an unknown object or DC, or a bitmap the DC
// cannot take.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    const std::optional<GdiObject> found = findGdiObject(object);
    if (!found)
        return nullptr;
    return withDc(dc, HGDIOBJ{}, [&](DeviceContext& context) -> HGDIOBJ {
        HGDIOBJ previous = nullptr;
        if (std::holds_alternative<PenObject>(*found)) {
            previous = std::exchange(context.state.pen, object);
        } else if (std::holds_alternative<BrushObject>(*found)) {
            previous = std::exchange(context.state.brush, object);
        } else if (std::holds_alternative<FontObject>(*found)) {
            previous = std::exchange(context.state.font, object);
        } else {
            // Only a memory DC can change its bitmap; printer and window DCs keep the surface they
            // were created with.
            if (context.kind != DcKind::memory)
                return nullptr;
            const auto& surface = std::get<BitmapObject>(*found).surface;
            // Selecting the bitmap that is already selected leaves its count as it was, because
            // the -1 and the +1 cancel out.
            markBitmapSelected(context.bitmap, -1);
            markBitmapSelected(object, 1);
            previous = std::exchange(context.bitmap, object);
            context.surface = surface;
            // The area follows the new bitmap's size, while mapping and clip stay as they were.
            context.area = {0, 0, surface->width, surface->height};
        }
        return previous;
    });
}

int SetMapMode(HDC dc, int mode) {
    if (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)
        return 0;
    return withDc(dc, 0, [&](DeviceContext& context) {
        DcState& s = context.state;
        const int previous = std::exchange(s.mapMode, mode);
        // MM_TEXT means one unit to one pixel, so the extents are reset. The origins are kept and
        // still shift the coordinates.
        if (mode == MM_TEXT) {
            s.windowExt = {1, 1};
            s.viewportExt = {1, 1};
        }
        makeIsotropic(s);
        return previous;
    });
}

int GetMapMode(HDC dc) {
    return withDc(dc, 0, [](DeviceContext& context) { return context.state.mapMode; });
}

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
    // Extents serve as divisors in the mapping, so zero is refused on either axis before anything
    // changes.
    if (x == 0 || y == 0)
        return FALSE;
    return changeState(dc, [&](DcState& s) {
        if (previous)
            *previous = s.windowExt;
        // In MM_TEXT the extents stay 1:1, yet the call succeeds and reports them.
        if (s.mapMode == MM_TEXT)
            return;
        s.windowExt = {x, y};
        makeIsotropic(s);
    });
}

BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) {
    if (x == 0 || y == 0)
        return FALSE;
    return changeState(dc, [&](DcState& s) {
        // In MM_ISOTROPIC this may differ from what was last set, because makeIsotropic has
        // adjusted it.
        if (previous)
            *previous = s.viewportExt;
        if (s.mapMode == MM_TEXT)
            return;
        s.viewportExt = {x, y};
        makeIsotropic(s);
    });
}

// Unlike the extents, the origins can be changed in any mapping mode, MM_TEXT included.
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
    return changeState(dc, [&](DcState& s) {
        if (previous)
            *previous = s.windowOrg;
        s.windowOrg = {x, y};
    });
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    return changeState(dc, [&](DcState& s) {
        if (previous)
            *previous = s.viewportOrg;
        s.viewportOrg = {x, y};
    });
}

// Converts in place, to units relative to the DC's area. A count of 0 succeeds if `points` is not
// null.
BOOL LPtoDP(HDC dc, POINT* points, int count) {
    if (!points || count < 0)
        return FALSE;
    return changeState(dc, [&](DcState& s) {
        for (int i = 0; i < count; ++i)
            points[i] = logicalToDevice(s, points[i]);
    });
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
    if (!points || count < 0)
        return FALSE;
    return changeState(dc, [&](DcState& s) {
        for (int i = 0; i < count; ++i)
            points[i] = deviceToLogical(s, points[i]);
    });
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    return withDc(dc, ERROR, [&](DeviceContext& context) {
        DcState& s = context.state;
        const POINT a = logicalToDevice(s, {left, top});
        const POINT b = logicalToDevice(s, {right, bottom});
        // A negative extent flips an axis and swaps the mapped corners, so they are sorted first.
        RECT rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        if (s.clip)
            rect = intersect(rect, *s.clip);
        // Kept in device units, so a later change of mapping does not move the clip. Each call can
        // only narrow it, and once empty it stays empty; RestoreDC brings back a wider one saved
        // earlier.
        s.clip = rect;
        return rect.right > rect.left ? SIMPLEREGION : NULLREGION;
    });
}

int GetClipBox(HDC dc, RECT* rect) {
    if (!rect)
        return ERROR;
    return withDc(dc, ERROR, [&](DeviceContext& context) {
        // Takes in the surface's bounds as well as the clip, so there is a box even when no clip
        // was set. It is moved back to the area's corner before the mapping is undone.
        const RECT drawable = drawableRect(context);
        const POINT a = deviceToLogical(context.state, {drawable.left - context.area.left, drawable.top - context.area.top});
        const POINT b =
            deviceToLogical(context.state, {drawable.right - context.area.left, drawable.bottom - context.area.top});
        *rect = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        // An empty drawable rectangle is all zeros, so its width alone tells.
        return drawable.right > drawable.left ? SIMPLEREGION : NULLREGION;
    });
}

// Keeps the low 24 bits, so 0x02FF0000 is stored as 0x00FF0000. A stored colour can thus not be
// mistaken for CLR_INVALID, the answer for an unknown DC.
COLORREF SetTextColor(HDC dc, COLORREF colour) {
    return withDc(dc, CLR_INVALID,
                  [&](DeviceContext& context) { return std::exchange(context.state.textColour, colour & 0xFFFFFF); });
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    return withDc(dc, CLR_INVALID,
                  [&](DeviceContext& context) { return std::exchange(context.state.bkColour, colour & 0xFFFFFF); });
}

int SetBkMode(HDC dc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return withDc(dc, 0, [&](DeviceContext& context) { return std::exchange(context.state.bkMode, mode); });
}

// Modes other than these four are refused with 0 and leave the current one in place.
int SetROP2(HDC dc, int mode) {
    if (mode != R2_NOT && mode != R2_XORPEN && mode != R2_NOP && mode != R2_COPYPEN)
        return 0;
    return withDc(dc, 0, [&](DeviceContext& context) { return std::exchange(context.state.rop2, mode); });
}

UINT SetTextAlign(HDC dc, UINT align) {
    // Zero is a valid alignment (left, top, position not updated), so failure needs all bits set
    // instead.
    return withDc(dc, 0xFFFFFFFFu, [&](DeviceContext& context) { return std::exchange(context.state.textAlign, align); });
}

// The mode is stored and reported, but the coordinate mapping here does not depend on it.
int SetGraphicsMode(HDC dc, int mode) {
    if (mode != GM_COMPATIBLE && mode != GM_ADVANCED)
        return 0;
    return withDc(dc, 0, [&](DeviceContext& context) { return std::exchange(context.state.graphicsMode, mode); });
}

int SetTextCharacterExtra(HDC dc, int extra) {
    // Zero and negative spacing are valid, so failure is the lowest int.
    return withDc(dc, static_cast<int>(0x80000000),
                  [&](DeviceContext& context) { return std::exchange(context.state.characterExtra, extra); });
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    return withDc(dc, FALSE, [&](DeviceContext& context) {
        if (previous)
            *previous = context.state.position;
        // The position is kept in logical units, unmapped, so a later change of mapping changes
        // the pixel it stands for. The log shows the same logical numbers.
        context.state.position = {x, y};
        recordCall(context, "MoveToEx " + std::to_string(x) + " " + std::to_string(y));
        return TRUE;
    });
}

int GetDeviceCaps(HDC dc, int index) {
    return withDc(dc, 0, [&](DeviceContext& context) { return deviceCaps(context, index); });
}

// Logs the escape for any kind of DC, then passes it to the printer's handler. Answers 0 for an
// unknown DC, one that is not a printer, or a printer without a handler.
int ExtEscape(HDC dc, int escape, int inputSize, const char* input, int outputSize, char* output) {
    PrinterEscapeHandler handler;
    const bool known = withDc(dc, false, [&](DeviceContext& context) {
        recordCall(context, "ExtEscape " + std::to_string(escape));
        if (context.kind == DcKind::printer)
            handler = context.printer.escape;
        return true;
    });
    // The handler runs outside the lock: it may draw on the DC.
    if (!known || !handler)
        return 0;
    return handler(dc, escape, inputSize, input, outputSize, output);
}

// Replaces an earlier description of the same name. The sides are clamped to 1..kMaxSurfaceSide
// here because CreateDCW makes a surface of that size without checking again.
void registerPrinterDevice(const std::u16string& device, PrinterDeviceDescription description) {
    std::lock_guard lock(dcLock());
    description.width = std::clamp<LONG>(description.width, 1, kMaxSurfaceSide);
    description.height = std::clamp<LONG>(description.height, 1, kMaxSurfaceSide);
    gPrinters[device] = std::move(description);
}

// An unknown name is ignored. DCs already open on the device keep working from their own copy.
void unregisterPrinterDevice(const std::u16string& device) {
    std::lock_guard lock(dcLock());
    gPrinters.erase(device);
}
