/*
 * Stores, restores and compares a text with its number; the stored order is version, text, number.
 */
#include "framework/settings/selection_string.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kSelectionStringVersion = 1;
}  // namespace

std::uint32_t GSelectionString::binaryStoreSize() const {
    // The text's size varies, so it is asked for its own; 4 is the version and 2 the number.
    return MPersistent::binaryStoreSize() + 4 + fText.binaryStoreSize() + 2;
}

void GSelectionString::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kSelectionStringVersion << fText << fValue;
}

void GSelectionString::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kSelectionStringVersion))
        return;
    // Locals keep the old text and number together if the read fails partway.
    RWCString text;
    SHORT value = 0;
    in >> text >> value;
    if (in.bad())
        return;
    fText = text;
    fValue = value;
}

bool GSelectionString::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    // The cast relies on the class check above.
    const auto& selection = static_cast<const GSelectionString&>(*other);
    return fValue == selection.fValue && fText == selection.fText;
}
