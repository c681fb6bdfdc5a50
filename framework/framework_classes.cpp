#include "framework/framework_classes.h"

#include "framework/attribute_composite.h"
#include "framework/class_block.h"
#include "framework/composite.h"
#include "framework/configuration.h"
#include "framework/enum_attribute.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using FrameworkClasses = PersistentClassList<
    MPersistentComposite,
    GAttributeComposite,
    GConfiguration,
    GEnumAttribute>;

}  // namespace

void registerFrameworkClasses() {
    FrameworkClasses::registerAll();
}

void unregisterFrameworkClasses() {
    FrameworkClasses::unregisterAll();
}
