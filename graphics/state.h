// The graphics state: an attribute composite that keeps one child per family
// and object id. Commands carry their attributes in one (a document state has
// id 246, a page state 256), and every stage keeps one per bundle id into
// which it merges what arrives, so that it passes on only what changed.
//
// `add` overlays: an attribute matching a child by family and id is dropped
// when the child has equal contents, else it takes that child's place. The
// state takes the caller's claim: it holds the attribute, or a dropped one is
// deleted unless somebody else still holds it.
//
// `merge` overlays another state of the same family and id child by child,
// recursing into nested plain states, and flags (modified = 1) only what it
// stores as new or changed; anything else joins as one child and is flagged.
// A drawing bundle (a state of parts) that takes the place of another flags
// only its parts that differ from the parts there, or whose part there was
// still to be sent: a part the same as one already sent keeps its flag, so
// a stage hands on only what changed; an equal bundle leaves the one there
// in place. A part's flag is shared with every bundle holding it, so merge
// raises flags and never clears one.
// The caller keeps its claim: what merge stores is shared with the other
// state, flags included (a copy when nobody holds the other at all), and a
// nested state shared with another holder is copied before it changes.
#pragma once

#include "framework/settings/attribute_composite.h"

class GState : public GAttributeComposite {
    PD_PERSISTENT_CLASS(GState, GAttributeComposite, 758)

public:
    GState() = default;
    explicit GState(const DWORD& objectId) : GAttributeComposite(objectId) {}
    /// Shallow: the children are shared, not copied.
    GState(const GState& other) = default;

    PD_STORED_FIELDS

    /// Null is ignored; anything but an attribute, the state itself or a
    /// composite holding it is refused as by the attribute composite.
    /// Modified flags are left as they are.
    void add(MPersistent* child) override;
    /// Null, and a container that holds this state, are ignored. The
    /// state's own flag is left as it is.
    void merge(const GAttribute* other) override;

private:
    /// Position of the first child with the family and object id of `object`,
    /// or -1.
    LONG indexOfMatch(const MPersistent* object) const;
    /// `add` for a child known not to hold this state.
    void addAcyclic(MPersistent* child);
    /// `other` itself when somebody holds it, else a copy.
    static GAttribute& shareable(const GAttribute& other);
    void addFlagged(GAttribute& offered);
    /// Puts the bundle `offered` in the place of the bundle at `position`,
    /// unless it would make this state hold itself.
    void replaceBundle(DWORD position, GAttribute& offered);
    void overlay(const GAttribute& other);
    void overlayChild(GAttribute* child);
    GState* unsharedChildState(DWORD position);
};
