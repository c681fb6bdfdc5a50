#include "graphics/state.h"

#include "framework/core/counted_ptr_vector.h"
#include "framework/core/iterator.h"
#include "graphics/graphic_bundle.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

constexpr DWORD kStateVersion = 1;

// A drawing bundle: a graphic's state of parts, each a leaf attribute.
bool isPartBundle(const MPersistent& object) {
    return object.isKindOf(GGraphicBundle::kClassNumber);
}

bool sameSlot(const MPersistent& a, const MPersistent& b) {
    return a.objectId() == b.objectId() && a.familyId() == b.familyId();
}

// The part of `parts` in the slot of `part`; bundles mostly list their parts
// in one order, and mostly share them, so the same position is looked at
// first, and the very part there needs no look at its slot.
const GAttribute* partLike(const GCountedPtrVector& parts, const GAttribute& part, DWORD position) {
    if (position < parts.entries()) {
        MPersistent* there = (parts.begin() + position)->get();
        if (there == &part)
            return &part;
        if (sameSlot(*there, part))
            return asAttribute(there);
    }
    for (const GCountedPtr& candidate : parts) {
        if (sameSlot(*candidate.get(), part))
            return asAttribute(candidate.get());
    }
    return nullptr;
}

/// The parts of a bundle offered in another's place that are to be flagged
/// (one bit a part), whether the two bundles are equal, whether the offered
/// one, once its parts are flagged, holds a flagged part, and whether one of
/// its parts new to the state holds the state.
struct PartChanges {
    std::uint64_t flagged = 0;
    bool equal = true;
    bool holdsFlagged = false;
    bool holdsState = false;
};

// Bundles hold a handful of parts; those past the bits are flagged, as new
// ones would be.
constexpr DWORD kPartBits = 64;

// A part is flagged when it differs from the part in its slot of `held`, or
// when that part is still to be sent. A part other than the one in its slot
// may be new to `state`, and is looked through for it.
void comparePart(PartChanges& changes, const MPersistent* object, const GCountedPtrVector& held, DWORD position,
                 const MPersistent* state) {
    if (object == state || (object && holdsBelow(*object, state)))
        changes.holdsState = true;
    const GAttribute* part = asAttribute(const_cast<MPersistent*>(object));
    if (!part) {
        changes.equal = false;
        return;
    }
    if (position >= kPartBits) {
        changes.equal = false;
        changes.holdsFlagged = true;
        return;
    }
    const GAttribute* was = partLike(held, *part, position);
    const bool differs = !was || (was != part && was->differs(part));
    changes.equal = changes.equal && !differs;
    if (differs || was->modified())
        changes.flagged |= std::uint64_t{1} << position;
    else if (part->modified())
        changes.holdsFlagged = true;
}

// Mostly the very part held is offered again in its slot: it differs from
// nothing, is flagged only when it is still to be sent, and is not looked
// through for `state`, which cannot be below a part it holds.
PartChanges changesFrom(const GCountedPtrVector& offered, const GCountedPtrVector& held, const MPersistent* state) {
    PartChanges changes;
    const DWORD count = offered.entries();
    changes.equal = count == held.entries();
    const DWORD paired = std::min({count, held.entries(), kPartBits});
    const GCountedPtr* offeredSlots = offered.begin();
    const GCountedPtr* heldSlots = held.begin();
    std::uint64_t flagged = 0;
    for (DWORD position = 0; position < paired; ++position) {
        const MPersistent* object = offeredSlots[position].get();
        if (object == heldSlots[position].get() && object && object->isAttribute()) {
            if (static_cast<const GAttribute*>(object)->modified())
                flagged |= std::uint64_t{1} << position;
        } else {
            comparePart(changes, object, held, position, state);
        }
    }
    for (DWORD position = paired; position < count; ++position)
        comparePart(changes, offeredSlots[position].get(), held, position, state);
    changes.flagged |= flagged;
    changes.holdsFlagged = changes.holdsFlagged || changes.flagged != 0;
    return changes;
}

// Only attributes have bits; those past the bits are all flagged.
void flagParts(const GCountedPtrVector& parts, std::uint64_t flagged) {
    for (std::uint64_t left = flagged; left != 0; left &= left - 1)
        static_cast<GAttribute*>((parts.begin() + std::countr_zero(left))->get())->setModified(1);
    for (auto slot = parts.begin() + std::min(parts.entries(), kPartBits); slot != parts.end(); ++slot) {
        if (GAttribute* part = asAttribute(slot->get()))
            part->setModified(1);
    }
}

bool holdsFlaggedPart(const GAttribute& bundle) {
    const GCountedPtrVector* parts = bundle.childSlots();
    if (!parts)
        return false;
    for (const GCountedPtr& slot : *parts) {
        if (const GAttribute* part = asAttribute(slot.get()); part && part->modified())
            return true;
    }
    return false;
}

}  // namespace

std::uint32_t GState::binaryStoreSize() const {
    return GAttributeComposite::binaryStoreSize() + 4;
}

void GState::saveGuts(RWvostream& out) const {
    GAttributeComposite::saveGuts(out);
    out << kStateVersion;
}

