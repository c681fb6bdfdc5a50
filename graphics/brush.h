// The fill attribute of a drawing: what areas are painted with. A brush
// holds one claim on its paint, which pens and brushes may share. Both brush
// classes are of family 251, so either replaces the other in a graphics
// state.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/stored_version.h"
#include "graphics/paint.h"
#include "graphics/rendering_attribute.h"

class GBrush : public GRenderingAttribute {
    PD_PERSISTENT_CLASS(GBrush, GRenderingAttribute, 251)

public:
    static constexpr RWClassID kFamily = 251;

    GBrush() = default;
    /// Takes a claim on `paint` (null allowed).
    GBrush(GPaint* paint, const DWORD& objectId) : GRenderingAttribute(objectId), fPaint(paint) {}
    /// Shares the paint.
    GBrush(const GBrush& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    RWClassID familyId() const override { return kFamily; }
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    /// Releases the old paint's claim and takes one on `paint`.
    virtual void setPaint(GPaint* paint) { fPaint.reset(paint); }
    /// Lent; null without paint.
    virtual GPaint* paint() const { return static_cast<GPaint*>(fPaint.get()); }

private:
    GCountedRef fPaint;
};

/// A brush that fills nothing.
class GNoBrush : public WithVersionOnly<GBrush> {
    PD_PERSISTENT_CLASS(GNoBrush, GBrush, 252)

public:
    GNoBrush() = default;
    GNoBrush(const GNoBrush& other) = default;

    WORD dispatchTo(GPeripheralHandlers* peripheral) override;
};
