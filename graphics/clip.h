// Where a drawing may land: the whole page, the inside or outside of a path,
// a list of rectangles or one rectangle. A clip carries its region (0 inside
// the shape, 1 outside, 2 not set) and fill rule (0 even-odd, 1 non-zero
// winding, 2 not set). Every clip class is of family 756, so any clip
// replaces any other in a graphics state; clips of other classes are never
// equal.
//
// `bounds` answers 1 and fills the rectangle when the clip has bounds, else
// 0 with the rectangle untouched; the raster pipeline cuts images to it.
//
// A clip owns its shape: a copy gets its own path or rectangle list, and
// keeps object id, stamp, modified flag, region and fill rule.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/stored_version.h"
#include "framework/settings/setting_ids.h"
#include "graphics/geometry.h"
#include "graphics/rendering_attribute.h"

#include <vector>

class GPathGraphic;

class GClip : public GRenderingAttribute {
    PD_ABSTRACT_CLASS(GClip, GRenderingAttribute, 756)

public:
    static constexpr RWClassID kFamily = 756;
    static constexpr LONG kNotSet = 2;
    /// The region value of a clip that keeps what lies outside its shape.
    static constexpr LONG kExteriorRegion = 1;

    GClip() = default;
    /// The region comes first here and second in the stored form.
    GClip(LONG region, LONG fillRule, const DWORD& objectId)
        : GRenderingAttribute(objectId), fFillRule(fillRule), fRegion(region) {}
    GClip(const GClip& other) = default;

    PD_STORED_FIELDS
    /// The clip part only; each concrete clip compares its class first.
    bool equalContents(const MPersistent* other) const override;
    RWClassID familyId() const override { return kFamily; }

    virtual int bounds(GRect& rectangle) const = 0;
    /// The bounds of what the clip keeps, when it keeps the inside of a
    /// shape with bounds; false for a clip keeping the outside.
    bool keptBounds(GRect& rectangle) const { return fRegion != kExteriorRegion && bounds(rectangle); }

    LONG region() const { return fRegion; }
    LONG fillRule() const { return fFillRule; }
    void setRegion(LONG region) { fRegion = region; }
    void setFillRule(LONG fillRule) { fFillRule = fillRule; }

protected:
    bool sameClass(const MPersistent* other) const { return other && other->isA() == isA(); }

private:
    LONG fFillRule = kNotSet;
    LONG fRegion = kNotSet;
};

/// The whole page: no bounds.
class GClipToPage : public WithVersionOnly<GClip> {
    PD_PERSISTENT_CLASS(GClipToPage, GClip, 503)

public:
    /// Numbered as the bundle's clip part.
    GClipToPage() : GClipToPage(setting::clip) {}
    /// Inside, non-zero winding.
    explicit GClipToPage(const DWORD& objectId) : WithVersionOnly(0, 1, objectId) {}
    GClipToPage(const GClipToPage& other) = default;

    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;
    int bounds(GRect&) const override { return 0; }
};

class GClipToPath : public GClip {
    PD_PERSISTENT_CLASS(GClipToPath, GClip, 502)

public:
    GClipToPath() = default;
    /// Takes over `path` (null allowed).
    GClipToPath(GPathGraphic* path, LONG region, LONG fillRule, const DWORD& objectId);
    /// A copy of the path of its own.
    GClipToPath(const GClipToPath& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;
    /// The path's bounding box; none without a path.
    int bounds(GRect& rectangle) const override;

    /// Lent; null without a path.
    GPathGraphic* path() const;

private:
    // Counted, so that a damaged stream that names one path twice cannot
    // make two clips delete it.
    GCountedRef fPath;
};

class GClipToRectangle : public GClip {
    PD_PERSISTENT_CLASS(GClipToRectangle, GClip, 501)

public:
    GClipToRectangle() = default;
    GClipToRectangle(const GRect& rectangle, LONG region, LONG fillRule, const DWORD& objectId);
    GClipToRectangle(const std::vector<GRect>& rectangles, LONG region, LONG fillRule, const DWORD& objectId);
    GClipToRectangle(const GClipToRectangle& other) = default;

    PD_STORED_FIELDS
    /// The same rectangles in the same order.
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;
    /// The union of the rectangles; none without rectangles.
    int bounds(GRect& rectangle) const override;

    DWORD rectangleCount() const { return static_cast<DWORD>(fRectangles.size()); }
    /// Copies the rectangle at `index` into `rectangle` and answers it; past
    /// the count, a rectangle of zeros.
    GRect& rectangleAt(DWORD index, GRect& rectangle) const;

private:
    std::vector<GRect> fRectangles;
};

class GClipToSingleRectangle : public GClip {
    PD_PERSISTENT_CLASS(GClipToSingleRectangle, GClip, 504)

public:
    GClipToSingleRectangle() = default;
    GClipToSingleRectangle(const GRect& rectangle, LONG region, LONG fillRule, const DWORD& objectId)
        : GClip(region, fillRule, objectId), fRectangle(rectangle) {}
    GClipToSingleRectangle(const GClipToSingleRectangle& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;
    int bounds(GRect& rectangle) const override;

    const GRect& rectangle() const { return fRectangle; }

private:
    GRect fRectangle;
};

/// The clip a drawing group carries, found at any depth; null without a
/// group or a clip in it.
GClip* clipIn(const MPersistent* group);
