#include "framework/core/composite_snapshot.h"

#include "framework/core/counted_ptr_vector.h"
#include "framework/core/persistent.h"

GCompositeSnapshot& GCompositeSnapshot::operator=(const GCompositeSnapshot& other) {
    if (this != &other)
        clear();
    return *this;
}

bool GCompositeSnapshot::shows(const MPersistent* composite) const {
    if (!composite || composite != fComposite.get())
        return false;
    const GCountedPtrVector* slots = composite->childSlots();
    if (!slots || slots->entries() != fCount)
        return false;
    // Walked in place: the count is known to match, so no slot is checked
    // against it again.
    const Child* seen = fChildren.data();
    for (const GCountedPtr& slot : *slots) {
        const MPersistent* child = slot.get();
        if (child != seen->object || child->stamp() != seen->stamp)
            return false;
        ++seen;
    }
    return true;
}

void GCompositeSnapshot::take(MPersistent* composite) {
    const GCountedPtrVector* slots = composite ? composite->childSlots() : nullptr;
    if (!slots || slots->entries() > kMaxChildren) {
        clear();
        return;
    }
    fComposite.reset(composite);
    fCount = slots->entries();
    for (DWORD i = 0; i < fCount; ++i) {
        const MPersistent* child = (*slots)[i].get();
        fChildren[i] = Child{child, child->stamp()};
    }
}

void GCompositeSnapshot::clear() {
    fComposite.reset();
    fCount = 0;
}
