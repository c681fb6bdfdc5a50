// The bundles of the last paths drawn, kept with the inputs they were made
// from. A page draws long runs of figures with the same clip, brush, pen and
// line ends, or comes back to a few of them (lines of a few widths, fills of
// a few colours): a call whose inputs are those of one of the last calls
// takes the bundle kept for them as it is, without asking the part cache for
// each of its parts again. The stages know a bundle they have taken already
// and skip merging it again, and a stage that completes a shared bundle
// remembers what it made of it.
//
// The inputs are the keys of the parts (drawing_part_cache.h), so a call has
// a key only when every part of its bundle has one; a call without one gets
// a bundle of its own every time. A kept bundle holds its parts: it stays
// what its inputs ask for even after the part cache has let them go.
//
// A bundle once handed out is never changed: new inputs make a new bundle,
// so a graphic that keeps the old one (a spooled page, a stage's state)
// keeps what it was drawn with.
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
    /// Keys remembered; the one remembered longest goes first.
    static constexpr size_t kKept = 16;

    /// The bundle kept for `key`; else a new one of the parts that
    /// `makeParts` (given a flag, cleared when a part is not what its inputs
    /// ask: memory ran out) answers. The new bundle is kept only when one of
    /// the last calls had the same key already: a bundle held here is
    /// shared, and a stage that adds to a shared bundle has to copy it,
    /// which a figure drawn once would pay for nothing. A bundle kept is
    /// made on the heap: kept for many pages, it would hold its chunk of the
    /// page arena with it.
    template <class MakeParts>
    GCountedRef bundleFor(const GDrawingKey& key, MakeParts&& makeParts) {
        const std::uint64_t fingerprint = fingerprintOf(key);
        Kept* kept = find(key, fingerprint);
        if (kept && kept->bundle)
            return kept->bundle;
        bool lasting = true;
        const GDrawingPartList parts = makeParts(lasting);
        if (!lasting)
            return GCountedRef(bundleOfParts(parts));
        return kept ? keep(*kept, parts) : remember(key, fingerprint, parts);
    }

private:
    struct Kept {
        GDrawingKey key{};
        std::uint64_t fingerprint = 0;  // of `key`
        GCountedRef bundle;             // null until the key comes again
    };

    static std::uint64_t fingerprintOf(const GDrawingKey& key);
    /// The entry remembering `key` (whose fingerprint is `fingerprint`), or
    /// null.
    Kept* find(const GDrawingKey& key, std::uint64_t fingerprint);
    /// Makes the bundle of a key that came again and keeps it.
    static GCountedRef keep(Kept& kept, const GDrawingPartList& parts);
    /// Remembers a key seen for the first time, in place of the one
    /// remembered longest, and answers a bundle of its own.
    GCountedRef remember(const GDrawingKey& key, std::uint64_t fingerprint, const GDrawingPartList& parts);

    std::array<Kept, kKept> fKept;
    size_t fFilled = 0;  // entries from the first that remember a key
    size_t fNext = 0;    // the entry the next new key takes
};
