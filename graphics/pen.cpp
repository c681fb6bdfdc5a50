/*
 * Stores, restores, compares and dispatches pens: plain, empty and dashed. A record is built in
 * layers, the pen's width and paint first and the dashes after them, and is read back in the same
 * order. Paints are shared between pens through counted claims, while a dash array belongs to one
 * pen and is copied with it.
 */
#include "graphics/pen.h"

#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/object_io.h"

#include <algorithm>

namespace {
constexpr DWORD kPenVersion = 1;

/// Both without paint, or both with equal paints.
bool samePaint(const GPaint* mine, const GPaint* theirs) {
    // With at least one side null, the pointers are equal only when both are null.
    if (!mine || !theirs)
        return mine == theirs;
    return mine->equalContents(theirs);
}
}  // namespace

GPen::GPen(SHORT width, GPaint* paint, const DWORD& objectId)
    : GRenderingAttribute(objectId), fWidth(width), fPaint(paint) {}

std::uint32_t GPen::binaryStoreSize() const {
    // 4 bytes for the version and 2 for the width, then the paint's own record.
    return GRenderingAttribute::binaryStoreSize() + 6 + rwStoreSize(fPaint.get());
}

void GPen::saveGuts(RWvostream& out) const {
    GRenderingAttribute::saveGuts(out);
    out << kPenVersion << fWidth;
    rwWriteObject(out, fPaint.get());
}

void GPen::restoreGuts(RWvistream& in) {
    GRenderingAttribute::restoreGuts(in);
    if (!restoreVersion(in, kPenVersion))
        return;
    in >> fWidth;
    GPaint* paint = in.good() ? rwReadObjectAs<GPaint>(in) : nullptr;
    // A failed read keeps the old paint; a null read from a good stream drops it.
    if (in.good())
        fPaint.reset(paint);
}

bool GPen::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The exact class must match, so a dashed pen differs from a plain one of the same width and
    // paint.
    if (!other || other->isA() != isA() || !GRenderingAttribute::equalContents(other))
        return false;
    const auto& theirs = *static_cast<const GPen*>(other);
    return fWidth == theirs.fWidth && samePaint(paint(), theirs.paint());
}

WORD GPen::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handlePen(this);
}

bool GNoPen::equalContents(const MPersistent* other) const {
    // Base equality means both paints match, so testing this pen's paint covers the other as well.
    return GPen::equalContents(other) && !paint();
}

WORD GNoPen::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleNoPen(this);
}

// fCount is initialised before fDashes, so it tests the parameter. `count` must not exceed the
// array's length.
GDashedPen::GDashedPen(SHORT* dashes, DWORD count, SHORT width, GPaint* paint, SHORT dashOffset,
                       const DWORD& objectId)
    : GPen(width, paint, objectId), fOffset(dashOffset), fCount(dashes ? count : 0), fDashes(dashes) {}

GDashedPen::GDashedPen(const GDashedPen& other) : GPen(other), fOffset(other.fOffset), fCount(other.fCount) {
    if (fCount) {
        fDashes = std::make_unique<SHORT[]>(fCount);
        std::copy(other.fDashes.get(), other.fDashes.get() + fCount, fDashes.get());
    }
}

std::uint32_t GDashedPen::binaryStoreSize() const {
    // Version 4, offset 2 and count 4 bytes, then 2 per dash: three dashes add 16 to the pen's
    // part.
    return GPen::binaryStoreSize() + 10 + 2 * fCount;
}

void GDashedPen::saveGuts(RWvostream& out) const {
    GPen::saveGuts(out);
    out << kPenVersion << fOffset << fCount;
    for (DWORD i = 0; i < fCount; ++i)
        out << fDashes[i];
}

// The count is bounded by the bytes left (each length takes at least one)
// before anything is allocated.
void GDashedPen::restoreGuts(RWvistream& in) {
    GPen::restoreGuts(in);
    if (!restoreVersion(in, kPenVersion))
        return;
    DWORD count = 0;
    in >> fOffset >> count;
    // A count of 500 with 40 bytes left is refused here.
    if (in.good() && count > in.bytesLeft())
        in.setBad();
    if (in.bad())
        return;
    auto dashes = count ? std::make_unique<SHORT[]>(count) : nullptr;
    for (DWORD i = 0; i < count; ++i)
        in >> dashes[i];
    // Array and count are replaced together, so an earlier return leaves the old pair matching.
    fDashes = std::move(dashes);
    fCount = count;
}

bool GDashedPen::equalContents(const MPersistent* other) const {
    if (!GPen::equalContents(other))
        return false;
    const auto& theirs = *static_cast<const GDashedPen*>(other);
    // The counts are compared first because std::equal reads fCount lengths from both arrays.
    return fCount == theirs.fCount && fOffset == theirs.fOffset &&
           std::equal(fDashes.get(), fDashes.get() + fCount, theirs.fDashes.get());
}

WORD GDashedPen::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleDashedPen(this);
}
