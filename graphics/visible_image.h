// What of an image shows on the page: the page's reach cut to the bounds of
// the drawing's clip, and the image's source and destination cut to that.
// A clip that keeps the outside of its region leaves the page whole: its
// bounds are those of what it leaves out.
//
// Where the page's placement makes the image smaller on the paper than in
// the page's own coordinates (an n-up sheet, a scaled page), the printer
// drops all but one source pixel of each of its dots; the image can then
// be shrunk to the printer's dots before it is sent (`shrinkToDots`).
#pragma once

#include "graphics/clip.h"
#include "graphics/geometry.h"
#include "graphics/raster_graphic.h"

#include <optional>

class GTransformAttribute;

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

    /// Whether the page's `placement` (null: none) makes the destination
    /// smaller on the paper along either axis; if so, the image's rows are
    /// to be made for `dotsDestination` and cut to `dotsCut`, and go to
    /// `placed` in the page's coordinates.
    bool shrinkToDots(const GTransformAttribute* placement);
    /// The destination's extent in the printer's dots (at least one each
    /// way, and never more than the destination's own), at the
    /// destination's place on the paper, so that a halftone keeps the
    /// paper's phase.
    const GRect& dotsDestination() const { return fDotsDestination; }
    /// The cut, carried to the dots as the destination is.
    GClipToSingleRectangle* dotsCut() { return fDotsCut ? &*fDotsCut : nullptr; }
    /// The destination as the cut leaves it, where the rows made at the
    /// dots go on the page.
    const GRect& placed() const { return fPlaced; }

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
    std::optional<GClipToSingleRectangle> fDotsCut;
    GRect fDotsDestination;
    GRect fPlaced;
};
