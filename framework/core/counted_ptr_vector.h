// The ordered children of a composite: one GCountedPtr slot per child, each
// holding its own reference, so one object may fill several slots. The
// capacity is the composite's own bookkeeping: 10 for a new composite, 64
// more whenever a slot is needed and every slot is full.
//
// The first slot lives in the vector itself: a drawing call's path and each
// of its figures hold one part, and a page makes thousands of them. Further
// slots of a composite made in a drawing call come from its page arena.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/page_arena.h"
#include "platform/toolsh/ordered_vector.h"
#include "platform/win32/windows_types.h"

#include <cstddef>

class GCountedPtrVector {
public:
    static constexpr DWORD kInitialCapacity = 10;
    static constexpr DWORD kGrowth = 64;

    explicit GCountedPtrVector(DWORD capacity = kInitialCapacity) : fCapacity(capacity) {}
    /// Takes a reference to every object of `other`.
    GCountedPtrVector(const GCountedPtrVector& other);
    GCountedPtrVector(GCountedPtrVector&& other) noexcept;
    GCountedPtrVector& operator=(const GCountedPtrVector& other);
    GCountedPtrVector& operator=(GCountedPtrVector&& other) noexcept;
    ~GCountedPtrVector() { releaseSlots(); }

    DWORD capacity() const { return fCapacity; }
    DWORD entries() const { return fCount; }

    /// Position of the first slot holding `object`, or -1.
    LONG index(const MPersistent* object) const;
    /// Appends, taking a reference.
    void insert(MPersistent* object) {
        if (fCount == fCapacity)
            fCapacity += kGrowth;
        if (fCount == fRoom)
            grow();
        new (fSlots + fCount) GCountedPtr(object);
        ++fCount;
    }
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
    /// Releases every slot; the storage stays for the children the
    /// composite is filled with again. The slots are GCountedPtrs
    /// themselves, so none needs the virtual destructor's call.
    void clear() {
        for (DWORD i = 0; i < fCount; ++i)
            fSlots[i].GCountedPtr::~GCountedPtr();
        fCount = 0;
    }

    /// Raises RWBoundsErr past the end.
    GCountedPtr& operator[](DWORD position) { return fSlots[checked(position)]; }
    const GCountedPtr& operator[](DWORD position) const { return fSlots[checked(position)]; }

    const GCountedPtr* begin() const { return fSlots; }
    const GCountedPtr* end() const { return fSlots + fCount; }

private:
    DWORD checked(DWORD position) const {
        if (position >= fCount)
            throw RWBoundsErr(position, fCount);
        return position;
    }
    GCountedPtr* inlineSlot() { return reinterpret_cast<GCountedPtr*>(fInline); }
    bool isInline() const { return fSlots == reinterpret_cast<const GCountedPtr*>(fInline); }
    /// Room for one more slot: a new composite's worth at first, then twice
    /// as much, moving the slots there.
    void grow();
    /// Takes `other`'s slots, moving the inline one; `other` is left empty.
    void takeSlots(GCountedPtrVector& other) noexcept;
    /// Releases the slots and any storage beside the vector. Inline, as
    /// `clear` is: every drawing call's path and figure end here.
    void releaseSlots() noexcept {
        clear();
        if (!isInline())
            GPageArena::release(fSlots);
        fSlots = inlineSlot();
        fRoom = 1;
    }

    DWORD fCapacity;
    DWORD fCount = 0;
    DWORD fRoom = 1;
    GCountedPtr* fSlots = inlineSlot();
    alignas(GCountedPtr) std::byte fInline[sizeof(GCountedPtr)];
};
