#include "framework/core/core_classes.h"

#include "framework/core/class_block.h"
#include "framework/core/composite.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using CoreClasses = PersistentClassList<
    MPersistentComposite>;

}  // namespace

void registerCoreClasses() {
    CoreClasses::registerAll();
}

void unregisterCoreClasses() {
    CoreClasses::unregisterAll();
}
