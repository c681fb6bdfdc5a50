// Mappings between the codes of one world (a Windows paper-source number, a
// page-description tray number, a job-control bin number, as the list's
// owner defines) and the device's tray or bin ids, with the string resource
// of the item's display name. The tray and bin maps kept as named objects
// are resource-mapping lists.
//
// A list takes mappings only through its two inserts, which refuse
// duplicates; `add` takes nothing. Restoring and deep copying keep the
// entries as they are.
#pragma once

#include "framework/core/composite.h"

class GResourceMapping : public MPersistent {
    PD_PERSISTENT_CLASS(GResourceMapping, MPersistent, 1004)

public:
    /// The resource id of an item without a display name.
    static constexpr DWORD kNoResource = 0x0FFFFFFF;

    GResourceMapping() = default;
    GResourceMapping(DWORD resourceId, WORD code, SHORT itemId, const DWORD& objectId)
        : MPersistent(objectId), fResourceId(resourceId), fCode(code), fItemId(itemId) {}
    GResourceMapping(const GResourceMapping& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    DWORD resourceId() const { return fResourceId; }
    WORD code() const { return fCode; }
    SHORT itemId() const { return fItemId; }

private:
    DWORD fResourceId = kNoResource;
    WORD fCode = 0;
    SHORT fItemId = 0;
};

class GResourceMappingList : public MPersistentComposite {
    PD_PERSISTENT_CLASS(GResourceMappingList, MPersistentComposite, 1005)

public:
    GResourceMappingList() = default;
    explicit GResourceMappingList(const DWORD& objectId) : MPersistentComposite(objectId) {}
    GResourceMappingList(const GResourceMappingList& other) = default;

    PD_STORED_FIELDS
    /// Takes nothing: the object stays with the caller.
    void add(MPersistent*) override {}
    /// A list of deep copies of the entries, appended as they are.
    MPersistent* deepCopy() const override;

    /// Appends and answers 1, unless an entry has the same item id or the
    /// same resource id: then answers 0 and the mapping stays with the caller.
    int insert(GResourceMapping* mapping);
    /// As `insert`, refusing only the same item id.
    int insertUniqueItem(GResourceMapping* mapping);

    /// The first direct entry with that field, or null (borrowed).
    GResourceMapping* findByCode(WORD code) const;
    GResourceMapping* findByItemId(SHORT itemId) const;
    GResourceMapping* findByResourceId(DWORD resourceId) const;
    /// Removes the first direct entry with that field and hands it over (the
    /// caller owns it); null when none.
    GResourceMapping* removeByCode(WORD code);
    GResourceMapping* removeByItemId(SHORT itemId);
    GResourceMapping* removeByResourceId(DWORD resourceId);

private:
    template <class Match>
    GResourceMapping* findFirst(Match match) const;
    template <class Match>
    GResourceMapping* removeFirst(Match match);
};
