#include "pipeline/spooled_drawing_state.h"

#include "framework/settings/value_attribute.h"
#include "graphics/graphic_bundle.h"
#include "pipeline/command.h"
#include "pipeline/command_composite.h"
#include "pipeline/null_command.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace spooledstate;

constexpr RWClassID kSpooledDrawingStateGraphicKind = 602;

/// Appends a part to a bundle built from parts known to stand in places of
/// their own, without the search for a part in the same place.
void spooledDrawingStateAppend(GGraphicBundle& bundle, MPersistent* part) {
    bundle.GAttributeComposite::add(part);
}

bool samePlace(const MPersistent& a, const MPersistent& b) {
    return a.familyId() == b.familyId() && a.objectId() == b.objectId();
}

bool isBookkeeping(const MPersistent& child) {
    return child.objectId() == kMarkId;
}

/// The first of `parts`' first `count` in the place of `part`, or `count`.
std::size_t placeAmong(const std::vector<GCountedRef>& parts, std::size_t count, const MPersistent& part) {
    for (std::size_t i = 0; i < count; ++i) {
        if (samePlace(*parts[i].get(), part))
            return i;
    }
    return count;
}

bool sameFlagged(const MPersistent& had, const MPersistent& part) {
    const GAttribute* old = asAttribute(const_cast<MPersistent*>(&had));
    const GAttribute* now = asAttribute(const_cast<MPersistent*>(&part));
    return old && now && old->modified() == now->modified() && old->equalContents(now);
}

/// Whether one of `parts` stands in the place of `part`.
bool holdsPlace(const std::vector<GCountedRef>& parts, const MPersistent& part) {
    return std::any_of(parts.begin(), parts.end(), [&](const GCountedRef& had) { return samePlace(*had.get(), part); });
}

/// The graphic can be rebuilt from `last` plus changes: none of `last`'s
/// parts is gone and the parts it shares with `last` stand in its order.
bool followsInOrder(const GAttributeComposite& bundle, const std::vector<GCountedRef>& last) {
    const GCountedPtrVector& now = bundle.children();
    if (now.entries() < last.size())
        return false;
    for (DWORD i = 0; i < last.size(); ++i) {
        if (!samePlace(*now[i].get(), *last[i].get()))
            return false;
    }
    for (DWORD i = static_cast<DWORD>(last.size()); i < now.entries(); ++i) {
        if (holdsPlace(last, *now[i].get()) || isBookkeeping(*now[i].get()))
            return false;
    }
    return true;
}

GValueAttribute* markOf(const GAttributeComposite& stored) {
    for (const GCountedPtr& child : stored.children()) {
        if (child->objectId() == kMarkId && child->isA() == GValueAttribute::kClassNumber)
            return static_cast<GValueAttribute*>(child.get());
    }
    return nullptr;
}

}  // namespace

bool spooledstate::keepsChanges(const MPersistent& command) {
    return command.isKindOf(kSpooledDrawingStateGraphicKind);
}

// The last state is kept as copies of the parts taken when they were
// stored: a stage before the filter may flag a part it shares with the
// next graphic, and the file holds the flag the part had when stored. Only
// the parts that changed are copied again.
GCountedRef GSpooledStateWriter::changeFor(const GAttributeComposite* bundle) {
    if (!bundle) {
        GCountedRef none(new GGraphicBundle);
        none->add(new GValueAttribute(kNoBundle, kMarkId));
        return none;
    }
    const bool follows = fStarted && followsInOrder(*bundle, fLast);
    GCountedRef stored(new GGraphicBundle);
    auto* change = static_cast<GGraphicBundle*>(stored.get());
    change->setModified(bundle->modified());
    change->setStamp(bundle->stamp());
    const GCountedPtrVector& parts = bundle->children();
    if (!follows)
        fLast.clear();
    fLast.resize(parts.entries());
    for (DWORD i = 0; i < parts.entries(); ++i) {
        MPersistent* part = parts[i].get();
        const MPersistent* had = fLast[i].get();
        if (had && sameFlagged(*had, *part))
            continue;
        spooledDrawingStateAppend(*change, part);
        fLast[i] = GCountedRef(part->copy());
    }
    if (!follows)
        change->add(new GValueAttribute(kAfresh, kMarkId));
    else if (change->entries() == 0 && bundle->modified() == fLastModified)
        stored.reset();
    fLastModified = bundle->modified();
    fStarted = true;
    return stored;
}

