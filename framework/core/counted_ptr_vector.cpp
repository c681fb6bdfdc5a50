#include "framework/core/counted_ptr_vector.h"

#include <algorithm>
#include <new>
#include <utility>

GCountedPtrVector::GCountedPtrVector(const GCountedPtrVector& other) : fCapacity(other.fCapacity) {
    for (const GCountedPtr& slot : other)
        insert(slot.get());
    fCapacity = other.fCapacity;
}

GCountedPtrVector::GCountedPtrVector(GCountedPtrVector&& other) noexcept : fCapacity(other.fCapacity) {
    takeSlots(other);
}

GCountedPtrVector& GCountedPtrVector::operator=(const GCountedPtrVector& other) {
    if (this != &other) {
        GCountedPtrVector copy(other);
        releaseSlots();
        fCapacity = copy.fCapacity;
        takeSlots(copy);
    }
    return *this;
}

GCountedPtrVector& GCountedPtrVector::operator=(GCountedPtrVector&& other) noexcept {
    if (this != &other) {
        releaseSlots();
        fCapacity = other.fCapacity;
        takeSlots(other);
    }
    return *this;
}

LONG GCountedPtrVector::index(const MPersistent* object) const {
    for (DWORD i = 0; i < fCount; ++i) {
        if (fSlots[i].get() == object)
            return static_cast<LONG>(i);
    }
    return -1;
}

// A composite filled one child at a time allocates once while it stays
// small.
void GCountedPtrVector::grow() {
    const DWORD room = std::max(fRoom * 2, kInitialCapacity);
    auto* slots = static_cast<GCountedPtr*>(GPageArena::allocate(room * sizeof(GCountedPtr)));
    if (!slots)
        throw std::bad_alloc();
    for (DWORD i = 0; i < fCount; ++i) {
        new (slots + i) GCountedPtr(std::move(fSlots[i]));
        fSlots[i].GCountedPtr::~GCountedPtr();
    }
    if (!isInline())
        GPageArena::release(fSlots);
    fSlots = slots;
    fRoom = room;
}

void GCountedPtrVector::insertAt(DWORD position, MPersistent* object) {
    if (position > fCount)
        throw RWBoundsErr(position, fCount);
    insert(object);
    std::rotate(fSlots + position, fSlots + fCount - 1, fSlots + fCount);
}

DWORD GCountedPtrVector::occurrencesOf(const MPersistent* object) const {
    DWORD count = 0;
    for (const GCountedPtr& slot : *this)
        count += slot.get() == object ? 1 : 0;
    return count;
}

int GCountedPtrVector::remove(const MPersistent* object) {
    const LONG at = index(object);
    if (at < 0)
        return 0;
    removeAt(static_cast<DWORD>(at));
    return 1;
}

DWORD GCountedPtrVector::removeAll(const MPersistent* object) {
    DWORD removed = 0;
    while (remove(object))
        ++removed;
    return removed;
}

GCountedPtr GCountedPtrVector::removeAt(DWORD position) {
    GCountedPtr item = std::move(fSlots[checked(position)]);
    std::move(fSlots + position + 1, fSlots + fCount, fSlots + position);
    fSlots[--fCount].GCountedPtr::~GCountedPtr();
    return item;
}

void GCountedPtrVector::takeSlots(GCountedPtrVector& other) noexcept {
    fCount = other.fCount;
    fRoom = other.fRoom;
    if (other.isInline()) {
        fSlots = inlineSlot();
        if (other.fCount > 0) {
            new (fSlots) GCountedPtr(std::move(other.fSlots[0]));
            other.fSlots[0].GCountedPtr::~GCountedPtr();
        }
    } else {
        fSlots = other.fSlots;
    }
    other.fSlots = other.inlineSlot();
    other.fCount = 0;
    other.fRoom = 1;
}
