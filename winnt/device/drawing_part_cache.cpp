#include "winnt/device/drawing_part_cache.h"

#include "framework/settings/attribute.h"
#include "winnt/device/drawing_attributes_nt.h"

#include <algorithm>
#include <bit>

GAttribute* GDrawingPartCache::reuse(Part part, const GPartKey& key) {
    Slots& slots = fSlots[static_cast<size_t>(part)];
    const auto found = std::find_if(slots.begin(), slots.end(),
                                    [&](const Slot& slot) { return !slot.part || slot.key == key; });
    if (found == slots.end() || !found->part)
        return nullptr;
    std::rotate(slots.begin(), found, found + 1);
    auto* kept = static_cast<GAttribute*>(slots.front().part.get());
    kept->setModified(1);
    return kept;
}

void GDrawingPartCache::keep(Part part, const GPartKey& key, GAttribute* made) {
    Slots& slots = fSlots[static_cast<size_t>(part)];
    std::rotate(slots.begin(), slots.end() - 1, slots.end());
    slots.front().key = key;
    slots.front().part.reset(made);
}

void GDrawingPartCache::clear() {
    for (Slots& slots : fSlots) {
        for (Slot& slot : slots)
            slot.part.reset();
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
