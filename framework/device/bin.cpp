#include "framework/device/bin.h"

#include "framework/core/embedded_object.h"
#include "framework/core/stored_version.h"
#include "framework/device/sheet_level.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kBinVersion = 2;
constexpr DWORD kVersionWithoutDisplayName = 1;

}  // namespace

GBin::GBin(const RWCString& name, SHORT binId, const DWORD& objectId) : GAttribute(objectId), fFields{name, binId} {}

GBin::GBin(const RWCString& name, SHORT binId, LONG reserved1, LONG reserved2, LONG capacity, LONG level,
           LONG stackMode, LONG reserved3, const DWORD& objectId)
    : GAttribute(objectId), fFields{name, binId, reserved1, reserved2, capacity, level, stackMode, reserved3} {}

GBin::GBin(WORD displayResourceId, const RWCString& name, SHORT binId, LONG reserved1, LONG reserved2,
           LONG capacity, LONG level, LONG stackMode, LONG reserved3, const RWCString& displayText,
           const RWCString& displayModule, const DWORD& objectId)
    : GBin(name, binId, reserved1, reserved2, capacity, level, stackMode, reserved3, objectId) {
    fDisplayName = GDisplayString(displayResourceId, displayText, displayModule);
}

BOOL GBin::setLevel(LONG value, BOOL isPercent) {
    const auto level = sheetLevel(fFields.capacity, value, isPercent);
    if (!level)
        return FALSE;
    fFields.level = *level;
    return TRUE;
}

std::uint32_t GBin::binaryStoreSize() const {
    return GAttribute::binaryStoreSize() + 4 + fFields.name.binaryStoreSize() + 2 + 6 * 4 +
           rwStoreSize(&fDisplayName);
}

void GBin::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kBinVersion << fFields.name << fFields.binId << fFields.reserved1 << fFields.reserved2;
    out << fFields.capacity << fFields.level << fFields.stackMode << fFields.reserved3;
    rwWriteObject(out, &fDisplayName);
}

void GBin::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    DWORD version = 0;
    if (!restoreVersionIn(in, kVersionWithoutDisplayName, kBinVersion, version))
        return;
    Fields stored;
    in >> stored.name >> stored.binId >> stored.reserved1 >> stored.reserved2;
    in >> stored.capacity >> stored.level >> stored.stackMode >> stored.reserved3;
    GDisplayString displayName = fDisplayName;
    if (in.good() && version == kBinVersion)
        restoreEmbedded(in, displayName);
    if (in.bad())
        return;
    fFields = stored;
    fDisplayName = displayName;
}

bool GBin::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    const auto& bin = static_cast<const GBin&>(*other);
    return fFields == bin.fFields && fDisplayName.equalContents(&bin.fDisplayName);
}
