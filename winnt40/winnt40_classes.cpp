/*
 * Both functions work from a single type list, so a class added there is registered and
 * unregistered alike.
 */
#include "winnt40/winnt40_classes.h"

#include "framework/core/class_block.h"
#include "winnt40/pml_descriptor.h"
#include "winnt40/tlx_provider.h"

namespace {
using Classes = PersistentClassList<GTLXProvider, GPMLDescriptor>;
}  // namespace

void registerWinnt40Classes() {
    Classes::registerAll();
}

void unregisterWinnt40Classes() {
    Classes::unregisterAll();
}
