#include "pcl5e/pcl5e_classes.h"

#include "framework/core/class_block.h"
#include "pcl5e/pcl5e.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using Pcl5eClasses = PersistentClassList<GPcl5e>;

}  // namespace

void registerPcl5eClasses() {
    Pcl5eClasses::registerAll();
}

void unregisterPcl5eClasses() {
    Pcl5eClasses::unregisterAll();
}
