#include "filters/filters_classes.h"

#include "filters/nup_filter.h"
#include "framework/core/class_block.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
// One list per family of filters.

// Filters that place, scale or impose whole pages.
using LayoutFilterClasses = PersistentClassList<
    GNupFilter>;

}  // namespace

void registerFiltersClasses() {
    LayoutFilterClasses::registerAll();
}

void unregisterFiltersClasses() {
    LayoutFilterClasses::unregisterAll();
}
