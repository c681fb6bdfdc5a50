#include "fonts/resource_dictionary.h"

#include "fonts/font.h"
#include "graphics/brush.h"
#include "graphics/pen.h"

namespace {

GResourceKey fontKey(GResourceKey key, int codeIndex) {
    return key + static_cast<GResourceKey>(codeIndex);
}

}  // namespace

GResourceDictionary::GResourceDictionary(GRenderDevice* owner) : fOwner(owner) {}

GResourceDictionary::~GResourceDictionary() = default;

void GResourceDictionary::put(Map map, GResourceKey key, MPersistent* object) {
    mapOf(map)[key].reset(object);
}

void GResourceDictionary::putFont(GResourceKey key, GFont* font, int codeIndex) {
    if (font)
        font->setFontNumber(0);
    fFonts[fontKey(key, codeIndex)].reset(font);
}

int GResourceDictionary::remove(Map map, GResourceKey key) {
    return mapOf(map).erase(key) != 0 ? 1 : 0;
}

int GResourceDictionary::removeFont(GResourceKey key, int codeIndex) {
    const auto entry = fFonts.find(fontKey(key, codeIndex));
    if (entry == fFonts.end())
        return 0;
    if (auto* font = dynamic_cast<GFont*>(entry->second.get()))
        font->setPlatformFont(nullptr);
    fFonts.erase(entry);
    return 1;
}

GCountedRef GResourceDictionary::take(Map map, GResourceKey key) {
    Entries& entries = mapOf(map);
    const auto entry = entries.find(key);
    if (entry == entries.end())
        return GCountedRef();
    GCountedRef taken = std::move(entry->second);
    entries.erase(entry);
    return taken;
}

GCountedRef GResourceDictionary::takeFont(GResourceKey key, int codeIndex) {
    const auto entry = fFonts.find(fontKey(key, codeIndex));
    if (entry == fFonts.end())
        return GCountedRef();
    GCountedRef taken = std::move(entry->second);
    fFonts.erase(entry);
    return taken;
}

std::unique_ptr<MPersistent> GResourceDictionary::copy(Map map, GResourceKey key) const {
    const Entries& entries = mapOf(map);
    const auto entry = entries.find(key);
    if (entry == entries.end() || !entry->second)
        return nullptr;
    return std::unique_ptr<MPersistent>(entry->second->copy());
}

GFont* GResourceDictionary::storedFont(GResourceKey key, int codeIndex) const {
    const auto entry = fFonts.find(fontKey(key, codeIndex));
    return entry == fFonts.end() ? nullptr : dynamic_cast<GFont*>(entry->second.get());
}

std::unique_ptr<GFont> GResourceDictionary::copyFont(GResourceKey key, int codeIndex) {
    const GFont* font = storedFont(key, codeIndex);
    return std::unique_ptr<GFont>(font ? static_cast<GFont*>(font->copy()) : nullptr);
}

MPersistent* GResourceDictionary::peek(GResourceKey key) const {
    for (const Map map : {Map::kThird, Map::kFirst}) {
        const auto entry = mapOf(map).find(key);
        if (entry != mapOf(map).end() && entry->second)
            return entry->second.get();
    }
    return nullptr;
}

std::unique_ptr<GNoBrush> GResourceDictionary::newNoBrush() const {
    return std::make_unique<GNoBrush>();
}

std::unique_ptr<GNoPen> GResourceDictionary::newNoPen() const {
    return std::make_unique<GNoPen>();
}

void GResourceDictionary::clearAll() {
    fFirst.clear();
    fFonts.clear();
    fThird.clear();
}

bool GResourceDictionary::containsFont(GResourceKey key, int codeIndex) {
    return fFonts.count(fontKey(key, codeIndex)) != 0;
}

bool GResourceDictionary::contains(Map map, GResourceKey key) const {
    return mapOf(map).count(key) != 0;
}

void GResourceDictionary::copyInto(Map map, GResourceDictionary& other) const {
    for (const auto& [key, object] : mapOf(map))
        other.put(map, key, object.get());
}

void GResourceDictionary::mergeInto(GResourceDictionary& other) {
    copyInto(Map::kThird, other);
    copyInto(Map::kFirst, other);
    moveFontsInto(other);
    clearAll();
}

// Fonts the other holds already stay as they are: the ones under the same
// keys here are released with this map.
void GResourceDictionary::moveFontsInto(GResourceDictionary& other) {
    for (auto& [key, object] : fFonts) {
        if (other.fFonts.count(key) != 0)
            continue;
        if (auto* font = dynamic_cast<GFont*>(object.get()))
            font->exchangeOwner(other.fOwner);
        other.fFonts.emplace(key, std::move(object));
    }
    fFonts.clear();
}
