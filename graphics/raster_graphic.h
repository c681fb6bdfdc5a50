// An image placed on the page: the part `source` of a bitmap (image pixels)
// drawn into `destination` (device pixels). The mask travels with it and is
// stored, but no stage reads it. The pre-scaled twin carries an image that
// is already at device resolution, so writers apply no page scale to it.
//
// The bitmaps are held by value: handles sharing their implementations with
// whoever made the graphic, until `makeSelfContained` gives the image bits
// of its own.
#pragma once

#include "graphics/bitmap.h"
#include "graphics/geometry.h"
#include "graphics/graphic.h"

class GClip;
class GGraphicBundle;

class GRasterGraphic : public GGraphic {
    PD_PERSISTENT_CLASS(GRasterGraphic, GGraphic, 604)

public:
    GRasterGraphic() = default;
    GRasterGraphic(GBitmap image, GGraphicBundle* bundle, GRect source, GRect destination, GBitmap mask);
    GRasterGraphic(GBitmap image, GRect source, GRect destination, GBitmap mask, GGraphicBundle* bundle,
                   const DWORD& objectId);
    /// A new command (id 0, the bundle shared) whose bitmaps share the
    /// other's implementations.
    GRasterGraphic(const GRasterGraphic& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    void makeSelfContained() override;
    WORD dispatchTo(GPeripheralHandlers* stage) override;
    /// 1 when the image is already at device resolution.
    virtual int isPreScaled() const { return 0; }

    GBitmap bitmap() const { return fImage; }
    GBitmap mask() const { return fMask; }
    GRect& sourceRectangle(GRect& out) const { return out = fSource; }
    GRect& destinationRectangle(GRect& out) const { return out = fDestination; }

    /// The parts of source and destination that stay visible inside the
    /// clip's one rectangle (null: no clip). Answers 0 when the destination
    /// had to grow past the clip to cover whole source pixels, else 1.
    int clipRectangles(const GClip* clip, GRect& source, GRect& destination) const;

private:
    GBitmap fImage;
    GRect fSource;
    GRect fDestination;
    GBitmap fMask;
};

class GPreScaledRasterGraphic : public GRasterGraphic {
    PD_PERSISTENT_CLASS(GPreScaledRasterGraphic, GRasterGraphic, 609)

public:
    using GRasterGraphic::GRasterGraphic;
    GPreScaledRasterGraphic() = default;
    GPreScaledRasterGraphic(const GPreScaledRasterGraphic& other) = default;

    int isPreScaled() const override { return 1; }
};
