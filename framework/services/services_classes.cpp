#include "framework/services/services_classes.h"

#include "framework/core/class_block.h"
#include "framework/services/dynamic_library.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using ServicesClasses = PersistentClassList<
    GDynamicLibrary>;

}  // namespace

void registerServicesClasses() {
    ServicesClasses::registerAll();
}

void unregisterServicesClasses() {
    ServicesClasses::unregisterAll();
}
