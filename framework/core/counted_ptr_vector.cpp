#include "framework/core/counted_ptr_vector.h"

#include <algorithm>

LONG GCountedPtrVector::index(const MPersistent* object) const {
    for (DWORD i = 0; i < entries(); ++i) {
        if (fSlots[i].get() == object)
            return static_cast<LONG>(i);
    }
    return -1;
}

// The first slot brings room for a new composite's worth, so that a small
// composite filled one child at a time allocates once.
void GCountedPtrVector::makeRoom() {
    if (fSlots.isEmpty())
        fSlots.reserve(std::min(fCapacity, kInitialCapacity));
    if (entries() == fCapacity)
        fCapacity += kGrowth;
}

void GCountedPtrVector::insert(MPersistent* object) {
    if (needsRoom())
        makeRoom();
    fSlots.insert(GCountedPtr(object));
}

void GCountedPtrVector::insertAt(DWORD position, MPersistent* object) {
    if (needsRoom())
        makeRoom();
    fSlots.insertAt(position, GCountedPtr(object));
}

DWORD GCountedPtrVector::occurrencesOf(const MPersistent* object) const {
    DWORD count = 0;
    for (const GCountedPtr& slot : fSlots)
        count += slot.get() == object ? 1 : 0;
    return count;
}

int GCountedPtrVector::remove(const MPersistent* object) {
    const LONG at = index(object);
    if (at < 0)
        return 0;
    fSlots.removeAt(static_cast<DWORD>(at));
    return 1;
}

DWORD GCountedPtrVector::removeAll(const MPersistent* object) {
    DWORD removed = 0;
    while (remove(object))
        ++removed;
    return removed;
}

GCountedPtr GCountedPtrVector::removeAt(DWORD position) {
    return fSlots.removeAt(position);
}
