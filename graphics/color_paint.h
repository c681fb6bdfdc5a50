// A paint of one colour. The paint owns its colour: a copy gets a copy of
// it. Only a paint the factory made before its restore has no colour.
//
// Two colour paints are equal when their object ids are and, when both have
// a colour, their colours are too.
#pragma once

#include "framework/core/counted_ptr.h"
#include "graphics/color.h"
#include "graphics/paint.h"

class GColorPaint : public GPaint {
    PD_PERSISTENT_CLASS(GColorPaint, GPaint, 152)

public:
    GColorPaint() = default;
    /// Takes over `color`.
    explicit GColorPaint(GColor* color);
    /// Same object id and stamp, and a copy of the colour.
    GColorPaint(const GColorPaint& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    /// Calls the writer's `setPenColor` with the paint.
    WORD dispatchAsPen(GPdl* writer) override;
    /// Calls the writer's `setBrushColor` with the paint.
    WORD dispatchAsBrush(GPdl* writer) override;

    /// Takes over `color`; the previous colour goes.
    virtual void setColor(GColor* color);
    /// Lent; null before a restore.
    virtual GColor* color() const { return static_cast<GColor*>(fColor.get()); }

private:
    // Counted, so that a damaged stream that names one colour twice cannot
    // make two paints delete it.
    GCountedRef fColor;
};
