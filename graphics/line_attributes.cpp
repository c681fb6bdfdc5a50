/*
 * Stores, restores, compares and dispatches line caps and joints. Each class writes its base part
 * first, then a version and its one field, and reads them back in that order. The setter of a
 * joint turns a miter into no joint, so the miter class puts the value back after its base part
 * has been built or read.
 */
#include "graphics/line_attributes.h"

#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/vstream.h"

namespace {
// Shared by all three classes; a miter joint's record holds it twice, once per level, so a change
// here touches each record.
constexpr DWORD kLineAttributesVersion = 1;
}  // namespace

std::uint32_t GCap::binaryStoreSize() const {
    return GRenderingAttribute::binaryStoreSize() + 8;
}

void GCap::saveGuts(RWvostream& out) const {
    GRenderingAttribute::saveGuts(out);
    out << kLineAttributesVersion << fCap;
}

void GCap::restoreGuts(RWvistream& in) {
    GRenderingAttribute::restoreGuts(in);
    if (restoreVersion(in, kLineAttributesVersion))
        in >> fCap;
}

bool GCap::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    return other && other->isA() == isA() && GRenderingAttribute::equalContents(other) &&
           fCap == static_cast<const GCap*>(other)->fCap;
}

WORD GCap::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleCap(this);
}

GJoint::GJoint(LONG joint, const DWORD& objectId) : GRenderingAttribute(objectId) {
    setJoint(joint);
}

void GJoint::setJoint(LONG joint) {
    // Only 0 is replaced, by 3; another value is kept as it is.
    fJoint = joint == kMiter ? kNone : joint;
}

std::uint32_t GJoint::binaryStoreSize() const {
    return GRenderingAttribute::binaryStoreSize() + 8;
}

void GJoint::saveGuts(RWvostream& out) const {
    GRenderingAttribute::saveGuts(out);
    out << kLineAttributesVersion << fJoint;
}

// A stored miter in a plain joint (damaged data) is taken as no joint, as
// the constructor takes it.
void GJoint::restoreGuts(RWvistream& in) {
    GRenderingAttribute::restoreGuts(in);
    if (!restoreVersion(in, kLineAttributesVersion))
        return;
    // Read into a local, so a failed read leaves the old joint in place and a stored 0 still
    // passes through setJoint.
    LONG joint = kNone;
    in >> joint;
    if (in.good())
        setJoint(joint);
}

bool GJoint::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    return other && other->isA() == isA() && GRenderingAttribute::equalContents(other) &&
           fJoint == static_cast<const GJoint*>(other)->fJoint;
}

WORD GJoint::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleJoint(this);
}

GMiterJoint::GMiterJoint(real miterLimit, const DWORD& objectId) : GJoint(kNone, objectId), fLimit(miterLimit) {
    holdMiter();
}

std::uint32_t GMiterJoint::binaryStoreSize() const {
    return GJoint::binaryStoreSize() + 8;
}

void GMiterJoint::saveGuts(RWvostream& out) const {
    GJoint::saveGuts(out);
    out << kLineAttributesVersion << fLimit;
}

void GMiterJoint::restoreGuts(RWvistream& in) {
    GJoint::restoreGuts(in);
    // A stored 0 has come out of the base part as 3. Restoring it before the version test keeps
    // this a miter even when the limit cannot be read.
    holdMiter();
    if (restoreVersion(in, kLineAttributesVersion))
        in >> fLimit;
}

bool GMiterJoint::equalContents(const MPersistent* other) const {
    // The base comparison has already refused null and other classes, which makes the cast valid.
    return GJoint::equalContents(other) && fLimit == static_cast<const GMiterJoint*>(other)->fLimit;
}

WORD GMiterJoint::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleMiterJoint(this);
}
