// What of an image shows on the page: the page's reach cut to the bounds of
// the drawing's clip, and the image's source and destination cut to that.
// A clip that keeps the outside of its region leaves the page whole: its
// bounds are those of what it leaves out.
#pragma once

#include "graphics/clip.h"
#include "graphics/geometry.h"

class GRasterGraphic;

class GVisibleImage {
public:
    /// `page` is how far the page reaches in device pixels; `clip` the
    /// drawing's clip (null: none).
    GVisibleImage(const GRasterGraphic& graphic, const GClip* clip, const GRect& page);

    /// Whether any of the image shows: a cut source or destination that is
    /// turned over shows nothing either.
    bool shows() const { return !fSource.hasNoArea() && !fDestination.hasNoArea(); }
    /// The one rectangle the image shows in, as the image writers take it.
    GClipToSingleRectangle* cut() { return &fCut; }
    const GRect& source() const { return fSource; }
    const GRect& destination() const { return fDestination; }

private:
    GClipToSingleRectangle fCut;
    GRect fSource;
    GRect fDestination;
};
