// The bundles of the last paths drawn, kept with the parts they were made of.
// A page draws long runs of figures with the same clip, brush, pen and line
// ends, or comes back to a few of them (lines of a few widths, fills of a few
// colours): the part cache answers the very same parts for them, and then a
// kept bundle itself goes with the next figure instead of a new one. The
// stages know a bundle they have taken already and skip merging it again,
// and a stage that completes a shared bundle remembers what it made of it.
//
// The parts asked for are compared by address only; those of a list with no
// bundle kept may have gone since, so a match there only decides whether a
// bundle is kept. A kept bundle holds its parts, so a match with its list
// is a match with the very parts.
//
// A bundle once handed out is never changed: a new set of parts makes a new
// bundle, so a graphic that keeps the old one (a spooled page, a stage's
// state) keeps what it was drawn with.
#pragma once

#include "framework/core/counted_ptr.h"
#include "winnt/device/drawing_part_cache.h"

#include <array>
#include <cstdint>

class GAttribute;
class GGraphicBundle;

/// A bundle's parts in the bundle's order, null where the call has none.
using GDrawingPartList = std::array<GAttribute*, static_cast<size_t>(GDrawingPartCache::Part::kCount)>;

/// A new bundle (the caller owns it) holding the non-null parts in order;
/// it takes the claim on each part that nobody holds yet.
GGraphicBundle* bundleOfParts(const GDrawingPartList& parts);

class GLastDrawingBundle {
public:
    /// Lists of parts remembered; the one remembered longest goes first.
    static constexpr size_t kKept = 16;

    /// The bundle kept for exactly `parts`; else a new one of them, which
    /// is kept only when one of the last calls asked for the same parts
    /// already: a bundle held here is shared, and a stage that adds to a
    /// shared bundle has to copy it, which a figure drawn once would pay
    /// for nothing. A bundle kept is made on the heap: kept for many pages,
    /// it would hold its chunk of the page arena with it.
    GCountedRef bundleFor(const GDrawingPartList& parts);

private:
    struct Kept {
        GDrawingPartList parts{};
        std::uintptr_t fingerprint = 0;  // of `parts`
        GCountedRef bundle;              // null until the parts are asked for again
    };
    /// The entry remembering `parts` (whose fingerprint is `fingerprint`),
    /// or null.
    Kept* find(const GDrawingPartList& parts, std::uintptr_t fingerprint);

    std::array<Kept, kKept> fKept;
    size_t fLast = 0;  // the entry the last call found or filled
    size_t fNext = 0;  // the entry the next new list takes
};
