// What the printer holds of the drawing state on the page: each part the
// writer last sent, so that a part that comes again unchanged is not sent
// again. The chain's modified flags only say that a part may have changed;
// this is the writer's own record of what went out.
//
// What resets what, in one place:
// - the whole record goes, through the writer base's `forgetHeldState`
//   (which also has the chain hand every part on again), at a page start,
//   a form's capture start and end, application PostScript of any kind,
//   and the grestore after a band (which takes back the clip and the line
//   parts);
// - a new space (a placement, the way into or out of the driver's space)
//   takes the clip alone: a clip is known only under the space it was
//   sent in;
// - an image's colour space replaces the held one.
// The procedures' own variables (paints, colour space, fill and clip
// rules, raster operation) would outlive a grestore, but nothing keeps
// them apart: a reset forgets all.
#pragma once

#include "graphics/geometry.h"
#include "platform/win32/windows_types.h"

#include <array>
#include <optional>
#include <vector>

class GPSPrinterState {
public:
    /// A pen or brush paint: none, a grey or a colour. Patterns are never
    /// known: each names the cell sent just before it.
    struct Paint {
        enum class Kind { kNone, kGrey, kColour } kind = Kind::kNone;
        std::array<BYTE, 3> colour{};
        bool operator==(const Paint&) const = default;
    };
    /// The page's clip, or one rectangle; other clips are never known.
    struct Clip {
        bool page = true;
        GRect rectangle{};
        LONG region = 0;
        bool operator==(const Clip&) const = default;
    };

    /// Whether `value` is news to the printer; it is held from now on.
    template <class T>
    static bool changes(std::optional<T>& held, const T& value) {
        if (held == value)
            return false;
        held = value;
        return true;
    }

    /// Nothing is known.
    void forget() { *this = GPSPrinterState(); }
    /// The space changed under the clip.
    void forgetClip() { clip.reset(); }

    // The graphics state's parts.
    std::optional<LONG> lineWidth;
    std::optional<std::vector<SHORT>> dash;  // empty: solid
    std::optional<LONG> lineCap;
    std::optional<LONG> lineJoin;
    std::optional<LONG> miterLimit;
    std::optional<Clip> clip;
    // The procedures' variables.
    std::optional<Paint> pen;
    std::optional<Paint> brush;
    std::optional<LONG> colorSpace;
    std::optional<LONG> fillRule;
    std::optional<LONG> clipRule;
    std::optional<LONG> rop;
    std::optional<LONG> transparency;
};
