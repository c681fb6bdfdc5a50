#include "platform/gdi/gdi_objects.h"

#include "platform/gdi/device_context.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

struct Entry {
    GdiObject object;
    bool stock = false;
    int selections = 0;
};

std::mutex gLock;
std::map<std::uintptr_t, Entry> gObjects;
// Handles are small numbers, as the platform's are; stock objects take the
// first ones, their index plus one.
std::uintptr_t gNextHandle = 0x1000;

constexpr std::uintptr_t kStockBase = 0x100;

LOGFONTW guiFont(LONG height, const char16_t* face) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    for (size_t i = 0; face[i] && i + 1 < LF_FACESIZE; ++i)
        font.lfFaceName[i] = face[i];
    return font;
}

void addStockObjects() {
    const auto stock = [](int index, auto object) {
        Entry& entry = gObjects[kStockBase + static_cast<std::uintptr_t>(index)];
        entry.object.template emplace<decltype(object)>(object);
        entry.stock = true;
    };
    stock(WHITE_BRUSH, BrushObject{false, RGB(255, 255, 255)});
    stock(LTGRAY_BRUSH, BrushObject{false, RGB(192, 192, 192)});
    stock(GRAY_BRUSH, BrushObject{false, RGB(128, 128, 128)});
    stock(DKGRAY_BRUSH, BrushObject{false, RGB(64, 64, 64)});
    stock(BLACK_BRUSH, BrushObject{false, RGB(0, 0, 0)});
    stock(NULL_BRUSH, BrushObject{true, 0});
    stock(WHITE_PEN, PenObject{PS_SOLID, 1, RGB(255, 255, 255)});
    stock(BLACK_PEN, PenObject{PS_SOLID, 1, RGB(0, 0, 0)});
    stock(NULL_PEN, PenObject{PS_NULL, 1, 0});
    stock(ANSI_FIXED_FONT, FontObject{guiFont(-13, u"Courier New")});
    stock(ANSI_VAR_FONT, FontObject{guiFont(-13, u"Arial")});
    stock(SYSTEM_FONT, FontObject{guiFont(-16, u"Arial")});
    stock(DEFAULT_GUI_FONT, FontObject{guiFont(-11, u"MS Shell Dlg")});
}

// Caller holds gLock.
void ensureStock() {
    if (!gObjects.contains(kStockBase + WHITE_BRUSH))
        addStockObjects();
}

// The object is built in its table entry: moving a variant that may hold
// a shared pointer trips a false maybe-uninitialized warning of g++ 12
// under the thread sanitizer.
template <class Handle, class Object>
Handle add(Object object) {
    std::lock_guard lock(gLock);
    ensureStock();
    const std::uintptr_t handle = gNextHandle++;
    gObjects[handle].object.template emplace<Object>(std::move(object));
    return static_cast<Handle>(reinterpret_cast<HGDIOBJ>(handle));
}

std::uintptr_t key(HGDIOBJ object) {
    return reinterpret_cast<std::uintptr_t>(object);
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL)
        return nullptr;
    return add<HPEN>(PenObject{style, width < 1 ? 1 : width, colour & 0xFFFFFF});
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    return add<HBRUSH>(BrushObject{false, colour & 0xFFFFFF});
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font)
        return nullptr;
    FontObject object{*font};
    object.logfont.lfFaceName[LF_FACESIZE - 1] = 0;
    return add<HFONT>(object);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide || planes != 1 || bits ||
        (bitsPerPixel != 1 && bitsPerPixel != 32 && bitsPerPixel != 24))
        return nullptr;
    auto surface = std::make_shared<RgbSurface>(width, height);
    surface->monochrome = bitsPerPixel == 1;
    return createBitmapObject(std::move(surface));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    const std::optional<bool> monochrome = dcIsMonochrome(dc);
    if (!monochrome)
        return nullptr;
    return CreateBitmap(width, height, 1, *monochrome ? 1 : 32, nullptr);
}

HBITMAP createBitmapObject(std::shared_ptr<RgbSurface> surface) {
    if (!surface)
        return nullptr;
    return add<HBITMAP>(BitmapObject{std::move(surface)});
}

HGDIOBJ GetStockObject(int index) {
    std::lock_guard lock(gLock);
    ensureStock();
    const std::uintptr_t handle = kStockBase + static_cast<std::uintptr_t>(index);
    if (index < 0 || !gObjects.contains(handle))
        return nullptr;
    return reinterpret_cast<HGDIOBJ>(handle);
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard lock(gLock);
    const auto found = gObjects.find(key(object));
    if (!object || found == gObjects.end() || found->second.selections > 0)
        return FALSE;
    if (!found->second.stock)
        gObjects.erase(found);
    return TRUE;
}

std::optional<GdiObject> findGdiObject(HGDIOBJ object) {
    std::lock_guard lock(gLock);
    ensureStock();
    const auto found = gObjects.find(key(object));
    if (!object || found == gObjects.end())
        return std::nullopt;
    return found->second.object;
}

void markBitmapSelected(HGDIOBJ bitmap, int change) {
    std::lock_guard lock(gLock);
    const auto found = gObjects.find(key(bitmap));
    if (found != gObjects.end())
        found->second.selections += change;
}

int GetObjectW(HGDIOBJ object, int size, void* buffer) {
    const std::optional<GdiObject> found = findGdiObject(object);
    if (!found || !buffer)
        return 0;
    if (const auto* bitmap = std::get_if<BitmapObject>(&*found)) {
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        const RgbSurface& surface = *bitmap->surface;
        const WORD bits = surface.monochrome ? 1 : 32;
        const BITMAP info{0, surface.width, surface.height, (surface.width * bits + 15) / 16 * 2, 1, bits, nullptr};
        std::memcpy(buffer, &info, sizeof info);
        return sizeof info;
    }
    if (const auto* font = std::get_if<FontObject>(&*found)) {
        if (size < static_cast<int>(sizeof(LOGFONTW)))
            return 0;
        std::memcpy(buffer, &font->logfont, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    }
    return 0;
}

size_t gdiObjectCount() {
    std::lock_guard lock(gLock);
    size_t count = 0;
    for (const auto& [handle, entry] : gObjects)
        count += entry.stock ? 0 : 1;
    return count;
}
