/*
 * Keeps printer fonts by value in the order added, with a source stamp and two optional maps from
 * keys to names. Copying a list clones its maps, so a later change to one list's map does not show
 * in the other. Lookups return pointers into the list's own storage, which adding, clearing,
 * copying over or restoring can invalidate. Restoring reads everything into locals and replaces
 * the contents only at the end.
 */
#include "framework/device/device_font_list.h"

#include "framework/core/embedded_object.h"
#include "framework/core/stored_version.h"
#include "framework/settings/persistable_long.h"
#include "framework/settings/string_attribute.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>

namespace {

constexpr DWORD kDeviceFontListVersion = 3;
// These two name the last version that lacks a part, so restoreGuts tests for a part with "greater
// than".
constexpr DWORD kVersionWithoutStamp = 1;
constexpr DWORD kVersionWithoutMaps = 2;

MPersistent* deviceFontListCopyOf(const GCountedRef& map) {
    return map ? map->copy() : nullptr;
}

const MAssociationList* asMap(const GCountedRef& map) {
    // The unchecked cast relies on the maps entering only through the typed setters, restoreMap or
    // a copy of such a map.
    return static_cast<const MAssociationList*>(map.get());
}

bool hasKey(const MPersistentAssociation& association, DWORD key) {
    const MPersistent* stored = association.key();
    // The class is tested before the cast. A 16-bit key arrives widened to DWORD, so both maps
    // share this comparison.
    return stored && stored->isA() == GPersistableULong::kClassNumber &&
           static_cast<const GPersistableULong*>(stored)->value() == key;
}

// A map stored in version 3, or nil.
GCountedRef restoreMap(RWvistream& in) {
    return GCountedRef(in.good() ? rwReadObjectAs<MAssociationList>(in) : nullptr);
}

}  // namespace

// The base constructor handles the base part, which copyContents leaves alone.
GDeviceFontList::GDeviceFontList(const GDeviceFontList& other) : MPersistent(other) {
    copyContents(other);
}

GDeviceFontList& GDeviceFontList::operator=(const GDeviceFontList& other) {
    MPersistent::operator=(other);
    copyContents(other);
    return *this;
}

void GDeviceFontList::copyContents(const GDeviceFontList& other) {
    // Without this test a self-copy would replace both maps by clones and leave borrowed names
    // dangling.
    if (this == &other)
        return;
    fShortKeyMap.reset(deviceFontListCopyOf(other.fShortKeyMap));
    fLongKeyMap.reset(deviceFontListCopyOf(other.fLongKeyMap));
    fFonts = other.fFonts;
    fSourceStamp = other.fSourceStamp;
}

void GDeviceFontList::clear() {
    fFonts.clear();
    fSourceStamp = 0;
    fShortKeyMap.reset();
    fLongKeyMap.reset();
}

BOOL GDeviceFontList::fontAt(DWORD index, GDeviceFontDescription& font) const {
    if (index >= fontCount())
        return FALSE;
    font = fFonts[index];
    return TRUE;
}

BOOL GDeviceFontList::findFont(const FontPredicate& predicate, const GDeviceFontDescription*& found) const {
    for (const GDeviceFontDescription& font : fFonts) {
        if (predicate(font)) {
            // Points into the vector, so a later addFont may move the font away. When nothing
            // matches, found keeps its former value.
            found = &font;
            return TRUE;
        }
    }
    return FALSE;
}

const RWCString* GDeviceFontList::nameIn(const GCountedRef& map, DWORD key) {
    if (!map)
        return nullptr;
    for (const GCountedPtr& slot : asMap(map)->children()) {
        const MPersistentAssociation* association = asAssociation(slot.get());
        if (!association || !hasKey(*association, key))
            continue;
        const MPersistent* name = association->value();
        // The first association with the key decides: if its value is not a string, the search
        // ends with null, even if a later one has the same key.
        if (!name || name->isA() != GStringAttribute::kClassNumber)
            return nullptr;
        return &static_cast<const GStringAttribute*>(name)->value();
    }
    return nullptr;
}

std::uint32_t GDeviceFontList::binaryStoreSize() const {
    // The two fours are the version and the font count; the four added at the end is the source
    // stamp.
    std::uint32_t size = MPersistent::binaryStoreSize() + 4 + 4;
    for (const GDeviceFontDescription& font : fFonts)
        size += rwStoreSize(&font);
    return size + 4 + rwStoreSize(fShortKeyMap.get()) + rwStoreSize(fLongKeyMap.get());
}

void GDeviceFontList::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kDeviceFontListVersion << fontCount();
    for (const GDeviceFontDescription& font : fFonts)
        rwWriteObject(out, &font);
    out << fSourceStamp;
    rwWriteObject(out, fShortKeyMap.get());
    rwWriteObject(out, fLongKeyMap.get());
}

void GDeviceFontList::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    DWORD version = 0;
    if (!restoreVersionIn(in, kVersionWithoutStamp, kDeviceFontListVersion, version))
        return;
    std::vector<GDeviceFontDescription> fonts;
    restoreFonts(in, fonts);
    DWORD sourceStamp = 0;
    // Version 1 has neither stamp nor maps, version 2 has the stamp, version 3 has both. The maps
    // are read short key first, as saveGuts writes them.
    if (version > kVersionWithoutStamp)
        in >> sourceStamp;
    GCountedRef shortKeyMap;
    GCountedRef longKeyMap;
    if (version > kVersionWithoutMaps) {
        shortKeyMap = restoreMap(in);
        longKeyMap = restoreMap(in);
    }
    if (in.bad())
        return;
    // Nothing of the list's own contents has changed up to here, so a stream that went bad keeps
    // the old fonts, stamp and maps.
    fFonts = std::move(fonts);
    fSourceStamp = sourceStamp;
    fShortKeyMap = std::move(shortKeyMap);
    fLongKeyMap = std::move(longKeyMap);
}

// Each font is read into a description of its own and moved into the list.
// A count larger than the bytes left is corrupt data.
void GDeviceFontList::restoreFonts(RWvistream& in, std::vector<GDeviceFontDescription>& fonts) {
    DWORD count = 0;
    in >> count;
    if (in.good() && count > in.bytesLeft())
        in.setBad();
    // The count is not reset when it is refused, so the test of the stream is what stops the loop.
    // The vector grows only with fonts actually read, with no space reserved from the count.
    for (DWORD i = 0; i < count && in.good(); ++i) {
        GDeviceFontDescription font;
        if (restoreEmbedded(in, font))
            fonts.push_back(std::move(font));
    }
}

bool GDeviceFontList::sameMap(const GCountedRef& map, const GCountedRef& other) {
    // Covers two absent maps as well as one map held by both; below, one absent map makes the
    // lists unequal.
    if (map.get() == other.get())
        return true;
    return map && other && map->equalContents(other.get());
}

bool GDeviceFontList::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const auto& list = static_cast<const GDeviceFontList&>(*other);
    // The fonts must agree in number and order: A, B does not equal B, A.
    return sameMap(fShortKeyMap, list.fShortKeyMap) && sameMap(fLongKeyMap, list.fLongKeyMap) &&
           std::ranges::equal(fFonts, list.fFonts, [](const auto& a, const auto& b) { return a.equalContents(&b); });
}
