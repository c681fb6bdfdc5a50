/*
 * Writes a raster operation's code and kind after a version number and reads them back only when
 * restoreVersion accepts that number, so a refused version leaves both as they were.
 */
#include "graphics/raster_operation.h"

#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kRasterOperationVersion = 1;
}  // namespace

std::uint32_t GRasterOperation::binaryStoreSize() const {
    // Ten bytes: version 4, code 2, kind 4.
    return GRenderingAttribute::binaryStoreSize() + 10;
}

void GRasterOperation::saveGuts(RWvostream& out) const {
    GRenderingAttribute::saveGuts(out);
    out << kRasterOperationVersion << fCode << fKind;
}

void GRasterOperation::restoreGuts(RWvistream& in) {
    GRenderingAttribute::restoreGuts(in);
    if (restoreVersion(in, kRasterOperationVersion))
        in >> fCode >> fKind;
}

bool GRasterOperation::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The class test must come before the cast below.
    if (!other || other->isA() != isA())
        return false;
    const auto& theirs = *static_cast<const GRasterOperation*>(other);
    return fCode == theirs.fCode && fKind == theirs.fKind;
}

WORD GRasterOperation::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleRasterOperation(this);
}
