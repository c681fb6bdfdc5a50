/*
 * Keeps clip regions as disjoint rectangles and serves them to a driver in chunks or as a path.
 * `EngSetClipRegion` normalises its input through `bandedUnion`, and the enumeration, the path and
 * `engineClipRegion` all rely on that form. `CLIPOBJ_cEnumStart` takes a sorted snapshot that
 * `CLIPOBJ_bEnum` then walks with the cursor `next`, so a start must come before the chunks. The
 * set `gClips` tells the engine's own clips from other CLIPOBJs.
 */
#include "platform/gdi/clip_objects.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

struct EngineClip : CLIPOBJ {
    EngineClip() : CLIPOBJ{0, {0, 0, 0, 0}, DC_TRIVIAL, FC_RECT, TC_RECTANGLES, 0} {}
    std::vector<RECTL> region;
    // False means no area was given, in which case an enumeration shows the whole region even
    // without `bAll`.
    bool hasAffected = false;
    RECTL affected{};
    std::vector<RECTL> enumeration;
    // Index of the first rectangle in `enumeration` not yet handed out; it never passes the end,
    // which keeps the subtraction in `CLIPOBJ_bEnum` from wrapping.
    size_t next = 0;
};

// Guards the set only, not the fields of a clip. One clip must not be changed or deleted while
// another call is using it.
std::mutex gClipsLock;
std::unordered_set<const CLIPOBJ*> gClips;

EngineClip* clipOf(CLIPOBJ* pco) {
    std::lock_guard guard(gClipsLock);
    // The downcast is valid only for objects made as EngineClip, so membership in the set is
    // checked first; null and foreign clips give null.
    return pco && gClips.count(pco) ? static_cast<EngineClip*>(pco) : nullptr;
}

