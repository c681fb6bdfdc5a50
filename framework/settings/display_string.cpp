/*
 * Saves, restores and compares a display string and the attribute that embeds one. The string
 * writes its fields inline after a version, while the attribute writes a version and then the
 * embedded string as a whole object. Reading that object back yields a separate one, whose fields
 * are copied across.
 */
#include "framework/settings/display_string.h"

#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kDisplayStringVersion = 1;
}  // namespace

std::uint32_t GDisplayString::binaryStoreSize() const {
    // Has to match saveGuts item by item: 4 bytes of version, the two strings, 2 bytes of resource
    // id.
    return MPersistent::binaryStoreSize() + 4 + fModule.binaryStoreSize() + fText.binaryStoreSize() + 2;
}

void GDisplayString::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kDisplayStringVersion << fModule << fText << fResourceId;
}

void GDisplayString::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kDisplayStringVersion))
        return;
    // Locals take the values first, so a stream that fails midway leaves these three fields
    // unchanged, although the base part is already restored.
    RWCString module, text;
    WORD resourceId = 0;
    in >> module >> text >> resourceId;
    if (in.bad())
        return;
    fModule = module;
    fText = text;
    fResourceId = resourceId;
}

bool GDisplayString::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const auto& name = static_cast<const GDisplayString&>(*other);
    return fResourceId == name.fResourceId && fText == name.fText && fModule == name.fModule;
}

std::uint32_t GDisplayStringAttribute::binaryStoreSize() const {
    return GAttribute::binaryStoreSize() + 4 + rwStoreSize(&fDisplayString);
}

void GDisplayStringAttribute::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    // The embedded object's own record repeats this constant, so raising it changes both formats
    // at once.
    out << kDisplayStringVersion;
    rwWriteObject(out, &fDisplayString);
}

void GDisplayStringAttribute::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (restoreVersion(in, kDisplayStringVersion))
        restoreDisplayString(in);
}

// The reader builds a display string of its own; its fields move into the
// embedded one. A reference to a display string that somebody holds is
// copied and left to its holders.
void GDisplayStringAttribute::restoreDisplayString(RWvistream& in) {
    GDisplayString* stored = rwReadObjectAs<GDisplayString>(in);
    if (in.bad())
        return;
    if (!stored) {
        in.setBad();  // the embedded name always exists, so nil is corrupt
        return;
    }
    fDisplayString = *stored;
    // Comes after the copy because stored must not be used once it is discarded.
    discardRestored(in, stored);
}

bool GDisplayStringAttribute::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    return fDisplayString.equalContents(&static_cast<const GDisplayStringAttribute*>(other)->fDisplayString);
}
