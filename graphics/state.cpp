#include "graphics/state.h"

#include "framework/core/iterator.h"
#include "platform/toolsh/vstream.h"

#include <vector>

namespace {
constexpr DWORD kVersion = 1;
}  // namespace

std::uint32_t GState::binaryStoreSize() const {
    return GAttributeComposite::binaryStoreSize() + 4;
}

void GState::saveGuts(RWvostream& out) const {
    GAttributeComposite::saveGuts(out);
    out << kVersion;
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
    for (DWORD i = 0; i < fChildren.entries(); ++i) {
        const MPersistent* child = fChildren[i].get();
        if (child->objectId() == id && child->familyId() == family)
            return static_cast<LONG>(i);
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

// A state that holds this one would come to hold itself: refused.
void GState::merge(const GAttribute* other) {
    if (!other || holdsBelow(*other, this))
        return;
    if (other->familyId() != familyId() || other->objectId() != objectId())
        addFlagged(*other);
    else
        overlay(*other);
}

// A held `other` (a command's bundle) is shared with its holder. One nobody
// holds is the caller's alone: sharing it would give it a second owner, and
// an equal child would have it deleted under the caller, so a copy goes in.
// The flag is set before `add`, which may release what it is offered. (The
// other comes in as const, yet sharing takes a reference on it and flags it.)
// Merge has made sure the other does not hold this state, and neither does a
// copy of it, so the walk for a cycle is not made twice.
void GState::addFlagged(const GAttribute& other) {
    auto* offered = other.referenceCount() < 0 ? static_cast<GAttribute*>(other.copy())
                                               : const_cast<GAttribute*>(&other);
    offered->setModified(1);
    addAcyclic(offered);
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
