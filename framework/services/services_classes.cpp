#include "framework/services/services_classes.h"

#include "framework/core/class_block.h"
#include "framework/services/composite_on_disk.h"
#include "framework/services/dynamic_library.h"
#include "framework/services/record.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using ServicesClasses = PersistentClassList<
    GDynamicLibrary,
    MPersistentCompositeOnDisk,
    MPersistentCompositeOnDiskImp,
    GRecord,
    GRecordProxy,
    GRecordComposite>;

}  // namespace

void registerServicesClasses() {
    ServicesClasses::registerAll();
}

void unregisterServicesClasses() {
    ServicesClasses::unregisterAll();
}
