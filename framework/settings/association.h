// Keyed pairs of objects. An association holds its key and its value and
// lets go of both when it goes; it holds them by reference count, so a key
// or value that somebody else also holds (the same object as key and value,
// or one shared through a store) is deleted only by its last holder. A copy
// holds copies of key and value and has object id 0 and a new stamp.
//
// An association list holds associations with keys unequal by
// `equalContents` (which includes the key's object id): inserting one with
// an equal key replaces the old one. Restored lists take their children as
// stored.
#pragma once

#include "framework/core/composite.h"
#include "framework/core/counted_ptr.h"

class MPersistentAssociation : public MPersistent {
    PD_PERSISTENT_CLASS(MPersistentAssociation, MPersistent, 771)

public:
    MPersistentAssociation() = default;
    /// Takes `key` and `value` over.
    MPersistentAssociation(MPersistent* key, MPersistent* value, const DWORD& objectId);
    MPersistentAssociation(const MPersistentAssociation& other);
    /// Lets go of key and value and holds copies of the other's.
    MPersistentAssociation& operator=(const MPersistentAssociation& other);

    PD_STORED_FIELDS
    /// Equal object ids, and keys and values that do not differ.
    bool equalContents(const MPersistent* other) const override;

    MPersistent* key() const { return fKey.get(); }
    MPersistent* value() const { return fValue.get(); }
    /// The key equals `key` by `equalContents`; two missing keys are equal.
    bool hasKey(const MPersistent* key) const;

private:
    GCountedRef fKey;
    GCountedRef fValue;
};

/// The association `object` is, or null.
inline MPersistentAssociation* asAssociation(MPersistent* object) {
    return object && object->isKindOf(MPersistentAssociation::kClassNumber)
               ? static_cast<MPersistentAssociation*>(object)
               : nullptr;
}

class MAssociationList : public MPersistentComposite {
    PD_PERSISTENT_CLASS(MAssociationList, MPersistentComposite, 772)

public:
    MAssociationList() = default;
    explicit MAssociationList(const DWORD& objectId) : MPersistentComposite(objectId) {}
    MAssociationList(const MAssociationList& other) = default;

    PD_STORED_FIELDS

    /// Inserts an association; anything else stays with the caller.
    void add(MPersistent* child) override;
    /// Lets go of every association with an equal key, then appends. An
    /// association already in the list is left where it is.
    void insert(MPersistentAssociation* association);

    /// The first association whose key equals `key`, or null (borrowed).
    MPersistentAssociation* findAssociation(const MPersistent* key) const;
    MPersistent* findValue(const MPersistent* key) const;
    /// Removes the association with an equal key and hands it over (the
    /// caller owns it); null when none.
    MPersistentAssociation* removeKey(const MPersistent* key);
    MPersistentAssociation* removeLike(const MPersistentAssociation* association);

private:
    /// Position of the first association whose key equals `key`, or -1.
    LONG indexOfKey(const MPersistent* key) const;
};
