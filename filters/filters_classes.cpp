#include "filters/filters_classes.h"

#include "filters/back_cover_filter.h"
#include "filters/booklet_filter.h"
#include "filters/copy_page_filter.h"
#include "filters/emulate_margins_filter.h"
#include "filters/extension_data_filters.h"
#include "filters/fit_to_size_filter.h"
#include "filters/huewise_filter.h"
#include "filters/letterhead_filter.h"
#include "filters/manual_duplex_filter.h"
#include "filters/nup_filter.h"
#include "filters/reducing_filter.h"
#include "filters/reverse_filter.h"
#include "filters/scale_page_filter.h"
#include "filters/symetrical_duplex_filter.h"
#include "filters/watermark_filter.h"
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

// Filters that hold every page of a document and reorder or repeat them.
using SpoolingFilterClasses = PersistentClassList<GBookletFilter, GReverseFilter, GCopyPageFilter, GManualDuplexFilter>;

// Filters that add to, recolour or merge what the pages draw.
using ContentFilterClasses = PersistentClassList<GWatermarkFilter, GHuewiseFilter, GBackCoverFilter,
                                                 GLetterheadFilter, GReducingFilter, GAAFilter1, GAAFilter2>;

}  // namespace

void registerFiltersClasses() {
    LayoutFilterClasses::registerAll();
    ContentFilterClasses::registerAll();
    SpoolingFilterClasses::registerAll();
}

void unregisterFiltersClasses() {
    SpoolingFilterClasses::unregisterAll();
    ContentFilterClasses::unregisterAll();
    LayoutFilterClasses::unregisterAll();
}
