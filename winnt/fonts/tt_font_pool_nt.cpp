/*
 * Finds or makes the shared reader for an engine font and hands out a new `GTTFontFile` on it for
 * each successful request. `fontFileFor` first gathers the font's identity in a `Face`, then
 * searches and extends the entry list under the pool's guard, so that two requests for one face
 * cannot both add a reader.
 */
#include "winnt/fonts/tt_font_pool_nt.h"

#include "fonts/tt_font_file.h"
#include "platform/gdi/font_objects.h"
#include "winnt/fonts/tt_font_file_nt.h"

#include <new>

namespace {

constexpr const char* kTTFontPoolNTSource = ".\\winnt\\ttflplnt";

std::u16string nameAt(const IFIMETRICS& ifi, PTRDIFF offset) {
    if (offset <= 0 || static_cast<ULONG>(offset) >= ifi.cjThis)
        return {};
    const auto* text = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(&ifi) + offset);
    const size_t room = (ifi.cjThis - static_cast<ULONG>(offset)) / sizeof(WCHAR);
    // A copy, not a view: the entry keeps the name after the engine's structure may be gone. A
    // leading "@" stays, so such a face gets a reader of its own.
    std::u16string name(text, room);
    return name.substr(0, name.find(u'\0'));
}

}  // namespace

bool GTTFontFileEntryNT::equals(const GTTFontFileEntryNT& other) const {
    return GTTFontFileEntry::equals(other) || matches(other.fFace);
}

GTTFontFile* GTTFontPoolNT::fontFileFor(void* platformFont) {
    auto* font = static_cast<FONTOBJ*>(platformFont);
    const IFIMETRICS* ifi = font ? FONTOBJ_pifi(font) : nullptr;
    if (!ifi)
        return nullptr;
    ULONG fileSize = 0;
    FONTOBJ_pvTrueTypeFontFile(font, &fileSize);
    GTTFontFileEntryNT::Face face;
    face.familyName = nameAt(*ifi, ifi->dpwszFamilyName);
    face.fullName = nameAt(*ifi, ifi->dpwszFaceName);
    face.italic = ifi->fsSelection & FM_SEL_ITALIC;
    face.weight = ifi->usWinWeight;
    face.fileSize = fileSize;
    face.simulations = font->flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC);

    Guard guard(*this, kTTFontPoolNTSource);
    for (const auto& entry : entries()) {
        // The cast relies on the pool holding no other entry type, which the append below
        // respects.
        if (static_cast<const GTTFontFileEntryNT&>(*entry).matches(face))
            return new (std::nothrow) GTTFontFile(this, entry->reader());
    }
    auto* reader = new (std::nothrow) GTTFontFileNT(takeNextKey());
    auto entry = std::unique_ptr<GTTFontFileEntryNT>(
        reader ? new (std::nothrow) GTTFontFileEntryNT(reader, std::move(face)) : nullptr);
    auto* handle = entry ? new (std::nothrow) GTTFontFile(this, reader) : nullptr;
    if (!handle) {
        delete reader;
        return nullptr;
    }
    // Appended last, once the handle exists, so running out of memory adds no entry.
    appendEntry(std::move(entry));
    return handle;
}

GTTFontPool* installTTFontPool() {
    if (!GTTFontPool::instance()) {
        // Only the first pool made installs itself.
        auto* pool = new (std::nothrow) GTTFontPoolNT;
        if (pool && GTTFontPool::instance() != pool)
            delete pool;
    }
    return GTTFontPool::instance();
}

void removeTTFontPool() {
    // Deleting null does nothing, so no pool need be installed.
    delete GTTFontPool::instance();
}
