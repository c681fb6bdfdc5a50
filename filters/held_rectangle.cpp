#include "filters/held_rectangle.h"

#include "graphics/brush.h"
#include "graphics/color_paint.h"
#include "graphics/rgb_color.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr BYTE kPatternCopy = 0xF0;

// A ternary operation ignores its source when each result bit equals the one
// two places up (the same pattern and destination bits, the source bit
// flipped). Only such operations have a binary mix; the others may take the
// mix of one by accident.
bool ignoresSource(WORD rop) {
    const auto code = static_cast<BYTE>(rop);
    return ((code ^ (code >> 2)) & 0x33) == 0;
}

std::optional<GRGBColor> colourOf(const HeldRectangle& r) {
    const auto* brush = static_cast<const GBrush*>(r.brush.get());
    const GPaint* paint = brush ? brush->paint() : nullptr;
    if (!paint || !paint->isKindOf(GColorPaint::kClassNumber))
        return std::nullopt;
    const GColor* colour = static_cast<const GColorPaint*>(paint)->color();
    if (!colour)
        return std::nullopt;
    return colour->toRGBColor();
}

bool sameColour(const GRGBColor& a, const GRGBColor& b) {
    return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}

}  // namespace

void HeldArea::normalize() {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

HeldArea HeldArea::intersection(const HeldArea& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
}

WORD mixOf(WORD rop) {
    return static_cast<WORD>((((rop & 0x30) >> 2) | (rop & 0x03)) + 1);
}

// Any shared pixel counts, a band one unit wide included: the held list
// stays free of overlaps, so the order in which held pieces go out never
// decides a pixel.
bool rectanglesOverlap(const HeldArea& a, const HeldArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

HeldAreaPieces subtractRectangle(const HeldArea& outer, const HeldArea& inner) {
    HeldAreaPieces pieces;
    auto add = [&pieces](const HeldArea& area) { pieces.area[static_cast<size_t>(pieces.count++)] = area; };
    if (inner.left > outer.left)
        add({outer.left, inner.top, inner.left, outer.bottom});
    if (outer.right > inner.right)
        add({inner.right, inner.top, outer.right, outer.bottom});
    if (inner.top > outer.top)
        add({outer.left, outer.top, outer.right, inner.top});
    if (outer.bottom > inner.bottom)
        add({inner.left, inner.bottom, inner.right, outer.bottom});
    return pieces;
}

int combineRule(const HeldRectangle& x, const HeldRectangle& h) {
    const std::optional<GRGBColor> newColour = colourOf(x);
    const std::optional<GRGBColor> heldColour = colourOf(h);
    if (!newColour || !heldColour || !ignoresSource(x.rop) || !ignoresSource(h.rop))
        return 0;
    if (x.mix == HeldRectangle::kCopyMix)
        return kCombines | kStaysWhole;
    if (x.mix != HeldRectangle::kXorMix)
        return 0;
    if (h.mix == HeldRectangle::kXorMix && sameColour(*newColour, *heldColour))
        return kCombines | kDropsCommonArea;
    if (h.mix == HeldRectangle::kCopyMix && sameColour(*heldColour, GRGBColor(0, 0, 0, 255)))
        return kCombines | kCommonAreaOpaque;
    return 0;
}

void makeOpaque(HeldRectangle& r, int rule) {
    if (!(rule & kCommonAreaOpaque))
        return;
    r.mix = HeldRectangle::kCopyMix;
    r.rop = static_cast<WORD>((r.rop & 0xFF00) | kPatternCopy);
}
