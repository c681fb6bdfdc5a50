// The fonts of one font source of the printer (resident fonts, a
// mass-storage device, a font module): their descriptions in the order
// added, the stamp of the source when the list was built, and two optional
// maps from a 16-bit or a 32-bit key to a font name for the page-description
// writers. The object id identifies the source.
//
// The list owns its fonts as values. The maps hold GPersistableULong keys
// and GStringAttribute names; the list holds each map by count and a copy of
// the list holds copies of them. The stamp is not compared: two lists of the
// same fonts from sources of different age are equal.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/device/device_font_description.h"
#include "framework/settings/association.h"

#include <functional>
#include <vector>

class GDeviceFontList : public MPersistent {
    PD_PERSISTENT_CLASS(GDeviceFontList, MPersistent, 856)

public:
    using FontPredicate = std::function<bool(const GDeviceFontDescription&)>;

    GDeviceFontList() = default;
    explicit GDeviceFontList(const DWORD& sourceId) : MPersistent(sourceId) {}
    /// Object id and stamp of `other`, then its contents.
    GDeviceFontList(const GDeviceFontList& other);
    GDeviceFontList& operator=(const GDeviceFontList& other);

    /// Reads versions 1 (no stamp, no maps), 2 (no maps) and 3.
    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// Appends a copy.
    void addFont(const GDeviceFontDescription& font) { fFonts.push_back(font); }
    DWORD fontCount() const { return static_cast<DWORD>(fFonts.size()); }
    /// Copies the font at a zero-based index into `font`; answers 0 and
    /// leaves `font` alone past the last one.
    BOOL fontAt(DWORD index, GDeviceFontDescription& font) const;
    /// Points `found` at the first font, in order, for which `predicate`
    /// holds (borrowed: valid while the list is unchanged); answers 0 when
    /// none does.
    BOOL findFont(const FontPredicate& predicate, const GDeviceFontDescription*& found) const;

    DWORD sourceStamp() const { return fSourceStamp; }
    void setSourceStamp(DWORD stamp) { fSourceStamp = stamp; }

    /// The name the map gives the key (borrowed), or null when the map is
    /// absent or lacks the key. Keys compare by value.
    const RWCString* nameForShortKey(WORD key) const { return nameIn(fShortKeyMap, key); }
    const RWCString* nameForLongKey(DWORD key) const { return nameIn(fLongKeyMap, key); }
    /// Adopt `map` (null removes the map) and let go of the previous one.
    void setShortKeyMap(MAssociationList* map) { fShortKeyMap.reset(map); }
    void setLongKeyMap(MAssociationList* map) { fLongKeyMap.reset(map); }

    /// Removes every font and both maps, and sets the stamp to 0.
    void clear() override;
    /// Takes copies of the other list's fonts and maps, and its stamp.
    void copyContents(const GDeviceFontList& other);

private:
    static const RWCString* nameIn(const GCountedRef& map, DWORD key);
    static bool sameMap(const GCountedRef& map, const GCountedRef& other);
    static void restoreFonts(RWvistream& in, std::vector<GDeviceFontDescription>& fonts);

    std::vector<GDeviceFontDescription> fFonts;
    DWORD fSourceStamp = 0;
    // Held by count so that a map the stream names twice is let go once.
    GCountedRef fShortKeyMap;
    GCountedRef fLongKeyMap;
};
