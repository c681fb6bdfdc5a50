// The pieces of a drawing call's clip that lie in the current band, one
// engine clip at a time: a clip that needs no per-rectangle work is limited
// to the band as it is and answered once; a complex clip reaching outside
// the band, or any clip while the page is scaled, is enumerated rectangle
// by rectangle, each scaled and cut to the band, neighbours on one row
// joined, and answered as the bounds of a rectangular clip of the object's.
//
// The band object is borrowed; the caller's clip is restored and the
// object's own clip deleted when the enumeration ends (its destructor).
// A clip answered by `next` stays valid until the following `next`.
#pragma once

#include "platform/gdi/clip_objects.h"

class GBandSurfaceNT;

class GBandClipEnumNT {
public:
    GBandClipEnumNT(GBandSurfaceNT& band, CLIPOBJ* clip);
    ~GBandClipEnumNT();
    GBandClipEnumNT(const GBandClipEnumNT&) = delete;
    GBandClipEnumNT& operator=(const GBandClipEnumNT&) = delete;

    /// The next piece, or null when none is left.
    CLIPOBJ* next();

private:
    /// The caller's next rectangle, scaled and cut to the band; false at
    /// the end.
    bool nextRectangle(RECTL& rect);
    RECTL cutToBand(const RECTL& rect) const;

    GBandSurfaceNT& fBand;  // borrowed
    CLIPOBJ* fClip;         // borrowed: the caller's, or the band's
    CLIPOBJ* fOwn = nullptr;
    bool fWhole = false;
    bool fDone = false;
    // The enumeration of the caller's rectangles.
    bool fMore = false;
    bool fRectOnly = false;
    bool fPending = false;
    RECTL fPendingRect{};
};
