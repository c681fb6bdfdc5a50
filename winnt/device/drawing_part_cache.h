// The parts of the last drawing bundles, the last few of each kind, kept
// with the inputs they were made from, so that a drawing call whose clip,
// brush, pen, line joint or cap, raster operation or fill mode comes from
// the same inputs as one of them shares that part instead of building it
// again: a page of many figures mostly repeats them, and strokes between
// fills, or lines of a few widths, come back to a part made a few calls
// before. Fills of many colours come back to theirs too, so a kind keeps
// many parts, each found through its key's place in an index: a key whose
// place a later key has taken is made again.
//
// A shared part keeps its modified flag: the stage that takes the bundle
// flags the parts that differ from the ones it holds (graphics/state.h), so
// a part the same as the one handed on before is not sent again. Parts are
// never changed in place once made (a bundle's setters replace them), which
// is what makes sharing them safe.
//
// Ownership: the cache holds one counted reference to each kept part;
// `reuse` lends the part, which the bundle then takes its own claim on.
#pragma once

#include "framework/core/counted_ptr.h"
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/clip_objects.h"
#include "platform/gdi/drawing_objects.h"
#include "winnt/device/ring_index.h"

#include <array>
#include <optional>

class GAttribute;
struct GDrawingContext;

/// The inputs a part is made from, in a fixed number of words.
using GPartKey = std::array<LONG, 6>;

class GDrawingPartCache {
public:
    enum class Part { kClip, kBrush, kPen, kJoint, kCap, kRasterOperation, kFillMode, kCount };

    /// Parts kept of each kind; the one kept longest goes first.
    static constexpr size_t kKeptPerKind = 128;
    /// Places in each kind's index of its keys.
    static constexpr size_t kIndexPlaces = 1024;

    /// The part kept for `key`, or null when none of the parts kept of that
    /// kind came from those inputs (or its key's place in the index went to
    /// another). The part the last call of the kind took is looked at first.
    GAttribute* reuse(Part part, const GPartKey& key);
    /// Keeps `made` (not null) as the part of its kind for `key`, in place
    /// of the one of that kind kept longest.
    void keep(Part part, const GPartKey& key, GAttribute* made);
    /// Lets go of every kept part.
    void clear();

private:
    /// One kind's parts with their keys, replaced in turn.
    struct Kept {
        std::array<GPartKey, kKeptPerKind> keys{};
        std::array<GCountedRef, kKeptPerKind> parts;
        // Indexed rather than scanned: 0.3 M (1.3 %) of the PCL XL vectors page.
        GRingIndex<kKeptPerKind, kIndexPlaces> index;
        size_t filled = 0;  // slots from the first that hold a part
        size_t last = 0;    // the slot the last call of the kind took
        size_t next = 0;    // the slot the next part made takes
    };
    std::array<Kept, static_cast<size_t>(Part::kCount)> fKinds;
};

// The keys of the parts whose inputs are plain values; nothing where the
// part depends on more (a realised brush, a styled line, a complex clip, the
// application's clip path, a forced colour), which is then always made anew.
std::optional<GPartKey> clipKey(const GDrawingContext& context, const CLIPOBJ* clip);
std::optional<GPartKey> fillBrushKey(const GDrawingContext& context, const BRUSHOBJ* brush);
std::optional<GPartKey> penKey(const BRUSHOBJ* brush, const LINEATTRS* lineAttrs);
std::optional<GPartKey> jointKey(const LINEATTRS* lineAttrs);
std::optional<GPartKey> capKey(const LINEATTRS* lineAttrs);

/// The inputs of a drawing call's whole bundle, from the keys of its parts:
/// its clip, fill brush and pen, its line's joint and cap, its mix and its
/// fill rule.
using GDrawingKey = std::array<LONG, 16>;

/// The key of a call whose parts all have keys; nothing otherwise.
std::optional<GDrawingKey> drawingKey(const GDrawingContext& context, const CLIPOBJ* clip, const BRUSHOBJ* fillBrush,
                                      const BRUSHOBJ* strokeBrush, const LINEATTRS* lineAttrs, MIX mix,
                                      FLONG fillRule);
