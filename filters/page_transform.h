// What the page-placing filters do alike with transforms: compose theirs
// into a command's bundle, give a page its own placement, and carry a
// placement to the page's drawings in a null command after its start.
#pragma once

#include "graphics/transform_attribute.h"

class GCommand;
class GMedia;
class MPersistent;

/// Replaces the transform of the command's bundle, when it has one, by
/// `outer` composed with it; a command without either is left alone.
void composeIntoBundle(GCommand& command, const GTransformAttribute& outer);

/// Puts `transform` into `state` in place of its transform (keeping that
/// one's id), or adds it with id 0 when there is none.
void putTransform(MPersistent& state, const GTransformAttribute& transform);

/// A page's own placement: no rotation, its printable origin as offset,
/// no scaling.
GTransformAttribute pageIdentity(const GMedia& media);

/// The part of a page's own drawing coordinates that lands on the printable
/// area of `media` when drawn through `placed` (the transform the page's
/// state holds): the printable area itself for a page placed at its
/// printable origin, more of the drawing for a page scaled down onto the
/// paper. Without a transform, or with one that turns or does not scale
/// forward, the printable area itself.
GRect printableContent(const GTransformAttribute* placed, const GMedia& media);

/// Replaces the page clip of the command's bundle, when it has one, by
/// `area` in the command's drawing coordinates: a page clip reaches the
/// whole sheet, and a page drawn smaller or elsewhere on it keeps to its
/// own area.
void limitPageClip(GCommand& command, const GRect& area);

/// A composite of `pageStart` and a null command whose new graphic bundle
/// holds a copy of `placement`, so that the page's drawings start from it.
GCommand* withPlacement(GCommand* pageStart, const GTransformAttribute& placement);

/// The transform that leaves everything where it is.
inline bool isIdentity(const GTransformAttribute& transform) {
    GPoint offset;
    GScaleFactors scale;
    transform.offset(offset);
    transform.scale(scale);
    return transform.rotation() == 0 && offset == GPoint{} && scale == GScaleFactors{};
}
