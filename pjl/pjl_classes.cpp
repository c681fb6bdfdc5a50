#include "pjl/pjl_classes.h"

#include "framework/core/class_block.h"
#include "pjl/pjl.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using PjlClasses = PersistentClassList<GPJL>;

}  // namespace

void registerPjlClasses() {
    PjlClasses::registerAll();
}

void unregisterPjlClasses() {
    PjlClasses::unregisterAll();
}
