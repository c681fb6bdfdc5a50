#include "graphics/visible_image.h"

#include "graphics/raster_graphic.h"

namespace {

constexpr LONG kExteriorRegion = 1;

GRect clippedPage(const GClip* clip, const GRect& page) {
    GRect bounds;
    if (clip && clip->region() != kExteriorRegion && clip->bounds(bounds))
        return page.intersection(bounds);
    return page;
}

}  // namespace

GVisibleImage::GVisibleImage(const GRasterGraphic& graphic, const GClip* clip, const GRect& page)
    : fCut(clippedPage(clip, page), 0, 1, setting::clip) {
    // A page of no area shows nothing of any image.
    if (!fCut.rectangle().hasNoArea())
        graphic.clipRectangles(&fCut, fSource, fDestination);
}
