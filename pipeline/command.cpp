/*
 * Stores, restores, compares and replaces the attribute bundle that a command shares through a
 * counted reference. A restored or set bundle has to pass acceptsBundle and then goes through
 * adoptBundle, while the constructors and assignAttributes skip both. Subclasses steer this
 * through acceptsBundle, bundleId and newDefaultBundle.
 */
#include "pipeline/command.h"

#include "platform/toolsh/object_io.h"

namespace {
constexpr DWORD kCommandVersion = 1;
}  // namespace

GCommand::GCommand(GAttributeComposite* bundle, const DWORD& objectId)
    : MPersistent(objectId), fBundle(bundle) {}

// A copy is a new command of its own, sharing the state it carries.
GCommand::GCommand(const GCommand& other) : MPersistent(), fBundle(other.fBundle) {}

std::uint32_t GCommand::binaryStoreSize() const {
    // The 4 is the version DWORD; the sum must follow what saveGuts writes.
    return MPersistent::binaryStoreSize() + 4 + rwStoreSize(fBundle.get());
}

void GCommand::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kCommandVersion;
    rwWriteObject(out, fBundle.get());
}

void GCommand::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kCommandVersion))
        return;
    MPersistent* bundle = rwReadObjectAs<MPersistent>(in);
    if (in.bad())
        return;
    // A bundle of the wrong class marks the whole stream bad and leaves the current bundle in
    // place.
    if (bundle && !acceptsBundle(bundle)) {
        discardRestored(in, bundle);
        in.setBad();
        return;
    }
    if (!bundle)
        bundle = newDefaultBundle();
    if (bundle)
        adoptBundle(bundle);
    else
        fBundle.reset();
}

bool GCommand::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const MPersistent* theirs = static_cast<const GCommand*>(other)->fBundle.get();
    const MPersistent* mine = fBundle.get();
    // Covers a shared bundle and two missing ones; past this point, one missing bundle means
    // unequal.
    if (mine == theirs)
        return true;
    return mine && theirs && mine->equalContents(theirs);
}

bool GCommand::acceptsBundle(const MPersistent* bundle) const {
    return bundle->isKindOf(GAttributeComposite::kClassNumber);
}

void GCommand::adoptBundle(MPersistent* bundle) {
    // The id is set on the bundle itself, so other holders of it see the change too.
    if (const DWORD id = bundleId())
        bundle->setObjectId(id);
    fBundle.reset(bundle);
}

void GCommand::setAttributes(MPersistent* bundle) {
    if (bundle && acceptsBundle(bundle))
        adoptBundle(bundle);
    else if (bundle)
        deleteIfUnheld(bundle);
    else
        fBundle.reset();
}

void GCommand::assignAttributes(const GCountedRef& bundle) {
    fBundle = bundle;
}

MPersistent* GCommand::takeAttributes() {
    return fBundle.handOver();
}
