/*
 * Stores a setting's modified flag behind the base object's data, under a version of its own, and
 * lets one setting take over another's.
 */
#include "framework/settings/attribute.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kAttributeVersion = 1;
}  // namespace

std::uint32_t GAttribute::binaryStoreSize() const {
    // 4 bytes of version and 4 of flag, as `saveGuts` writes them.
    return MPersistent::binaryStoreSize() + 8;
}

void GAttribute::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kAttributeVersion << fModified;
}

void GAttribute::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kAttributeVersion))
        return;
    LONG modified = 0;
    in >> modified;
    if (in.good())
        fModified = modified;
}

void GAttribute::merge(const GAttribute* other) {
    if (!other || !differs(other))
        return;
    MPersistent::operator=(*other);
    fModified = other->fModified;
}
