// The paint of pattern, hatch and dither brushes: an image that a writer
// turns into a printer pattern. The image lives in a `GRasterPaintImp` that
// copies of the paint share (counted), so a stream that stores two copies
// stores the image once.
//
// The hatch flag says the pattern is one of the fixed hatches; the
// pattern-kind flag (hatch | kind bit) says the writer draws it honouring
// the pattern transparency (hatches and dithers) rather than opaque
// (pattern brushes).
#pragma once

#include "framework/core/counted_ptr.h"
#include "graphics/bitmap.h"
#include "graphics/paint.h"

class GRasterPaintImp : public MPersistent {
    PD_PERSISTENT_CLASS(GRasterPaintImp, MPersistent, 154)

public:
    /// An empty bitmap, value 0.
    GRasterPaintImp() = default;
    /// Shares the bitmap's implementation.
    explicit GRasterPaintImp(const GBitmap& image) : fImage(image) {}
    GRasterPaintImp(const GRasterPaintImp& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    GBitmap& image() { return fImage; }
    const GBitmap& image() const { return fImage; }
    SHORT value() const { return fValue; }
    void setValue(SHORT value) { fValue = value; }

private:
    GBitmap fImage;
    SHORT fValue = 0;
};

class GRasterPaint : public GPaint {
    PD_PERSISTENT_CLASS(GRasterPaint, GPaint, 153)

public:
    /// No implementation, both flags 0.
    GRasterPaint() = default;
    /// A new implementation over `image`; the pattern-kind flag is
    /// hatchFlag | kindBit.
    GRasterPaint(const GBitmap& image, int hatchFlag, int kindBit);
    /// Shares the other's implementation.
    GRasterPaint(const GRasterPaint& other) = default;
    GRasterPaint& operator=(const GRasterPaint& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// Calls the writer's `setPenRasterPaint` with the paint.
    WORD dispatchAsPen(GPdl* writer) override;
    /// Calls the writer's `setBrushRasterPaint` with the paint.
    WORD dispatchAsBrush(GPdl* writer) override;

    /// The implementation's value; 0 without implementation.
    virtual SHORT implementationValue() const;
    /// The image (borrowed from the implementation, which is made empty on
    /// first use when the paint has none).
    virtual GBitmap* bitmap();
    virtual LONG hatchFlag() const { return fHatchFlag; }
    virtual LONG patternKindFlag() const { return fPatternKindFlag; }
    /// Does nothing without implementation.
    virtual void setImplementationValue(SHORT value);

    /// Non-zero when the writer draws the pattern in the recorded pattern
    /// transparency (hatch and dither paints).
    LONG honoursTransparency() const { return patternKindFlag(); }
    /// Non-zero for hatches, whose pattern grows with the resolution.
    LONG scalesWithResolution() const { return hatchFlag(); }
    /// Handles sharing the implementation (0 without one).
    LONG useCount() const;
    /// Borrowed; null without implementation.
    GRasterPaintImp* imp() const { return static_cast<GRasterPaintImp*>(fImp.get()); }

private:

    GCountedRef fImp;
    LONG fHatchFlag = 0;
    LONG fPatternKindFlag = 0;
};
