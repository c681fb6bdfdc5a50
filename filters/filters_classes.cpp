#include "filters/filters_classes.h"

#include "filters/back_cover_filter.h"
#include "filters/extension_data_filters.h"
#include "filters/huewise_filter.h"
#include "filters/letterhead_filter.h"
#include "filters/reducing_filter.h"
#include "filters/watermark_filter.h"
#include "framework/core/class_block.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
// One list per family of filters.

// Filters that place, scale or impose whole pages.
using LayoutFilterClasses = PersistentClassList<>;

// Filters that add to, recolour or merge what the pages draw.
using ContentFilterClasses = PersistentClassList<GWatermarkFilter, GHuewiseFilter, GBackCoverFilter,
                                                 GLetterheadFilter, GReducingFilter, GAAFilter1, GAAFilter2>;

}  // namespace

void registerFiltersClasses() {
    LayoutFilterClasses::registerAll();
    ContentFilterClasses::registerAll();
}

void unregisterFiltersClasses() {
    ContentFilterClasses::unregisterAll();
    LayoutFilterClasses::unregisterAll();
}
