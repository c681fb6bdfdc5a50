// The printer-resident font lists of all font sources of a printer, shared
// by count. It is stored as the named object "AddedFonts" and held by each
// page-description writer. Only font lists are taken in; anything else
// offered is deleted unless somebody holds it.
//
// A copy shares the lists, has object id 0 (not the id of what it copies)
// and a fresh stamp; `deepCopy` is such a copy holding copies of the lists.
#pragma once

#include "framework/core/composite.h"
#include "framework/device/device_font_list.h"
#include "framework/settings/setting_ids.h"

class GDeviceFontListComposite : public MPersistent {
    PD_PERSISTENT_CLASS(GDeviceFontListComposite, MPersistent, 873)

public:
    GDeviceFontListComposite() : MPersistent(setting::deviceFontLists) {}
    GDeviceFontListComposite(const GDeviceFontListComposite& other);
    /// Holds the other composite's lists (shared) instead of its own.
    GDeviceFontListComposite& operator=(const GDeviceFontListComposite& other);

    /// Refuses stored children that are not font lists.
    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    MPersistent* deepCopy() const override;

    // The lists, as the embedded composite holds them.
    void add(MPersistent* list) override;
    void prepend(MPersistent* list) override;
    /// The list with that source id; the caller owns it.
    MPersistent* removeById(DWORD sourceId) override { return fLists.removeById(sourceId); }
    int replaceById(DWORD sourceId, const MPersistent* list) override { return fLists.replaceById(sourceId, list); }
    MPersistent* findById(DWORD sourceId) const override { return fLists.findById(sourceId); }
    void clear() override { fLists.clear(); }
    DWORD entries() const override { return fLists.entries(); }
    std::unique_ptr<MPersistentIterator> createIterator() const override { return fLists.createIterator(); }

    /// The first font of the lists, in their order, that `predicate`
    /// accepts, with the list holding it in `list` when given; null when no
    /// list has one.
    const GDeviceFontDescription* findFont(const GDeviceFontList::FontPredicate& predicate,
                                           const GDeviceFontList** list = nullptr) const;
    /// Appends a copy of each of the other composite's lists.
    void addCopiesOf(const GDeviceFontListComposite& other);
    /// For each of the other composite's lists in order: one held with the
    /// same source id is replaced by it (shared); otherwise a copy of it
    /// goes in front.
    void mergeFrom(const GDeviceFontListComposite& other);

private:
    static bool holdsOnlyLists(const MPersistentComposite& lists);
    /// Holds the lists of `lists` (shared), with its object id and stamp.
    void takeListsOf(const MPersistentComposite& lists);
    /// The slot holding the list with that source id is given `list`; false
    /// when there is none.
    bool replaceSlot(DWORD sourceId, MPersistent* list);

    MPersistentComposite fLists;  // embedded: never held by anyone else
};
