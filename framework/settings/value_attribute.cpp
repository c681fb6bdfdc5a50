/*
 * Saves, restores and compares the two single-number settings. Both write the base attribute's
 * part, a version number and then the value, and they share one version constant, so raising it
 * affects both record layouts. The size methods must agree with what the save methods write.
 */
#include "framework/settings/value_attribute.h"

#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kValueAttributeVersion = 1;
}  // namespace

std::uint32_t GValueAttribute::binaryStoreSize() const {
    // The version takes 4 bytes and the 16-bit value 2.
    return GAttribute::binaryStoreSize() + 4 + 2;
}

void GValueAttribute::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kValueAttributeVersion << fValue;
}

void GValueAttribute::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (restoreVersion(in, kValueAttributeVersion))
        in >> fValue;
}

bool GValueAttribute::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // Settings of different classes are unequal even when id and number agree, and the cast below
    // relies on this check.
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    return fValue == static_cast<const GValueAttribute*>(other)->fValue;
}

WORD GValueAttribute::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleValueAttribute(this);
}

std::uint32_t GValue32Attribute::binaryStoreSize() const {
    // Here the value takes 4 bytes, like the version.
    return GAttribute::binaryStoreSize() + 4 + 4;
}

void GValue32Attribute::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kValueAttributeVersion << fValue;
}

void GValue32Attribute::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (restoreVersion(in, kValueAttributeVersion))
        in >> fValue;
}

bool GValue32Attribute::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    return fValue == static_cast<const GValue32Attribute*>(other)->fValue;
}
