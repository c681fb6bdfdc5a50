// What a composite held when it was last seen: the composite, held, and the
// address and stamp of each of its direct children. Seeing the same object
// again with the same children in the same slots tells that nothing was
// added, removed or replaced since, without comparing any contents and
// without a claim on every child. (An object that took a released child's
// place at its address would also need its stamp, which only a copy of that
// child carries, with the contents it was copied with.)
//
// A composite with more children than the snapshot keeps is not taken: it
// is never seen as unchanged.
#pragma once

#include "framework/core/counted_ptr.h"

#include <array>

class GCompositeSnapshot {
public:
    static constexpr DWORD kMaxChildren = 16;

    GCompositeSnapshot() = default;
    /// Nothing is taken over: a copied owner has seen nothing yet.
    GCompositeSnapshot(const GCompositeSnapshot&) {}
    GCompositeSnapshot& operator=(const GCompositeSnapshot&);

    /// Whether `composite` is the one taken and still holds the same
    /// children in the same order.
    bool shows(const MPersistent* composite) const;
    /// Takes `composite` as it is now; null, or one with too many children,
    /// leaves the snapshot empty.
    void take(MPersistent* composite);
    /// Lets go of the composite.
    void clear();
    /// The composite taken, or null.
    MPersistent* composite() const { return fComposite.get(); }

private:
    struct Child {
        const MPersistent* object = nullptr;
        DWORD stamp = 0;
    };

    GCountedRef fComposite;
    std::array<Child, kMaxChildren> fChildren{};
    DWORD fCount = 0;
};
