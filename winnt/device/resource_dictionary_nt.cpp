/*
 * Pairs each change of a device's font map with the matching change of its marks in the shared
 * font monitor. The base class does the storing; the overrides take the monitor's lock, call the
 * base and then mark or unmark, so a thread that takes the lock sees both or neither. Lookups
 * trust the marks first and the map second.
 */
#include "winnt/device/resource_dictionary_nt.h"

#include "fonts/font.h"
#include "winnt/device/font_monitor.h"

#include <utility>
#include <vector>

namespace {

bool isCodeIndex(int codeIndex) {
    return codeIndex >= 0 && codeIndex < kCodeIndexes;
}

GFontMonitor& monitor() {
    return GFontMonitor::instance();
}

}  // namespace

GResourceDictionaryNT::GResourceDictionaryNT(GRenderDevice* owner) : GResourceDictionary(owner) {
    // The call is made for its side effect alone.
    monitor();  // the first dictionary makes the monitor and its lock
}

GResourceDictionaryNT::~GResourceDictionaryNT() {
    // This body runs before the base destructor, so the marks are gone by the time the entries are
    // released.
    monitor().forgetOwner(owner());
}

void GResourceDictionaryNT::putFont(GResourceKey key, GFont* font, int codeIndex) {
    if (!isCodeIndex(codeIndex)) {
        // The temporary reference ends with this block and releases the font, so the caller has
        // nothing to clean up after a refusal.
        const GCountedRef refused(font);
        return;
    }
    GFontMonitor::Held held(monitor(), 841, 870);
    GResourceDictionary::putFont(key, font, codeIndex);
    monitor().mark(held, key, codeIndex, owner());
}

int GResourceDictionaryNT::removeFont(GResourceKey key, int codeIndex) {
    GFontMonitor::Held held(monitor(), 901, 916);
    const int removed = GResourceDictionary::removeFont(key, codeIndex);
    // The mark is cleared even when nothing was removed, so no mark outlives its entry.
    monitor().unmark(held, key, codeIndex, owner());
    return removed;
}

GCountedRef GResourceDictionaryNT::takeFont(GResourceKey key, int codeIndex) {
    GFontMonitor::Held held(monitor(), 901, 916);
    GCountedRef taken = GResourceDictionary::takeFont(key, codeIndex);
    monitor().unmark(held, key, codeIndex, owner());
    return taken;
}

std::unique_ptr<GFont> GResourceDictionaryNT::copyFont(GResourceKey key, int codeIndex) {
    GFontMonitor::Held held(monitor(), 722, 733);
    // A font without a mark counts as absent, even if the map still has an entry for it.
    if (!monitor().isMarked(held, key, codeIndex, owner()))
        return nullptr;
    return GResourceDictionary::copyFont(key, codeIndex);
}

bool GResourceDictionaryNT::containsFont(GResourceKey key, int codeIndex) {
    GFontMonitor::Held held(monitor(), 722, 733);
    return monitor().isMarked(held, key, codeIndex, owner()) && GResourceDictionary::containsFont(key, codeIndex);
}

void GResourceDictionaryNT::clearAll() {
    GFontMonitor::Held held(monitor(), 687, 691);
    GResourceDictionary::clearAll();
    monitor().forgetOwner(held, owner());
}

// One hold of the lock for the whole move: the engine may destroy a
// realization meanwhile, and must find each font either here or there.
void GResourceDictionaryNT::moveFontsInto(GResourceDictionary& other) {
    GFontMonitor::Held held(monitor(), 806, 810);
    std::vector<std::pair<GResourceKey, int>> lacking;
    monitor().collectDifference(held, owner(), other.owner(), lacking);
    for (const auto& [key, codeIndex] : lacking) {
        // The qualified call goes to the base version; the override would take the lock again
        // while `held` has it. The same holds for `putFont` on the other dictionary below.
        GCountedRef font = GResourceDictionary::takeFont(key, codeIndex);
        monitor().unmark(held, key, codeIndex, owner());
        auto* handle = dynamic_cast<GFont*>(font.get());
        // An entry that is missing or is no GFont is skipped; its mark here is already gone and
        // the reference drops at the end of the turn.
        if (!handle)
            continue;
        handle->exchangeOwner(other.owner());
        other.GResourceDictionary::putFont(key, handle, codeIndex);
        monitor().mark(held, key, codeIndex, other.owner());
    }
    // What remains was not in the list of lacking fonts, so it is released here and its marks
    // follow.
    fontMap().clear();
    monitor().forgetOwner(held, owner());
}
