/*
 * Implements the test attributes' persistence, comparison and dispatch, and registers their
 * classes during static initialisation. A saved attribute is the base part, a version and the
 * value, read back in that order.
 */
#include "tests/graphics/test_attributes.h"

#include "framework/core/framework_classes.h"
#include "framework/core/iterator.h"
#include "graphics/graphics_classes.h"
#include "pipeline/pipeline_classes.h"
#include "platform/toolsh/vstream.h"
#include "raster/raster_classes.h"
#include "tests/support/class_registration.h"

namespace {

const auto* const gRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerRasterClasses, unregisterRasterClasses},
    {registerClasses<TestPen, TestDashedPen, TestBrush, TestClip>,
     unregisterClasses<TestPen, TestDashedPen, TestBrush, TestClip>},
});

}  // namespace

void TestRendering::saveGuts(RWvostream& out) const {
    GRenderingAttribute::saveGuts(out);
    // The version and the value are the 8 bytes that binaryStoreSize adds to the base size; change
    // them together.
    out << DWORD{1} << fValue;
}

void TestRendering::restoreGuts(RWvistream& in) {
    GRenderingAttribute::restoreGuts(in);
    // If the version is not accepted, fValue keeps its earlier value.
    if (restoreVersion(in, 1))
        in >> fValue;
}

bool TestRendering::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The class check must precede the cast below; it also makes a TestPen and a TestDashedPen
    // holding 5 unequal, though both are family 201.
    if (!other || other->isA() != isA() || !GRenderingAttribute::equalContents(other))
        return false;
    return fValue == static_cast<const TestRendering*>(other)->fValue;
}

WORD TestRendering::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleReserved1(this);
}

WORD ConsumingHandlers::handleReserved1(MPersistent* attribute) {
    // Keeps the bare pointer, so fConsumed is no owner.
    fConsumed.push_back(attribute);
    asAttribute(attribute)->setModified(0);
    return 0;
}

std::vector<MPersistent*> childrenOf(const MPersistent& composite) {
    std::vector<MPersistent*> children;
    auto iterator = composite.createIterator();
    while (iterator->advance())
        children.push_back(iterator->current());
    return children;
}
