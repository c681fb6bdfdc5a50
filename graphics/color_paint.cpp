/*
 * Stores, copies and compares a paint together with the one colour it owns. The colour is written
 * as an object after the paint's base part and a version, and is read back in that order. A writer
 * receives the whole paint, through one call for pens and another for brushes.
 */
#include "graphics/color_paint.h"

#include "pipeline/pdl.h"
#include "platform/toolsh/object_io.h"

namespace {
constexpr DWORD kColorPaintVersion = 1;
}  // namespace

GColorPaint::GColorPaint(GColor* color) : fColor(color) {}

GColorPaint::GColorPaint(const GColorPaint& other)
    : GPaint(other), fColor(other.fColor ? other.fColor->copy() : nullptr) {}

std::uint32_t GColorPaint::binaryStoreSize() const {
    return GPaint::binaryStoreSize() + 4 + rwStoreSize(fColor.get());
}

void GColorPaint::saveGuts(RWvostream& out) const {
    GPaint::saveGuts(out);
    out << kColorPaintVersion;
    rwWriteObject(out, fColor.get());
}

void GColorPaint::restoreGuts(RWvistream& in) {
    GPaint::restoreGuts(in);
    if (!restoreVersion(in, kColorPaintVersion))
        return;
    GColor* color = rwReadObjectAs<GColor>(in);
    // The held colour is replaced only after a good read.
    if (in.good())
        fColor.reset(color);
}

bool GColorPaint::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GPaint::equalContents(other))
        return false;
    const GColor* theirs = static_cast<const GColorPaint*>(other)->color();
    // A paint without a colour therefore matches both a red and a blue paint of its object id,
    // though those two differ.
    return !color() || !theirs || color()->equalContents(theirs);
}

WORD GColorPaint::dispatchAsPen(GPdl* writer) {
    return writer->setPenColor(this);
}

WORD GColorPaint::dispatchAsBrush(GPdl* writer) {
    return writer->setBrushColor(this);
}

void GColorPaint::setColor(GColor* color) {
    fColor.reset(color);
}
