/*
 * Stores, compares and dispatches a paint whose image sits in an implementation shared by its
 * copies. The paint writes the implementation as a nested object with its own two flags after it,
 * while the implementation writes its bitmap in place. Changes made through bitmap or
 * setImplementationValue show in each copy that shares the implementation. Both restores read into
 * locals first, so a bad stream leaves the fields of these two classes as they were.
 */
#include "graphics/raster_paint.h"

#include "pipeline/pdl.h"
#include "platform/toolsh/object_io.h"

namespace {
constexpr DWORD kRasterPaintVersion = 1;
}  // namespace

// ---- the implementation ----

std::uint32_t GRasterPaintImp::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4 + fImage.binaryStoreSize() + 2;
}

void GRasterPaintImp::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kRasterPaintVersion;
    fImage.saveGuts(out);
    out << fValue;
}

void GRasterPaintImp::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kRasterPaintVersion))
        return;
    GBitmap image;
    image.restoreGuts(in);
    SHORT value = 0;
    in >> value;
    if (!in.good())
        return;
    fImage = image;
    fValue = value;
}

bool GRasterPaintImp::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA())
        return false;
    const auto* theirs = static_cast<const GRasterPaintImp*>(other);
    return fValue == theirs->fValue && fImage.equalContents(&theirs->fImage);
}

// ---- the paint ----

GRasterPaint::GRasterPaint(const GBitmap& image, int hatchFlag, int kindBit)
    : fImp(new GRasterPaintImp(image)), fHatchFlag(hatchFlag), fPatternKindFlag(hatchFlag | kindBit) {}

std::uint32_t GRasterPaint::binaryStoreSize() const {
    return GPaint::binaryStoreSize() + 4 + rwStoreSize(imp()) + 8;
}

void GRasterPaint::saveGuts(RWvostream& out) const {
    GPaint::saveGuts(out);
    out << kRasterPaintVersion;
    rwWriteObject(out, imp());
    out << fHatchFlag << fPatternKindFlag;
}

void GRasterPaint::restoreGuts(RWvistream& in) {
    GPaint::restoreGuts(in);
    if (!restoreVersion(in, kRasterPaintVersion))
        return;
    GRasterPaintImp* stored = rwReadObjectAs<GRasterPaintImp>(in);
    LONG hatch = 0, kind = 0;
    in >> hatch >> kind;
    if (!in.good()) {
        discardRestored(in, stored);
        return;
    }
    // A null read from a good stream is accepted: the paint then has no implementation. Copies
    // that shared the old one keep it.
    fImp.reset(stored);
    fHatchFlag = hatch;
    fPatternKindFlag = kind;
}

bool GRasterPaint::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA())
        return false;
    // The two flags are not compared: paints with equal images and values are equal even when only
    // one is a hatch. Two paints without implementation are equal too.
    const GRasterPaintImp* theirs = static_cast<const GRasterPaint*>(other)->imp();
    if (!imp() || !theirs)
        return !imp() && !theirs;
    return imp()->equalContents(theirs);
}

WORD GRasterPaint::dispatchAsPen(GPdl* writer) {
    return writer->setPenRasterPaint(this);
}

WORD GRasterPaint::dispatchAsBrush(GPdl* writer) {
    return writer->setBrushRasterPaint(this);
}

SHORT GRasterPaint::implementationValue() const {
    return imp() ? imp()->value() : SHORT{0};
}

// An implementation made here starts out with this paint alone; copies taken while it had none
// stay without one.
GBitmap* GRasterPaint::bitmap() {
    if (!imp())
        fImp.reset(new GRasterPaintImp);
    return &imp()->image();
}

void GRasterPaint::setImplementationValue(SHORT value) {
    if (imp())
        imp()->setValue(value);
}

LONG GRasterPaint::useCount() const {
    // referenceCount leaves out one handle, so an unshared implementation with count 0 gives 1.
    return imp() ? imp()->referenceCount() + 1 : 0;
}
