/*
 * Saves, restores and compares a text setting, and hands it to the string handler of a stage. A
 * record is the base attribute's part, a version number and the text, in that order, so the size,
 * save and restore methods must change together.
 */
#include "framework/settings/string_attribute.h"

#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kStringAttributeVersion = 1;
}  // namespace

std::uint32_t GStringAttribute::binaryStoreSize() const {
    return GAttribute::binaryStoreSize() + 4 + fValue.binaryStoreSize();
}

void GStringAttribute::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kStringAttributeVersion << fValue;
}

void GStringAttribute::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (restoreVersion(in, kStringAttributeVersion))
        in >> fValue;
}

bool GStringAttribute::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // Equal class numbers are required before the unchecked cast below.
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    return fValue == static_cast<const GStringAttribute*>(other)->fValue;
}

WORD GStringAttribute::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleStringAttribute(this);
}
