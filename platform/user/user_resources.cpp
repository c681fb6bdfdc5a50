/*
 * Answers string, bitmap and cursor requests from the resource tables that moduleResources gives
 * for a module. Strings are copied out and each bitmap load reads its PNG into a new object, while
 * cursors are plain numbers handed out once per module and id and remembered. The cursor table and
 * the shown cursor share one lock.
 */
#include "platform/user/user_resources.h"

#include "platform/gdi/gdi_objects.h"
#include "platform/png/png_image.h"
#include "platform/win32/resource_modules.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace {

std::mutex gCursorLock;
// Cursors by module and id, under small numbers.
std::map<std::pair<HINSTANCE, WORD>, HCURSOR> gCursors;
// Cursor handles are counted up from here and stand for no object, so they can be compared but not
// dereferenced.
std::uintptr_t gNextCursor = 0x60000;
HCURSOR gShownCursor = nullptr;

bool isPlatformCursor(WORD id) {
    switch (id) {
    case IDC_ARROW:
    case IDC_IBEAM:
    case IDC_WAIT:
    case IDC_CROSS:
    case IDC_SIZEALL:
    case IDC_NO:
    case IDC_HAND:
    case IDC_HELP: return true;
    default: return false;
    }
}

}  // namespace

int LoadStringW(HINSTANCE instance, UINT id, WCHAR* buffer, int capacity) {
    if (!buffer || capacity <= 0)
        return 0;
    // Emptied first, so the caller has a valid empty string on the failures below.
    buffer[0] = u'\0';
    const auto resources = moduleResources(instance);
    // Checked before the cast to WORD, which would turn 0x10001 into string 1.
    if (!resources || id > 0xFFFF)
        return 0;
    const auto found = resources->strings.find(static_cast<WORD>(id));
    if (found == resources->strings.end())
        return 0;
    // One place is kept for the terminator: "Hello" into a capacity of 4 gives "Hel" and answers
    // 3.
    const int copied = std::min<int>(static_cast<int>(found->second.size()), capacity - 1);
    std::copy_n(found->second.begin(), copied, buffer);
    buffer[copied] = u'\0';
    return copied;
}

HBITMAP LoadBitmapW(HINSTANCE instance, const WCHAR* name) {
    // Only numbered resources are looked up; a name given as text answers null.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const auto resources = moduleResources(instance);
    if (!resources)
        return nullptr;
    const auto found = resources->bitmaps.find(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)));
    if (found == resources->bitmaps.end())
        return nullptr;
    std::optional<RgbSurface> picture = readPngFile(found->second);
    if (!picture)
        return nullptr;
    return createBitmapObject(std::make_shared<RgbSurface>(std::move(*picture)));
}

HCURSOR LoadCursorW(HINSTANCE instance, const WCHAR* name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const WORD id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    if (instance) {
        const auto resources = moduleResources(instance);
        if (!resources || !resources->cursors.contains(id))
            return nullptr;
    } else if (!isPlatformCursor(id)) {
        return nullptr;
    }
    std::lock_guard lock(gCursorLock);
    // The key holds the module as well, so the same id in two modules gives two handles. The null
    // placeholder is replaced under the same lock, so no caller sees it.
    const auto [at, added] = gCursors.try_emplace({instance, id}, nullptr);
    if (added)
        at->second = reinterpret_cast<HCURSOR>(gNextCursor++);
    return at->second;
}

HCURSOR SetCursor(HCURSOR cursor) {
    std::lock_guard lock(gCursorLock);
    return std::exchange(gShownCursor, cursor);
}

HCURSOR GetCursor() {
    std::lock_guard lock(gCursorLock);
    return gShownCursor;
}
