/*
 * Compares, stores and restores the descriptor, putting the base attribute's part first and a
 * version number ahead of the name, id and value.
 */
#include "winnt40/pml_descriptor.h"

#include "platform/toolsh/vstream.h"
#include "platform/toolsh/wstring.h"

namespace {
constexpr DWORD kPMLDescriptorVersion = 1;
}  // namespace

bool GPMLDescriptor::equalContents(const MPersistent* other) const {
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    return static_cast<const GPMLDescriptor*>(other)->fName == fName;
}

std::uint32_t GPMLDescriptor::binaryStoreSize() const {
    // The two fours are the version number and the 32-bit id; a field added to saveGuts must be
    // counted here too.
    return GAttribute::binaryStoreSize() + 4 + wideStoreSize(fName) + 4 + fValue.binaryStoreSize();
}

void GPMLDescriptor::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kPMLDescriptorVersion << fName << fId << fValue;
}

void GPMLDescriptor::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (restoreVersion(in, kPMLDescriptorVersion))
        in >> fName >> fId >> fValue;
}
