#include "winnt/device/drawing_part_cache.h"

#include "framework/settings/attribute.h"
#include "winnt/device/drawing_attributes_nt.h"

#include <algorithm>
#include <bit>

namespace {

// The second word first: where keys of one kind differ it is mostly there
// (a colour, a width, a rectangle's edge), and a call whose part is not
// kept compares every slot.
bool sameKey(const GPartKey& a, const GPartKey& b) {
    return a[1] == b[1] && a == b;
}

}  // namespace

GAttribute* GDrawingPartCache::reuse(Part part, const GPartKey& key) {
    Kept& kept = fKinds[static_cast<size_t>(part)];
    if (kept.filled == 0)
        return nullptr;
    if (!sameKey(kept.keys[kept.last], key)) {
        size_t slot = 0;
        while (slot < kept.filled && !sameKey(kept.keys[slot], key))
            ++slot;
        if (slot == kept.filled)
            return nullptr;
        kept.last = slot;
    }
    return static_cast<GAttribute*>(kept.parts[kept.last].get());
}

void GDrawingPartCache::keep(Part part, const GPartKey& key, GAttribute* made) {
    Kept& kept = fKinds[static_cast<size_t>(part)];
    kept.keys[kept.next] = key;
    kept.parts[kept.next].reset(made);
    kept.last = kept.next;
    kept.next = (kept.next + 1) % kKeptPerKind;
    kept.filled = std::max(kept.filled, kept.last + 1);
}

void GDrawingPartCache::clear() {
    for (Kept& kept : fKinds) {
        for (GCountedRef& part : kept.parts)
            part.reset();
        kept.filled = kept.last = kept.next = 0;
    }
}

// The first word tells the kinds of input apart.
std::optional<GPartKey> clipKey(const GDrawingContext& context, const CLIPOBJ* clip) {
    if (context.applicationClip)
        return std::nullopt;
    if (!clip || clip->iDComplexity == DC_TRIVIAL)
        return GPartKey{0};
    if (clip->iDComplexity == DC_RECT) {
        const RECTL& r = clip->rclBounds;
        return GPartKey{1, r.left, r.top, r.right, r.bottom};
    }
    return std::nullopt;
}

std::optional<GPartKey> fillBrushKey(const GDrawingContext& context, const BRUSHOBJ* brush) {
    if (context.colourForced)
        return std::nullopt;
    if (!brush)
        return GPartKey{0};
    if (brush->iSolidColor == kNotSolid)
        return std::nullopt;
    return GPartKey{1, static_cast<LONG>(brush->iSolidColor)};
}

// A plain line's pen depends on its colour, flags and width alone.
std::optional<GPartKey> penKey(const BRUSHOBJ* brush, const LINEATTRS* lineAttrs) {
    if (!brush)
        return GPartKey{0};
    if (brush->iSolidColor == kNotSolid)
        return std::nullopt;
    if (!lineAttrs)
        return GPartKey{1, static_cast<LONG>(brush->iSolidColor)};
    if (lineAttrs->pstyle || (lineAttrs->fl & LA_ALTERNATE))
        return std::nullopt;
    return GPartKey{2, static_cast<LONG>(brush->iSolidColor), static_cast<LONG>(lineAttrs->fl),
                    std::bit_cast<LONG>(lineAttrs->elWidth)};
}

std::optional<GPartKey> jointKey(const LINEATTRS* lineAttrs) {
    if (!lineAttrs)
        return std::nullopt;
    return GPartKey{static_cast<LONG>(lineAttrs->iJoin), std::bit_cast<LONG>(lineAttrs->eMiterLimit)};
}

std::optional<GPartKey> capKey(const LINEATTRS* lineAttrs) {
    if (!lineAttrs)
        return std::nullopt;
    return GPartKey{static_cast<LONG>(lineAttrs->iEndCap)};
}
