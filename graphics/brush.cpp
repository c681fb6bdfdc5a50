/*
 * Stores, restores and compares the paint a brush holds, and passes the brush to the handler for
 * its class. The stored form is the base attribute, a version and then the paint as an object. The
 * restore must read in that order.
 */
#include "graphics/brush.h"

#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/object_io.h"

namespace {
constexpr DWORD kBrushVersion = 1;
}  // namespace

std::uint32_t GBrush::binaryStoreSize() const {
    return GRenderingAttribute::binaryStoreSize() + 4 + rwStoreSize(fPaint.get());
}

void GBrush::saveGuts(RWvostream& out) const {
    GRenderingAttribute::saveGuts(out);
    out << kBrushVersion;
    rwWriteObject(out, fPaint.get());
}

void GBrush::restoreGuts(RWvistream& in) {
    GRenderingAttribute::restoreGuts(in);
    if (!restoreVersion(in, kBrushVersion))
        return;
    GPaint* paint = rwReadObjectAs<GPaint>(in);
    // A failed read leaves the brush with the paint it had.
    if (in.good())
        fPaint.reset(paint);
}

bool GBrush::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GRenderingAttribute::equalContents(other))
        return false;
    const GPaint* mine = paint();
    const GPaint* theirs = static_cast<const GBrush*>(other)->paint();
    // Two brushes without paint are equal; one with paint never equals one without.
    if (!mine || !theirs)
        return mine == theirs;
    return mine->equalContents(theirs);
}

WORD GBrush::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleBrush(this);
}

WORD GNoBrush::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleNoBrush(this);
}
