// Places what follows on the page: a rotation in degrees, an offset in
// device units and a scale. The scaling and page-placement filters build
// transforms; the writers turn them into page origin, rotation and scale.
#pragma once

#include "framework/settings/attribute.h"
#include "framework/settings/short_pair.h"
#include "graphics/geometry.h"

#include <memory>

class GTransformAttribute : public GAttribute {
    PD_PERSISTENT_CLASS(GTransformAttribute, GAttribute, 103)

public:
    /// No rotation, no offset, scale (1, 1); object id 0.
    GTransformAttribute() = default;
    GTransformAttribute(SHORT rotation, const GPoint& offset, const GScaleFactors& scale)
        : fRotation(rotation), fOffset(offset), fScale(scale) {}
    GTransformAttribute(const GTransformAttribute& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    void setScale(const GScaleFactors& scale) { fScale = scale; }
    void setOffset(const GPoint& offset) { fOffset = offset; }
    void setRotation(SHORT rotation) { fRotation = rotation; }
    /// Writes the scale into `scale` and answers it.
    GScaleFactors& scale(GScaleFactors& scale) const { return scale = fScale; }
    /// Writes the offset into `offset` and answers it.
    GPoint& offset(GPoint& offset) const { return offset = fOffset; }
    SHORT rotation() const { return fRotation; }

private:
    SHORT fRotation = 0;
    GPoint fOffset;
    GScaleFactors fScale;
};

/// The factor a writer places by: a zero or non-finite factor counts as 1.
real usableScaleFactor(real factor);

/// The transform a state, bundle or drawing group holds, found at any depth;
/// null without a group or a transform in it.
GTransformAttribute* transformIn(const MPersistent* group);

/// The transform that applies `inner` first and `outer` after it (object id
/// 0): a point p lands at outer offset + outer scale × (inner offset + inner
/// scale × p), axis by axis, and the rotations add up, kept within 0-359.
/// An offset past the 16-bit range is held at its end; when either scale
/// or their product is not finite, the answer is the identity.
std::unique_ptr<GTransformAttribute> composeTransforms(const GTransformAttribute& outer,
                                                       const GTransformAttribute& inner);

/// How far a page's own coordinates reach onto the printable area of the
/// paper (`size`, device units) through the page's `transform`: from the
/// origin, the size divided by the transform's scale (as if 1 when
/// `withScale` is false, and for a zero or non-finite factor), its width
/// and height exchanged when the transform turns by a quarter, since the
/// page's x then runs along the paper's height. A limit below zero or past
/// the 16-bit range leaves that side unbounded (0x7FFF); without a
/// transform, the size itself.
GRect printableReach(const GTransformAttribute* transform, const GShortPair& size, bool withScale);
