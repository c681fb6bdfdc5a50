// The stroke attribute of a drawing: a line width and what the line is
// painted with. A pen holds one claim on its paint, which pens and brushes
// may share. Every pen class is of family 201, so any pen replaces any other
// in a graphics state.
//
// A pen's equality includes its object id: two pens alike but for their ids
// differ, yet in a bundle both carry the part id 160.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/stored_version.h"
#include "graphics/paint.h"
#include "graphics/rendering_attribute.h"

#include <memory>

class GPen : public GRenderingAttribute {
    PD_PERSISTENT_CLASS(GPen, GRenderingAttribute, 201)

public:
    static constexpr RWClassID kFamily = 201;

    /// Width 1, no paint.
    GPen() = default;
    /// Takes a claim on `paint` (null allowed).
    GPen(SHORT width, GPaint* paint, const DWORD& objectId);
    /// Shares the paint.
    GPen(const GPen& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    RWClassID familyId() const override { return kFamily; }
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    virtual void setWidth(SHORT width) { fWidth = width; }
    /// Releases the old paint's claim and takes one on `paint`.
    virtual void setPaint(GPaint* paint) { fPaint.reset(paint); }
    virtual SHORT width() const { return fWidth; }
    /// Lent; null without paint.
    virtual GPaint* paint() const { return static_cast<GPaint*>(fPaint.get()); }

private:
    SHORT fWidth = 1;
    GCountedRef fPaint;
};

/// A pen that draws nothing: width 0, no paint.
class GNoPen : public WithVersionOnly<GPen> {
    PD_PERSISTENT_CLASS(GNoPen, GPen, 202)

public:
    GNoPen() : WithVersionOnly(0, nullptr, 0) {}
    GNoPen(const GNoPen& other) = default;

    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;
};

/// A pen of dashes: their lengths in turn, starting `dashOffset` into the
/// pattern. The pen owns its array; a copy gets its own.
class GDashedPen : public GPen {
    PD_PERSISTENT_CLASS(GDashedPen, GPen, 203)

public:
    /// Width 0, no paint, no dashes.
    GDashedPen() : GPen(0, nullptr, 0) {}
    /// Takes over `dashes`, an array made with new[]; a null array gives no
    /// dashes whatever `count` says.
    GDashedPen(SHORT* dashes, DWORD count, SHORT width, GPaint* paint, SHORT dashOffset, const DWORD& objectId);
    GDashedPen(const GDashedPen& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    /// Null without dashes.
    const SHORT* dashes() const { return fDashes.get(); }
    int dashCount() const { return static_cast<int>(fCount); }
    SHORT dashOffset() const { return fOffset; }

private:
    SHORT fOffset = 0;
    DWORD fCount = 0;
    std::unique_ptr<SHORT[]> fDashes;
};
