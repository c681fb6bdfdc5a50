/*
 * Keeps drawing parts already made so that equal inputs can share them, and builds the keys that
 * decide what is equal. Each kind of part has its own ring of slots, a hash index over them and a
 * note of the slot last used. `reuse` should be asked before `keep`, because `keep` does not look
 * for an equal key already held. Inputs that a key cannot fully describe get no key, and
 * `drawingKey` joins the part keys into one for the whole drawing.
 */
#include "winnt/device/drawing_part_cache.h"

#include "framework/settings/attribute.h"
#include "winnt/device/drawing_attributes_nt.h"

#include <algorithm>
#include <bit>

namespace {

std::uint64_t hashOf(const GPartKey& key) {
    std::uint64_t folded = 0;
    // Each word goes through `uint32_t` so that a negative one is not sign-extended over the upper
    // half of the sum.
    for (const LONG word : key)
        folded = (folded ^ static_cast<std::uint32_t>(word)) * 0x9E3779B97F4A7C15;
    return folded;
}

}  // namespace

GAttribute* GDrawingPartCache::reuse(Part part, const GPartKey& key) {
    Kept& kept = fKinds[static_cast<size_t>(part)];
    // `clear` leaves the old keys in place, so without this test an equal key could match a slot
    // whose part is gone.
    if (kept.filled == 0)
        return nullptr;
    if (kept.keys[kept.last] != key) {
        // The index narrows by hash and the lambda settles collisions by comparing the full key;
        // `kKeptPerKind` means not found.
        const size_t slot = kept.index.find(hashOf(key), [&](size_t at) { return kept.keys[at] == key; });
        if (slot == kKeptPerKind)
            return nullptr;
        kept.last = slot;
    }
    return static_cast<GAttribute*>(kept.parts[kept.last].get());
}

void GDrawingPartCache::keep(Part part, const GPartKey& key, GAttribute* made) {
    Kept& kept = fKinds[static_cast<size_t>(part)];
    kept.keys[kept.next] = key;
    kept.parts[kept.next].reset(made);
    // The lambda hashes stored keys again, so the new key has to be in its slot before this call.
    kept.index.place(hashOf(key), kept.next, [&](size_t at) { return hashOf(kept.keys[at]); });
    kept.last = kept.next;
    // Slots are refilled in the order they were kept; `reuse` does not move `next`, so a part in
    // frequent use is replaced in its turn too.
    kept.next = (kept.next + 1) % kKeptPerKind;
    kept.filled = std::max(kept.filled, kept.last + 1);
}

void GDrawingPartCache::clear() {
    for (Kept& kept : fKinds) {
        for (GCountedRef& part : kept.parts)
            part.reset();
        kept.index.clear();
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
        // The edges are taken as given. The same area with swapped edges gets another key, which
        // costs a second part but no wrong match.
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
    // The leading 1 keeps solid black, {1, 0}, apart from no brush, {0}.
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
    // The flags decide whether the width is read as float or integer, so both are in the key, the
    // width as raw bits. Resolution is not needed, since it matters just to styled lines, which
    // have no key.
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

// The joint and the cap have keys whenever the call has line attributes,
// and nothing to make without them; the raster operation's and the fill
// mode's are the mix and the rule themselves. A brush's key is its colour,
// no brush the word that no solid colour is.
std::optional<GDrawingKey> drawingKey(const GDrawingContext& context, const CLIPOBJ* clip, const BRUSHOBJ* fillBrush,
                                      const BRUSHOBJ* strokeBrush, const LINEATTRS* lineAttrs, MIX mix,
                                      FLONG fillRule) {
    const std::optional<GPartKey> clipPart = clipKey(context, clip);
    const std::optional<GPartKey> brushPart = fillBrushKey(context, fillBrush);
    const std::optional<GPartKey> penPart = penKey(strokeBrush, lineAttrs);
    if (!clipPart || !brushPart || !penPart)
        return std::nullopt;
    const GPartKey& area = *clipPart;
    const GPartKey& pen = *penPart;
    // `kNotSolid` is free to mean no brush because `fillBrushKey` refuses a key for such a brush.
    const LONG brush = (*brushPart)[0] == 0 ? static_cast<LONG>(kNotSolid) : (*brushPart)[1];
    GDrawingKey key{area[0], area[1], area[2], area[3], area[4], brush, pen[0], pen[1], pen[2], pen[3],
                    static_cast<LONG>(mix), static_cast<LONG>(fillRule)};
    if (lineAttrs) {
        // Marks that line attributes are present; otherwise a join, limit and cap of zero would
        // look the same as none.
        key[12] = 1;
        key[13] = static_cast<LONG>(lineAttrs->iJoin);
        key[14] = std::bit_cast<LONG>(lineAttrs->eMiterLimit);
        key[15] = static_cast<LONG>(lineAttrs->iEndCap);
    }
    return key;
}
