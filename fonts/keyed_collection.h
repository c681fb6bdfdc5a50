// An ordered dictionary of persistent objects by 32-bit id, with a policy
// that decides how restored entries merge with present ones and which
// entries a purge may drop. Iteration, saving and id collection run in
// ascending id order.
//
// Ownership: the collection decides nothing about its values. Its user's
// policy does: what a purge or a restore drops is deleted, everything else
// stays the user's to free (the destructor frees no value).
//
// Stored form: an unsigned 32-bit count, then per entry its signed 32-bit
// id and the object in the kit's object form.
#pragma once

#include "framework/core/persistent.h"
#include "platform/toolsh/object_io.h"

#include <map>
#include <vector>

class RWFile;

class GKeyedCollection {
public:
    /// Policy events; the policy answers 1 for yes.
    enum : int {
        kMayPurge = 1,       ///< (none, entry): may the entry be dropped?
        kRestoredNew = 3,    ///< (restored, none): the restored object took a new id
        kRestoredClash = 5,  ///< (restored, present): 1 replaces the present entry
        kEquality = 6,       ///< (a, b): are they equal?
    };
    /// Save-filter events: counting pass (1: will be written), writing pass
    /// (1: write it now), after it was written. Every value the writing pass
    /// took hears the last event, even when its write failed.
    enum : int { kCounting = 0, kWriting = 1, kWritten = 2 };

    using Policy = int (*)(MPersistent* first, MPersistent* second, int event);
    using SaveFilter = int (*)(MPersistent* value, int event, void* caller);

    /// `accept` names the objects a restore may take in: persistent objects
    /// only (null: any); anything else makes the stream bad.
    explicit GKeyedCollection(Policy policy = nullptr, RWAcceptFunction accept = nullptr);
    GKeyedCollection(const GKeyedCollection&) = delete;
    GKeyedCollection& operator=(const GKeyedCollection&) = delete;

    /// Stores `object` under `id`: 1, or 0 (nothing stored) when the id is
    /// present or the object is null.
    int insert(LONG id, MPersistent* object);
    /// Detaches and answers the entry's object (not deleted), or null.
    MPersistent* remove(LONG id);
    MPersistent* find(LONG id) const;
    /// Whether `object` is the value of any entry.
    bool holds(const MPersistent* object) const;
    bool contains(LONG id) const { return fEntries.count(id) != 0; }
    DWORD entries() const { return static_cast<DWORD>(fEntries.size()); }
    /// The ids in ascending order.
    std::vector<LONG> collectIds() const;
    /// Deletes every entry the policy lets go (event 1); without a policy
    /// nothing goes.
    void purge();

    /// Writes the values `filter` passes (null filter: all). Answers 1, or 0
    /// when the stream or file failed; writing stops at the first failure.
    int save(RWvostream& out, SaveFilter filter, void* caller) const;
    int save(RWFile& file, SaveFilter filter, void* caller) const;
    /// Reads entries and merges them by the policy; without one a restored
    /// entry replaces a present one. Answers 1, or 0 at the first failure,
    /// which leaves the entries restored before it in place and the stream
    /// bad.
    int restore(RWvistream& in);
    int restore(RWFile& file);

private:
    /// Takes a restored object in under `id`, or gives it back to the reader
    /// when the policy keeps the present entry.
    void merge(RWvistream& in, LONG id, MPersistent* restored);

    Policy fPolicy;
    RWAcceptFunction fAccept;
    std::map<LONG, MPersistent*> fEntries;
};
