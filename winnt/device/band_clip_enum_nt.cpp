/*
 * Splits a drawing call's clip into engine clips for the current band. The constructor picks one
 * of two paths: a clip the band object can limit by itself is answered once, and other clips are
 * read rectangle by rectangle through `nextRectangle`, while `next` holds one rectangle back to
 * join it with its neighbours. Both paths end in `fDone`, and the destructor gives the caller's
 * clip back.
 */
#include "winnt/device/band_clip_enum_nt.h"

#include "winnt/device/band_surface_nt.h"

#include <algorithm>

namespace {

bool bandClipEnumNTIsEmpty(const RECTL& rect) {
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

bool liesWithin(const RECTL& inner, const RECTL& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

GBandClipEnumNT::GBandClipEnumNT(GBandSurfaceNT& band, CLIPOBJ* clip) : fBand(band), fClip(clip) {
    const bool scaled = band.isScaled() != 0;
    const BYTE complexity = clip ? clip->iDComplexity : DC_TRIVIAL;
    // The order of the tests matters: a null clip counts as trivial, so `clip->rclBounds` is read
    // only when there is a clip.
    fWhole = complexity == DC_TRIVIAL || (!scaled && complexity == DC_RECT) ||
             (!scaled && complexity == DC_COMPLEX && liesWithin(clip->rclBounds, band.bandRect()));
    if (fWhole) {
        // `clipToBand` may swap `fClip` for the band's own clip; 0 means nothing lies in the band,
        // so the enumeration is over before it starts.
        fDone = !band.clipToBand(&fClip);
        return;
    }
    fOwn = EngCreateClip();
    if (!fOwn) {
        fDone = true;
        return;
    }
    fOwn->iDComplexity = DC_RECT;
    fOwn->iFComplexity = FC_RECT;
    fOwn->iMode = TC_RECTANGLES;
    fOwn->fjOptions = OC_BANK_CLIP;
    // A clip of one rectangle has no region of its own to enumerate.
    fRectOnly = complexity == DC_RECT;
    fMore = true;
    if (!fRectOnly)
        CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
}

GBandClipEnumNT::~GBandClipEnumNT() {
    fBand.restoreClip();
    if (fOwn)
        EngDeleteClip(fOwn);
}

RECTL GBandClipEnumNT::cutToBand(const RECTL& rect) const {
    const RECTL& band = fBand.bandRect();
    return RECTL{std::max(rect.left, band.left), std::max(rect.top, band.top), std::min(rect.right, band.right),
                 std::min(rect.bottom, band.bottom)};
}

bool GBandClipEnumNT::nextRectangle(RECTL& rect) {
    while (fMore) {
        RECTL caller{};
        if (fRectOnly) {
            caller = fClip->rclBounds;
            fMore = false;
        } else {
            ENUMRECTS one{0, {}};
            // The last rectangle can arrive together with FALSE, so the count decides whether
            // there is one to use, and `fMore` only whether to ask again.
            fMore = CLIPOBJ_bEnum(fClip, sizeof one, reinterpret_cast<ULONG*>(&one)) != FALSE;
            if (one.c == 0)
                continue;
            caller = one.arcl[0];
        }
        fBand.scaleRect(&caller);
        rect = cutToBand(caller);
        if (!bandClipEnumNTIsEmpty(rect))
            return true;
    }
    return false;
}

CLIPOBJ* GBandClipEnumNT::next() {
    if (fDone)
        return nullptr;
    if (fWhole) {
        fDone = true;
        return fClip;
    }
    RECTL rect{};
    while (nextRectangle(rect)) {
        if (!fPending) {
            fPendingRect = rect;
            fPending = true;
            continue;
        }
        // Rectangles join when they share a top row and an end of the pending one touches the new
        // one: columns 0 to 10, then 10 to 20, become 0 to 20.
        const bool joins = rect.top == fPendingRect.top &&
                           ((fPendingRect.left >= rect.left && fPendingRect.left <= rect.right) ||
                            (fPendingRect.right >= rect.left && fPendingRect.right <= rect.right));
        if (joins) {
            fPendingRect.left = std::min(fPendingRect.left, rect.left);
            fPendingRect.right = std::max(fPendingRect.right, rect.right);
            fPendingRect.bottom = std::max(fPendingRect.bottom, rect.bottom);
            continue;
        }
        fOwn->rclBounds = cutToBand(fPendingRect);
        // The new rectangle starts the next run before the finished one is answered, so it is not
        // lost between two calls.
        fPendingRect = rect;
        if (!bandClipEnumNTIsEmpty(fOwn->rclBounds))
            return fOwn;
    }
    fDone = true;
    if (!fPending)
        return nullptr;
    fPending = false;
    fOwn->rclBounds = cutToBand(fPendingRect);
    return bandClipEnumNTIsEmpty(fOwn->rclBounds) ? nullptr : fOwn;
}