void GState::restoreGuts(RWvistream& in) {
    GAttributeComposite::restoreGuts(in);
    // Any version is taken: the state adds no field of its own.
    DWORD version = 0;
    in >> version;
}

LONG GState::indexOfMatch(const MPersistent* object) const {
    const RWClassID family = object->familyId();
    const DWORD id = object->objectId();
    LONG position = 0;
    for (const GCountedPtr& slot : fChildren) {
        const MPersistent* child = slot.get();
        if (child->objectId() == id && child->familyId() == family)
            return position;
        ++position;
    }
    return -1;
}

void GState::add(MPersistent* child) {
    if (child && refusesAsCycle(child))
        return;
    addAcyclic(child);
}

void GState::addAcyclic(MPersistent* child) {
    GAttribute* attribute = asAttribute(child);
    const LONG at = attribute ? indexOfMatch(attribute) : -1;
    if (at < 0) {
        GAttributeComposite::add(child);
        return;
    }
    GCountedPtr& slot = fChildren[static_cast<DWORD>(at)];
    if (slot->equalContents(attribute))
        deleteIfUnheld(attribute);  // the child itself, or an equal one nobody needs
    else
        slot.reset(attribute);
}

// A state that holds this one would come to hold itself: refused. A drawing
// bundle in the place of one held is looked through for that as its parts
// are compared with the parts held (`replaceBundle`).
void GState::merge(const GAttribute* other) {
    if (!other)
        return;
    if (other->familyId() == familyId() && other->objectId() == objectId()) {
        if (!holdsBelow(*other, this))
            overlay(*other);
        return;
    }
    if (isPartBundle(*other)) {
        if (const LONG at = indexOfMatch(other); at >= 0) {
            replaceBundle(static_cast<DWORD>(at), shareable(*other));
            return;
        }
    }
    if (!holdsBelow(*other, this))
        addFlagged(shareable(*other));
}

// A held `other` (a command's bundle) is shared with its holder. One nobody
// holds is the caller's alone: sharing it would give it a second owner, and
// an equal child would have it deleted under the caller, so a copy goes in.
// (The other comes in as const, yet sharing takes a reference on it and
// flags it.) A copy of an object that does not hold this state does not
// either.
GAttribute& GState::shareable(const GAttribute& other) {
    return other.referenceCount() < 0 ? *static_cast<GAttribute*>(other.copy()) : const_cast<GAttribute&>(other);
}

// The flag is set before `add`, which may release what it is offered.
// Merge has made sure the offered attribute does not hold this state and
// that no bundle with its family and id is here.
void GState::addFlagged(GAttribute& offered) {
    // No bundle before it: every part is new here.
    if (isPartBundle(offered))
        static_cast<GAttributeComposite&>(offered).markAllModified();
    offered.setModified(1);
    addAcyclic(&offered);
}

// An equal bundle leaves the one there in place, as `add` does. Either is
// flagged when any of its parts is, so that dispatching the state reaches
// them; the very bundle offered again flags nothing new.
void GState::replaceBundle(DWORD position, GAttribute& offered) {
    GCountedPtr& slot = fChildren[position];
    if (slot.get() != &offered) {
        const GCountedPtrVector& parts = *offered.childSlots();
        const PartChanges changes = changesFrom(parts, *slot->childSlots(), this);
        if (changes.holdsState) {
            deleteIfUnheld(&offered);
            return;
        }
        if (!changes.equal) {
            flagParts(parts, changes.flagged);
            slot.reset(&offered);
            if (changes.holdsFlagged)
                offered.setModified(1);
            return;
        }
        deleteIfUnheld(&offered);
    }
    GAttribute& kept = static_cast<GAttribute&>(*slot.get());
    if (holdsFlaggedPart(kept))
        kept.setModified(1);
}

// The other state's children are held for the walk, so it stays finite and
// safe even when the other state is this one or lies inside it.
void GState::overlay(const GAttribute& other) {
    std::vector<GCountedRef> children;
    auto iterator = other.createIterator();
    while (iterator->advance())
        children.emplace_back(iterator->current());
    for (const GCountedRef& child : children) {
        if (GAttribute* attribute = asAttribute(child.get()))
            overlayChild(attribute);
    }
}

// Only a plain state is merged into; a bundle or any other composite is
// compared and replaced whole, like a leaf.
void GState::overlayChild(GAttribute* child) {
    const LONG at = indexOfMatch(child);
    if (at < 0) {
        child->setModified(1);
        GAttributeComposite::add(child);
        return;
    }
    const auto position = static_cast<DWORD>(at);
    if (fChildren[position]->isA() == kClassNumber) {
        unsharedChildState(position)->merge(child);
    } else if (fChildren[position]->differs(child)) {
        fChildren[position].reset(child);
        child->setModified(1);
    }
}

// A nested state that another holder shares (the command it came from) is
// copied before it changes, so that merging never rewrites that holder's
// state.
GState* GState::unsharedChildState(DWORD position) {
    GCountedPtr& slot = fChildren[position];
    if (slot->referenceCount() > 0)
        slot.reset(slot->copy());
    return static_cast<GState*>(slot.get());
}