bool isEmpty(const RECTL& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

bool meets(const RECTL& a, const RECTL& b) {
    // Right and bottom edges are exclusive: x ranges 0 to 10 and 10 to 20 touch but do not meet.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECTL boundsOf(const std::vector<RECTL>& rects) {
    if (rects.empty())
        return RECTL{0, 0, 0, 0};
    RECTL bounds = rects.front();
    for (const RECTL& r : rects) {
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    return bounds;
}

// Bands run downwards and rectangles rightwards in the stored order; the
// other directions reverse the bands, the rectangles within a band, or both.
std::vector<RECTL> ordered(std::vector<RECTL> rects, ULONG direction) {
    // CD_ANY matches neither test and so sorts downwards and rightwards.
    const bool up = direction == CD_RIGHTUP || direction == CD_LEFTUP;
    const bool left = direction == CD_LEFTDOWN || direction == CD_LEFTUP;
    std::stable_sort(rects.begin(), rects.end(), [&](const RECTL& a, const RECTL& b) {
        // Comparing tops is enough to keep a band together, since all rectangles of a band share
        // the same top.
        if (a.top != b.top)
            return up ? a.top > b.top : a.top < b.top;
        return left ? a.left > b.left : a.left < b.left;
    });
    return rects;
}

// The x ranges of one band, left to right, each as far as it reaches
// without a gap: ranges that overlap or touch become one.
std::vector<std::pair<LONG, LONG>> bandRanges(const std::vector<RECTL>& rects, LONG top, LONG bottom) {
    std::vector<std::pair<LONG, LONG>> covering;
    for (const RECTL& r : rects)
        if (r.top <= top && bottom <= r.bottom)
            covering.emplace_back(r.left, r.right);
    // Sorting by left edge lets the merge look only at the last range kept. The larger right edge
    // must win there, because a range can lie inside the one before it: (0, 10) and (2, 4) stay
    // (0, 10).
    std::sort(covering.begin(), covering.end());
    std::vector<std::pair<LONG, LONG>> merged;
    for (const auto& range : covering) {
        if (!merged.empty() && range.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return merged;
}

// The union of the rectangles as the engine keeps every region: bands cut
// at each top and bottom, each band's ranges merged, and a band that
// continues the one above it with the same ranges joined to it. No two
// rectangles share a pixel, so a fill of them under either rule, or one
// drawing per rectangle, reaches each pixel once.
std::vector<RECTL> bandedUnion(const std::vector<RECTL>& rects) {
    // With every top and bottom as a cut, a rectangle covers a band fully or not at all. Squares
    // from (0, 0) to (10, 10) and from (5, 5) to (15, 15) give cuts 0, 5, 10, 15 and three
    // rectangles: x 0 to 10, then 0 to 15, then 5 to 15.
    std::vector<LONG> edges;
    for (const RECTL& r : rects) {
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<RECTL> region;
    std::vector<std::pair<LONG, LONG>> above;
    size_t aboveStart = 0;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const LONG top = edges[i], bottom = edges[i + 1];
        std::vector<std::pair<LONG, LONG>> ranges = bandRanges(rects, top, bottom);
        // The order of the tests matters: non-empty ranges equal to `above` prove that `region`
        // has an entry at `aboveStart` before it is indexed.
        const bool continues = !ranges.empty() && ranges == above && region[aboveStart].bottom == top;
        if (continues) {
            for (size_t k = aboveStart; k < region.size(); ++k)
                region[k].bottom = bottom;
            continue;
        }
        // An empty band also lands here and clears `above`, so equal bands on either side of a gap
        // stay separate.
        aboveStart = region.size();
        for (const auto& [left, right] : ranges)
            region.push_back(RECTL{left, top, right, bottom});
        above = std::move(ranges);
    }
    return region;
}

// The largest pixel coordinate whose 28.4 value fits a FIX.
constexpr LONG kMaxFixPixel = 0x7FFFFFF;

FIX fixOf(LONG pixel) {
    // Clamping comes before the multiplication, so the largest result is 0x7FFFFFF0 and cannot
    // overflow; pixel 3 becomes 48.
    return std::clamp(pixel, -kMaxFixPixel, kMaxFixPixel) * 16;
}

}  // namespace

CLIPOBJ* EngCreateClip() {
    auto* clip = new (std::nothrow) EngineClip;
    if (!clip)
        return nullptr;
    std::lock_guard guard(gClipsLock);
    gClips.insert(clip);
    return clip;
}

void EngDeleteClip(CLIPOBJ* pco) {
    EngineClip* clip = clipOf(pco);
    if (!clip)
        return;
    {
        // `clipOf` has already released the lock, which a non-recursive mutex requires before it
        // is taken again here. The pointer leaves the set before the memory is freed, so a later
        // lookup does not find it.
        std::lock_guard guard(gClipsLock);
        gClips.erase(pco);
    }
    delete clip;
}

BOOL EngSetClipRegion(CLIPOBJ* pco, const RECTL* rects, ULONG count, const RECTL* affected) {
    EngineClip* clip = clipOf(pco);
    if (!clip || (count > 0 && !rects))
        return FALSE;
    std::vector<RECTL> given;
    std::copy_if(rects, rects + count, std::back_inserter(given), [](const RECTL& r) { return !isEmpty(r); });
    clip->region = bandedUnion(given);
    clip->hasAffected = affected != nullptr;
    clip->affected = affected ? *affected : RECTL{};
    clip->rclBounds = boundsOf(clip->region);
    const size_t n = clip->region.size();
    // Judged on the merged region, not on `count`: two rectangles that touch side by side with
    // equal height become one and give DC_RECT.
    clip->iDComplexity = n == 0 ? DC_TRIVIAL : n == 1 ? DC_RECT : DC_COMPLEX;
    clip->iFComplexity = n <= 1 ? FC_RECT : FC_COMPLEX;
    clip->iMode = TC_RECTANGLES;
    // An enumeration of the old region ends here; `CLIPOBJ_bEnum` yields nothing until the next
    // start.
    clip->enumeration.clear();
    clip->next = 0;
    return TRUE;
}

ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG, ULONG iDirection, ULONG cLimit) {
    EngineClip* clip = clipOf(pco);
    if (!clip)
        return 0;
    std::vector<RECTL> chosen;
    std::copy_if(clip->region.begin(), clip->region.end(), std::back_inserter(chosen),
                 [&](const RECTL& r) { return bAll || !clip->hasAffected || meets(r, clip->affected); });
    clip->enumeration = ordered(std::move(chosen), iDirection);
    clip->next = 0;
    const size_t count = clip->enumeration.size();
    // The limit changes only the answer. The snapshot still holds every chosen rectangle, and all
    // can be fetched.
    return cLimit != 0 && count > cLimit ? kClipCountOverLimit : static_cast<ULONG>(count);
}

BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
    EngineClip* clip = clipOf(pco);
    if (!pul || cj < sizeof(ULONG))
        return FALSE;
    auto* out = reinterpret_cast<ENUMRECTS*>(pul);
    out->c = 0;
    if (!clip)
        return FALSE;
    // A buffer of 40 bytes has 36 after the count, room for two 16-byte rectangles.
    const size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
    const size_t take = std::min(room, clip->enumeration.size() - clip->next);
    std::copy_n(clip->enumeration.begin() + static_cast<std::ptrdiff_t>(clip->next), take, out->arcl);
    out->c = static_cast<ULONG>(take);
    clip->next += take;
    // FALSE can come with the last rectangles, so the caller must use `c` before it looks at the
    // answer.
    return clip->next < clip->enumeration.size() ? TRUE : FALSE;
}

PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
    EngineClip* clip = clipOf(pco);
    if (!clip)
        return nullptr;
    std::vector<RECTL> outline = clip->region;
    if (outline.empty() && clip->iDComplexity == DC_TRIVIAL && !isEmpty(clip->rclBounds))
        outline.push_back(clip->rclBounds);
    if (outline.empty())
        return nullptr;
    PATHOBJ* path = EngCreatePath();
    for (const RECTL& r : outline) {
        // The figure starts at the top left and closing it supplies the left edge, so three
        // corners are enough.
        POINTFIX corners[3] = {{fixOf(r.right), fixOf(r.top)},
                               {fixOf(r.right), fixOf(r.bottom)},
                               {fixOf(r.left), fixOf(r.bottom)}};
        if (!path || !PATHOBJ_bMoveTo(path, POINTFIX{fixOf(r.left), fixOf(r.top)}) ||
            !PATHOBJ_bPolyLineTo(path, corners, 3) || !PATHOBJ_bCloseFigure(path)) {
            // A failure part way drops the whole path, so the caller never receives an incomplete
            // outline.
            EngDeletePath(path);
            return nullptr;
        }
    }
    return path;
}

std::vector<RECTL> engineClipRegion(CLIPOBJ* pco) {
    const EngineClip* clip = clipOf(pco);
    return clip ? clip->region : std::vector<RECTL>{};
}
