// Stored images of the filters that add to, recolour or merge what pages
// draw. Each stores the stage part and its class version; the colour
// control adds its mode, and the two extension-data filters store nothing
// at all.
#include "filters/back_cover_filter.h"
#include "filters/booklet_filter.h"
#include "filters/copy_page_filter.h"
#include "filters/extension_data_filters.h"
#include "filters/huewise_filter.h"
#include "filters/letterhead_filter.h"
#include "filters/manual_duplex_filter.h"
#include "filters/reducing_filter.h"
#include "filters/reverse_filter.h"
#include "filters/watermark_filter.h"
#include "framework/settings/configuration.h"
#include "graphics/state.h"
#include "tests/winnt/stored_images.h"

namespace {

template <class Stage>
Stage* pinnedFilter(Stage* stage) {
    pinned(stage->initialAttributes());
    pinned(stage->workingAttributes());
    pinned(stage->configuration());
    return pinned(stage);
}

/// The stage part of a filter of object id `id`: root and attribute part,
/// the stage version, empty initial and working attributes (243) and an
/// empty configuration (198), no parents, the name, and the add-on list id
/// `list`, kind 6 and load mode 2.
std::string filterStagePart(const char* id, const char* name, const char* list) {
    const std::string emptyState = "01 F602 01000000 F3000000 4D000000 01000000 01000000 01000000 00000000 01000000 ";
    return std::string("01000000 ") + id + " 4D000000 01000000 01000000 01000000 " + emptyState + emptyState +
           "01 F702 01000000 C6000000 4D000000 01000000 00000000 01000000 " + "3A 00000000 " + name + " " + list +
           " 06000000 02000000 ";
}

}  // namespace

std::vector<StoredImage> contentFilterImages() {
    return {
        {"watermark filter", [] { return pinnedFilter(new GWatermarkFilter()); },
         "01 4E04"  // class 1102
         + filterStagePart("00000000", "00000000", "40000000") +
             "01000000"},  // version 1
        {"colour control filter", [] { return pinnedFilter(new GHuewiseFilter("", nullptr, nullptr, 1107, 3)); },
         "01 5304"  // class 1107
         + filterStagePart("53040000", "00000000", "00000000") +
             "03000000"  // version 3
             "0300"},    // mode 3
        {"back cover filter", [] { return pinnedFilter(new GBackCoverFilter(1111)); },
         "01 5704"  // class 1111
         + filterStagePart("57040000", "00000000", "40000000") +
             "01000000"},  // version 1
        {"reverse filter", [] { return pinnedFilter(new GReverseFilter(1109)); },
         "01 5504"  // class 1109
         + filterStagePart("55040000", "00000000", "40000000") +
             "01000000"},  // version 1
        {"copy filter", [] { return pinnedFilter(new GCopyPageFilter(1113)); },
         "01 5904"  // class 1113
         + filterStagePart("59040000", "00000000", "40000000") +
             "01000000"},  // version 1
        {"booklet filter", [] { return pinnedFilter(new GBookletFilter(1105)); },
         "01 5104"  // class 1105
         + filterStagePart("51040000", "00000000", "40000000") +
             "01000000"},  // version 1
        {"manual duplex filter", [] { return pinnedFilter(new GManualDuplexFilter(6, 1110)); },
         "01 5604"  // class 1110
         + filterStagePart("56040000", "00000000", "40000000") +
             "01000000"  // version 1
             "0600"},    // second-pass tray 6
        {"letterhead filter", [] { return pinnedFilter(new GLetterheadFilter()); },
         "01 5A04"  // class 1114
         + filterStagePart("00000000", "00000000", "40000000") +
             "01000000"},  // version 1
        {"reducing filter", [] { return pinnedFilter(new GReducingFilter(1112)); },
         "01 5804"  // class 1112
         + filterStagePart("58040000", "00000000", "40000000") +
             "01000000"},  // version 1
        {"extension data filter, first position", [] { return pinnedFilter(new GAAFilter1()); },
         "01 5B04"},  // class 1115, nothing stored
        {"extension data filter, second position", [] { return pinnedFilter(new GAAFilter2()); },
         "01 5C04"},  // class 1116, nothing stored
    };
}
