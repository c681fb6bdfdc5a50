// The bundle of the last path drawn, kept with the parts it was made of.
// A page draws long runs of figures with the same clip, brush, pen and line
// ends: the part cache answers the very same parts for them, and then the
// kept bundle itself goes with the next figure instead of a new one. The
// stages know a bundle they have taken already and skip merging it again.
//
// The parts of the last call are compared by address only; they may have
// gone since, so a match there only decides whether a bundle is kept.
//
// A bundle once handed out is never changed: a new set of parts makes a new
// bundle, so a graphic that keeps the old one (a spooled page, a stage's
// state) keeps what it was drawn with.
#pragma once

#include "framework/core/counted_ptr.h"
#include "winnt/device/drawing_part_cache.h"

#include <array>

class GAttribute;
class GGraphicBundle;

/// A bundle's parts in the bundle's order, null where the call has none.
using GDrawingPartList = std::array<GAttribute*, static_cast<size_t>(GDrawingPartCache::Part::kCount)>;

/// A new bundle (the caller owns it) holding the non-null parts in order;
/// it takes the claim on each part that nobody holds yet.
GGraphicBundle* bundleOfParts(const GDrawingPartList& parts);

class GLastDrawingBundle {
public:
    /// The kept bundle when it was made of exactly `parts`; else a new one
    /// of them, which is kept only when the last call asked for the same
    /// parts already: a bundle held here is shared, and a stage that adds
    /// to a shared bundle has to copy it, which a run of one call would pay
    /// for nothing.
    GCountedRef bundleFor(const GDrawingPartList& parts);

private:
    GCountedRef fBundle;
    GDrawingPartList fParts{};      // what the kept bundle is made of
    GDrawingPartList fLastParts{};  // what the last call asked for
};
