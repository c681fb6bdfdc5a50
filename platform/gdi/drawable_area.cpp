#include "platform/gdi/drawable_area.h"

#include "platform/gdi/clip_objects.h"

#include <algorithm>

RECTL intersection(const RECTL& a, const RECTL& b) {
    return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

bool isEmptyRect(const RECTL& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

std::optional<std::vector<RECTL>> drawableArea(CLIPOBJ* pco, SIZEL size, const RECTL& reach) {
    const RECTL limit = intersection(RECTL{0, 0, size.cx, size.cy}, reach);
    std::vector<RECTL> rects;
    auto add = [&](const RECTL& r) {
        if (const RECTL cut = intersection(r, limit); !isEmptyRect(cut))
            rects.push_back(cut);
    };
    if (!pco || pco->iDComplexity == DC_TRIVIAL) {
        add(limit);
        return rects;
    }
    if (pco->iDComplexity == DC_RECT) {
        add(pco->rclBounds);
        return rects;
    }
    if (pco->iDComplexity != DC_COMPLEX)
        return std::nullopt;
    const RECTL bounds = intersection(pco->rclBounds, limit);
    for (const RECTL& r : engineClipRegion(pco))
        add(intersection(r, bounds));
    return rects;
}
