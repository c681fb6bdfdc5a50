#include "pclxl/pclxl_classes.h"

#include "framework/core/class_block.h"
#include "pclxl/lynxel.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using PclxlClasses = PersistentClassList<GLynxel>;

}  // namespace

void registerPclxlClasses() {
    PclxlClasses::registerAll();
}

void unregisterPclxlClasses() {
    PclxlClasses::unregisterAll();
}
