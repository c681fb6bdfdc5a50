#include "winnt/device/drawing_part_cache.h"

#include "framework/settings/attribute.h"
#include "winnt/device/drawing_attributes_nt.h"

#include <bit>

GAttribute* GDrawingPartCache::reuse(Part part, const GPartKey& key) {
    Slot& slot = fSlots[static_cast<size_t>(part)];
    if (!slot.part || slot.key != key)
        return nullptr;
    auto* kept = static_cast<GAttribute*>(slot.part.get());
    kept->setModified(1);
    return kept;
}

void GDrawingPartCache::keep(Part part, const GPartKey& key, GAttribute* made) {
    Slot& slot = fSlots[static_cast<size_t>(part)];
    slot.key = key;
    slot.part.reset(made);
}

void GDrawingPartCache::clear() {
    for (Slot& slot : fSlots)
        slot.part.reset();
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
