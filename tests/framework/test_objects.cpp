/*
 * Stores, restores and compares the two one-value test classes, registers them together with the
 * framework's classes during static initialisation, and builds a sample tree. Each `saveGuts`
 * writes the base part, then a version, then the value, and `restoreGuts` has to read in the same
 * order. Dispatching a TestAttribute leads to `handleReserved1`, where RecordingHandlers notes the
 * object id and looks up the answer.
 */
#include "tests/framework/test_objects.h"

#include "framework/core/framework_classes.h"
#include "framework/settings/enum_attribute.h"
#include "tests/support/class_registration.h"

namespace {

const auto* const gRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerClasses<TestLeaf, TestAttribute>, unregisterClasses<TestLeaf, TestAttribute>},
});

}  // namespace

void TestLeaf::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    // Version and value take four bytes each, the 8 that `binaryStoreSize` adds to the base part.
    out << DWORD{1} << fValue;
}

void TestLeaf::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (restoreVersion(in, 1))
        in >> fValue;
}

bool TestLeaf::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The class numbers must match before the cast below is valid.
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    return fValue == static_cast<const TestLeaf*>(other)->fValue;
}

void TestAttribute::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << DWORD{1} << fValue;
}

void TestAttribute::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (restoreVersion(in, 1))
        in >> fValue;
}

bool TestAttribute::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    return fValue == static_cast<const TestAttribute*>(other)->fValue;
}

WORD TestAttribute::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleReserved1(this);
}

WORD RecordingHandlers::handleReserved1(MPersistent* attribute) {
    fSeen.push_back(attribute->objectId());
    // An id without a chosen status gets a new map entry of 0, so the answer is 0.
    return fStatusById[attribute->objectId()];
}

WORD RecordingHandlers::handleEnumAttribute(GEnumAttribute* attribute) {
    fSeen.push_back(attribute->objectId());
    return fStatusById[attribute->objectId()];
}

MPersistentComposite* sampleTree() {
    auto* root = new MPersistentComposite(1);
    auto* shared = new TestLeaf(10, 100);
    auto* nested = new MPersistentComposite(2);
    nested->add(new TestLeaf(20, 200));
    nested->add(shared);
    root->add(shared);
    root->add(nested);
    root->add(new TestLeaf(30, 300));
    return root;
}
