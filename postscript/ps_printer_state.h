// What the printer holds of the drawing state on the page: each part the
// writer last sent, so that a part that comes again unchanged is not sent
// again. The chain's modified flags only say that a part may have changed;
// this is the writer's own record of what went out.
//
// A part is known only from its sending until something takes it from the
// printer: a page start, a form's capture, application PostScript, a
// grestore (the graphics-state parts: line width, dash, cap, join, miter
// limit and clip). The procedures' own variables (paints, colour space,
// fill and clip rules, raster operation) outlive a grestore. A clip is
// known only under the transform it was sent under.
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
        // Byte by byte: the array's own comparison calls the library for
        // three bytes, and every pen and brush of a page is compared.
        bool operator==(const Paint& other) const {
            return kind == other.kind && colour[0] == other.colour[0] && colour[1] == other.colour[1] &&
                   colour[2] == other.colour[2];
        }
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

    /// Nothing is known: a page start, a form, application PostScript.
    void forgetAll() { *this = GPSPrinterState(); }
    /// What a grestore takes back.
    void forgetGraphicsState() {
        lineWidth.reset();
        dash.reset();
        lineCap.reset();
        lineJoin.reset();
        miterLimit.reset();
        clip.reset();
    }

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