// A written-back command was stored whole: the graphics before it are not
// read again to rebuild its bundle.
MPersistent* GSpooledStateReader::take(MPersistent* loaded) {
    if (loaded->isA() == GCommandComposite::kClassNumber && loaded->objectId() == kWrittenBackId) {
        const auto* carrier = static_cast<const GCommandComposite*>(loaded);
        auto children = carrier->createIterator();
        if (!children->advance() || children->current()->isA() != GNullCommand::kClassNumber)
            return nullptr;
        const GAttributeComposite* reached = static_cast<GCommand*>(children->current())->peekAttributes();
        if (!reached || !children->advance())
            return nullptr;
        MPersistent* command = children->current();
        if (children->advance())
            return nullptr;
        setState(*reached, false);
        return command;
    }
    if (spooledstate::keepsChanges(*loaded) && !resolve(*static_cast<GCommand*>(loaded)))
        return nullptr;
    return loaded;
}

GCountedRef GSpooledStateReader::writeBack(MPersistent* replacement) const {
    if (!fReached)
        return GCountedRef(replacement);
    GCountedRef carrier(new GCommandComposite(kWrittenBackId));
    carrier->add(new GNullCommand(bundleOfState(false), 0));
    carrier->add(replacement);
    return carrier;
}

bool GSpooledStateReader::resolve(GCommand& graphic) {
    GAttributeComposite* stored = graphic.peekAttributes();
    if (!stored) {
        if (fReached)
            graphic.setAttributes(bundleOfState(true));
        return true;
    }
    const GValueAttribute* mark = markOf(*stored);
    if (mark && mark->value() == kNoBundle) {
        const bool onlyTheMark = stored->entries() == 1;
        graphic.setAttributes(nullptr);
        return onlyTheMark;
    }
    if (mark && mark->value() != kAfresh)
        return false;
    setState(*stored, mark == nullptr);
    graphic.setAttributes(bundleOfState(true));
    return true;
}

// A graphic reads back with copies of the state's parts, so that what a
// stage does to the flags of one graphic's parts (it shares them into its
// own state and marks them sent) reaches no other graphic, as when each
// graphic's parts were read from the file on their own.
GGraphicBundle* GSpooledStateReader::bundleOfState(bool copyParts) const {
    auto* bundle = new GGraphicBundle;
    for (const GCountedRef& part : fState.parts)
        spooledDrawingStateAppend(*bundle, copyParts ? part->copy() : part.get());
    bundle->setModified(fState.modified);
    bundle->setStamp(fState.stamp);
    return bundle;
}

// An overlay puts each changed part in the place of the part it changes
// (the first part of a place wins), in the order the state had, and
// appends the new ones: the order the writer checked the graphic's bundle
// has. The state reached takes a stamp of its own.
void GSpooledStateReader::setState(const GAttributeComposite& parts, bool overlay) {
    if (!overlay || !fReached) {
        fState.parts.clear();
        for (const GCountedPtr& child : parts.children()) {
            if (!isBookkeeping(*child.get()))
                fState.parts.emplace_back(child.get());
        }
        fState.stamp = parts.stamp();
    } else {
        const std::size_t had = fState.parts.size();
        fChanged.assign(had, false);
        for (const GCountedPtr& part : parts.children()) {
            const std::size_t at = placeAmong(fState.parts, had, *part.get());
            if (at < had && !fChanged[at]) {
                fState.parts[at].reset(part.get());
                fChanged[at] = true;
            } else if (at == had && !isBookkeeping(*part.get())) {
                fState.parts.emplace_back(part.get());
            }
        }
        fState.stamp = MPersistent::drawStamp();
    }
    fState.modified = parts.modified();
    fReached = true;
}
