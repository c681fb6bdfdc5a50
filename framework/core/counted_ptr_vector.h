// The ordered children of a composite: one GCountedPtr slot per child, each
// holding its own reference, so one object may fill several slots. The
// capacity is the composite's own bookkeeping: 10 for a new composite, 64
// more whenever a slot is needed and every slot is full. The slots of a
// composite made in a drawing call come from its page arena.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/page_arena.h"
#include "platform/toolsh/ordered_vector.h"
#include "platform/win32/windows_types.h"

class GCountedPtrVector {
public:
    static constexpr DWORD kInitialCapacity = 10;
    static constexpr DWORD kGrowth = 64;

    explicit GCountedPtrVector(DWORD capacity = kInitialCapacity) : fCapacity(capacity) {}

    DWORD capacity() const { return fCapacity; }
    DWORD entries() const { return static_cast<DWORD>(fSlots.entries()); }

    /// Position of the first slot holding `object`, or -1.
    LONG index(const MPersistent* object) const;
    /// Appends, taking a reference.
    void insert(MPersistent* object);
    /// Inserts at `position` (0 to entries), taking a reference.
    void insertAt(DWORD position, MPersistent* object);
    DWORD occurrencesOf(const MPersistent* object) const;
    /// Empties the first slot holding `object`; 1 when one was removed.
    int remove(const MPersistent* object);
    /// Empties every slot holding `object`; answers how many.
    DWORD removeAll(const MPersistent* object);
    /// Takes a slot out; later slots move down. Raises RWBoundsErr past the end.
    GCountedPtr removeAt(DWORD position);
    void resize(DWORD capacity) { fCapacity = capacity; }
    /// Releases every slot.
    void clear() { fSlots.clear(); }

    /// Raises RWBoundsErr past the end.
    GCountedPtr& operator[](DWORD position) { return fSlots[position]; }
    const GCountedPtr& operator[](DWORD position) const { return fSlots[position]; }

    auto begin() const { return fSlots.begin(); }
    auto end() const { return fSlots.end(); }

private:
    /// Whether `makeRoom` has anything to do: checked inline, since a
    /// drawing call's bundle takes its parts one slot at a time.
    bool needsRoom() const { return fSlots.isEmpty() || entries() == fCapacity; }
    void makeRoom();

    DWORD fCapacity;
    RWTValOrderedVector<GCountedPtr, GPageArenaAllocator<GCountedPtr>> fSlots;
};
