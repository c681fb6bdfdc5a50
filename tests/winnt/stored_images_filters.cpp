// Stored images of the page filters.
#include "filters/emulate_margins_filter.h"
#include "filters/fit_to_size_filter.h"
#include "filters/nup_filter.h"
#include "filters/scale_page_filter.h"
#include "filters/symetrical_duplex_filter.h"
#include "framework/settings/configuration.h"
#include "graphics/state.h"
#include "tests/winnt/stored_images.h"

namespace {

/// Pins a filter built without arguments, numbered `id`, and its sets.
template <class Filter>
Filter* pinnedFilterOf(DWORD id) {
    auto* filter = new Filter;
    filter->setObjectId(id);
    pinned(filter->initialAttributes());
    pinned(filter->workingAttributes());
    pinned(filter->configuration());
    return pinned(filter);
}

/// An empty state of id 243, stored as a whole object.
const std::string kEmptySet = "01 F602 01000000 F3000000 4D000000 01000000 01000000 01000000 00000000 01000000 ";

/// What every filter writes first: the attribute part, the version, empty
/// initial and working attributes, an empty configuration (198), no
/// parents, no name, and the add-on settings 64, 6, 2.
std::string filterPart(const char* id) {
    return std::string("01000000 ") + id + " 4D000000 01000000 01000000 01000000 " + kEmptySet + kEmptySet +
           "01 F702 01000000 C6000000 4D000000 01000000 00000000 01000000 "
           "3A 00000000 00000000 40000000 06000000 02000000 ";
}

/// A medium built without arguments, embedded: its stamp is its own.
const std::string kDefaultMedia =
    "01000000 BE000000 ........ 01000000 01000000"  // root: id 190; attribute
    " 01000000"                                    // version 1
    " 00000000"                                    // name ""
    " 0000 0000 0000 0000 0000 0000"               // size, printable size, origin
    " 00000000"                                    // orientation 0
    " 5802 5802"                                   // resolution 600 x 600
    " 0000 00000000 00000000"                      // aux value, aux name, media type
    " 0000 ";                                      // media id 0

}  // namespace

std::vector<StoredImage> filtersImages() {
    return {
        {"n-up filter", [] { return pinnedFilterOf<GNupFilter>(1101); },
         "01 4D04"                      // class 1101
         + filterPart("4D040000") +     // root: id 1101
         "03000000"                     // version 3
         "7800 7800 7800 7800"          // margins 120 each
         "1E000000 1E000000"            // row and column gap 30
         "0200 0000"                    // two pages per sheet, order 0
         "0000 0000"                    // document and page orientation
         "00000000 "                    // no borders
         + kDefaultMedia +              // page media
         kDefaultMedia},                // sheet media
        {"fit-to-size filter", [] { return pinnedFilterOf<GFitToSizeFilter>(1103); },
         "01 4F04"                      // class 1103
         + filterPart("4F040000") +     // root: id 1103
         "01000000 "                    // version 1
         + kDefaultMedia},              // target media
        {"page-scaling filter", [] { return pinnedFilterOf<GScalePageFilter>(1104); },
         "01 5004" + filterPart("50040000") + "01000000"},
        {"margin-emulating filter", [] { return pinnedFilterOf<GEmulateMarginsFilter>(1108); },
         "01 5404" + filterPart("54040000") + "01000000"},
        {"duplex-centring filter", [] { return pinnedFilterOf<GSymetricalDuplexFilter>(1117); },
         "01 5D04" + filterPart("5D040000") + "01000000"},
    };
}
