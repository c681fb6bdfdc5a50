// What the printer holds of the drawing state on the open page, as far as
// the PCL XL writer knows: each value as the writer sent it last, nothing
// before it sent one on the page. The writer sends a value only when it
// differs from the one held, so a page of many drawings in one grey names
// the grey once.
//
// Whatever may leave the printer holding something else makes the writer
// forget it all, through the writer base's `forgetHeldState`, which also
// has the chain hand every part on again: a document or page start (the
// printer starts the page from its defaults), a new page transform (clips,
// widths and dashes are fixed in the space in force when they are set),
// pass-through bytes, an image (which sets a colour space of its own), the
// change of scale around a band. A raster pattern forgets the colour space
// and the source it sets; a pattern source is never held: each use defines
// its pattern again, and the drawing after one whose pen or brush was a
// pattern sends its colour space, brush and pen again
// (`forgetPatternSources`), as the chain hands them on again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

/// One value of the state: the one sent last, or none.
template <class T>
class GXLHeld {
public:
    /// True when `value` is not the one held, which it then is: the caller
    /// sends it.
    bool takes(const T& value) {
        if (fValue && *fValue == value)
            return false;
        fValue = value;
        return true;
    }
    void forget() { fValue.reset(); }
    /// The value held, or null.
    const T* held() const { return fValue ? &*fValue : nullptr; }

private:
    std::optional<T> fValue;
};

struct GLynxelHeldState {
    /// A brush or pen source: no paint, or a grey level or RGB colour (the
    /// kind is the colour space the value was given in).
    struct Source {
        enum Kind : uint8_t { kNone = 0, kGrey = 1, kRGB = 2 };
        uint8_t kind = kNone;
        std::array<uint8_t, 3> value{};
        bool operator==(const Source&) const = default;
    };
    /// SetLineDash: solid, or dashes from an offset.
    struct LineDash {
        bool solid = true;
        std::vector<uint16_t> dashes;
        uint16_t offset = 0;
        bool operator==(const LineDash&) const = default;
        /// Whether this is the solid line, the pen of most drawings.
        bool isSolid() const { return solid && dashes.empty() && offset == 0; }
    };
    /// The page clip, or one rectangle (left, top, right, bottom) of a
    /// region; a clip of a path or of several rectangles is never held.
    struct Clip {
        bool page = true;
        std::array<int16_t, 4> box{};
        uint8_t region = 0;
        bool operator==(const Clip&) const = default;
    };

    GXLHeld<uint8_t> colorSpace;
    GXLHeld<Source> brush;
    GXLHeld<Source> pen;
    GXLHeld<uint16_t> penWidth;
    GXLHeld<LineDash> lineDash;
    GXLHeld<uint8_t> lineCap;
    GXLHeld<uint8_t> lineJoin;
    GXLHeld<uint16_t> miterLimit;
    GXLHeld<uint8_t> fillMode;
    GXLHeld<uint8_t> clipMode;
    GXLHeld<Clip> clip;
    GXLHeld<uint8_t> rop;
    GXLHeld<uint8_t> paintTxMode;
    GXLHeld<uint8_t> sourceTxMode;
    /// The device values of the two vendor colour controls.
    GXLHeld<uint8_t> colorMap;
    GXLHeld<uint8_t> halftone;

    void forget() { *this = GLynxelHeldState{}; }
    void forgetPatternSources() {
        colorSpace.forget();
        brush.forget();
        pen.forget();
    }
};
