// The start-up of the kernel-mode graphics module. Nothing of the module may
// allocate before the kernel runtime starts, so the persistable classes are
// registered by an initialiser of the runtime rather than by a static
// object, and removed again from its exit list.

#include "kernel/exit_list.h"
#include "winnt/ddi/graphics_driver_classes.h"
#include "winnt/ddi/module_initialisers.h"

#include <array>

namespace {

void registerModuleClasses() {
    registerGraphicsDriverClasses();
    KMAtExit(&unregisterGraphicsDriverClasses);
}

constexpr std::array<KMInitialiser, 1> kInitialisers{&registerModuleClasses};

}  // namespace

const KMInitialiser* moduleInitialisers(std::size_t& count) {
    count = kInitialisers.size();
    return kInitialisers.data();
}
