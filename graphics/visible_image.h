// What of an image shows on the page: the page's reach cut to the bounds of
// the drawing's clip, and the image's source and destination cut to that.
// A clip that keeps the outside of its region leaves the page whole: its
// bounds are those of what it leaves out.
#pragma once

#include "graphics/clip.h"
#include "graphics/geometry.h"
#include "graphics/raster_graphic.h"

class GVisibleImage {
public:
    /// `page` is how far the page reaches in device pixels; `clip` the
    /// drawing's clip (null: none).
    GVisibleImage(const GRasterGraphic& graphic, const GClip* clip, const GRect& page)
        : fCut(clippedPage(clip, page), 0, 1, setting::clip) {
        // A page of no area shows nothing of any image.
        if (!fCut.rectangle().hasNoArea())
            graphic.clipRectangles(&fCut, fSource, fDestination);
    }

    /// Whether any of the image shows: a cut source or destination that is
    /// turned over shows nothing either.
    bool shows() const { return !fSource.hasNoArea() && !fDestination.hasNoArea(); }
    /// The one rectangle the image shows in, as the image writers take it.
    GClipToSingleRectangle* cut() { return &fCut; }
    const GRect& source() const { return fSource; }
    const GRect& destination() const { return fDestination; }

private:
    static GRect clippedPage(const GClip* clip, const GRect& page) {
        GRect bounds;
        if (clip && clip->keptBounds(bounds))
            return page.intersection(bounds);
        return page;
    }

    GClipToSingleRectangle fCut;
    GRect fSource;
    GRect fDestination;
};
