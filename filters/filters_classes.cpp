#include "filters/filters_classes.h"

#include "filters/emulate_margins_filter.h"
#include "filters/fit_to_size_filter.h"
#include "filters/nup_filter.h"
#include "filters/scale_page_filter.h"
#include "filters/symetrical_duplex_filter.h"
#include "framework/core/class_block.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
// One list per family of filters.

// Filters that place, scale or impose whole pages.
using LayoutFilterClasses = PersistentClassList<
    GNupFilter,
    GFitToSizeFilter,
    GScalePageFilter,
    GEmulateMarginsFilter,
    GSymetricalDuplexFilter>;

}  // namespace

void registerFiltersClasses() {
    LayoutFilterClasses::registerAll();
}

void unregisterFiltersClasses() {
    LayoutFilterClasses::unregisterAll();
}
