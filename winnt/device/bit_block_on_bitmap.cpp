// The bit-block transfers onto the band bitmap: the engine draws them, after
// the driver adapted what the engine cannot take as it is (a source of
// another depth, or of another size than its scaled destination).
#include "winnt/device/render_device_nt.h"

#include "platform/gdi/engine_drawing.h"
#include "platform/gdi/surfaces.h"

#include <algorithm>
#include <cstdlib>

namespace {

ULONG bitsOfFormat(ULONG format) {
    switch (format) {
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_24BPP: return 24;
    default: return 1;
    }
}

bool bitBlockOnBitmapIsEmpty(const RECTL& rect) {
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

/// The destination ordered and, for a rectangular clip, cut to the clip's
/// bounds; `offset` receives how far the cut moved its top-left corner.
/// The clip is then no longer needed and becomes null.
RECTL cutToRectClip(const RECTL& target, CLIPOBJ*& clip, POINTL& offset) {
    // GDI may give a mirrored target with its edges swapped; the cut below and the emptiness test
    // need left before right and top before bottom.
    RECTL destination{std::min(target.left, target.right), std::min(target.top, target.bottom),
                      std::max(target.left, target.right), std::max(target.top, target.bottom)};
    offset = POINTL{0, 0};
    if (!clip || clip->iDComplexity != DC_RECT)
        return destination;
    const RECTL& bounds = clip->rclBounds;
    RECTL cut{std::max(destination.left, bounds.left), std::max(destination.top, bounds.top),
              std::min(destination.right, bounds.right), std::min(destination.bottom, bounds.bottom)};
    // A target of (10, 10, 50, 50) under bounds (20, 5, 40, 60) is cut to (20, 10, 40, 50), and
    // the offset is (10, 0). If the two do not meet, the cut has its edges crossed or equal, which
    // the callers test as empty.
    offset = POINTL{cut.left - destination.left, cut.top - destination.top};
    clip = nullptr;
    return cut;
}

// Moves a source or mask point by as much as the cut moved the destination's corner, so that each
// remaining pixel still reads the same source pixel. A null point counts as (0, 0).
POINTL bitBlockOnBitmapMovedBy(const POINTL* point, const POINTL& offset) {
    const POINTL at = point ? *point : POINTL{0, 0};
    return POINTL{at.x + offset.x, at.y + offset.y};
}

/// A surface `compatibleCopy` made, unlocked and deleted with its owner.
class TemporarySurface {
public:
    TemporarySurface() = default;
    ~TemporarySurface() {
        if (fSurface) {
            // The handle is read while the surface is still locked, because the SURFOBJ may not be
            // used after the unlock; the deletion needs the handle.
            const HSURF handle = fSurface->hsurf;
            EngUnlockSurface(fSurface);
            EngDeleteSurface(handle);
        }
    }
    TemporarySurface(const TemporarySurface&) = delete;
    TemporarySurface& operator=(const TemporarySurface&) = delete;
    // Answers a reference so that the caller can store a locked copy here; from then on this
    // object releases it.
    SURFOBJ*& get() { return fSurface; }

private:
    SURFOBJ* fSurface = nullptr;
};

/// The clip's bounds narrowed to the destination for one call and given
/// back after it; only a clip of one rectangle.
class NarrowedClip {
public:
    NarrowedClip(CLIPOBJ* clip, const RECTL& destination) : fClip(clip) {
        // Bounds describe the whole clip only when it is one rectangle. A null `fClip` also tells
        // the destructor that there is nothing to give back.
        if (!fClip || fClip->iDComplexity == DC_COMPLEX || fClip->iFComplexity != FC_RECT) {
            fClip = nullptr;
            return;
        }
        fKept = fClip->rclBounds;
        RECTL& bounds = fClip->rclBounds;
        // The inner min and max order a mirrored destination: with left 50 and right 10, the clip
        // is narrowed to columns 10 to 50.
        bounds.left = std::max(bounds.left, std::min(destination.left, destination.right));
        bounds.top = std::max(bounds.top, std::min(destination.top, destination.bottom));
        bounds.right = std::min(bounds.right, std::max(destination.left, destination.right));
        bounds.bottom = std::min(bounds.bottom, std::max(destination.top, destination.bottom));
    }
    ~NarrowedClip() {
        if (fClip)
            fClip->rclBounds = fKept;
    }
    NarrowedClip(const NarrowedClip&) = delete;
    NarrowedClip& operator=(const NarrowedClip&) = delete;

private:
    CLIPOBJ* fClip;
    RECTL fKept{};
};

}  // namespace

// The copy is of the whole source rectangle at the destination's full size,
// so that a destination cut by a clip reads it at the cut's offset.
HSURF GRenderDeviceNT::compatibleCopy(SURFOBJ* target, SURFOBJ** source, XLATEOBJ* translate,
                                      const RECTL& destination, const POINTL& origin, LONG width, LONG height,
                                      ULONG format) {
    if (!target || !source || !*source)
        return nullptr;
    const LONG destinationWidth = std::abs(destination.right - destination.left);
    const LONG destinationHeight = std::abs(destination.bottom - destination.top);
    // No copy is needed when depth and size already agree. Null is also the answer when a copy
    // cannot be made; in both cases `*source` is unchanged, so the caller goes on with the surface
    // it had.
    if ((*source)->iBitmapFormat == format && destinationWidth == width && destinationHeight == height)
        return nullptr;
    if (destinationWidth <= 0 || destinationHeight <= 0 || width <= 0 || height <= 0)
        return nullptr;
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, which take 8 words
    // or 32 bytes. The product is formed in 64 bits so that a wide destination does not overflow
    // it.
    const LONG stride = static_cast<LONG>((static_cast<long long>(bitsOfFormat(format)) * destinationWidth + 31) / 32 * 4);
    HBITMAP bitmap = EngCreateBitmap(SIZEL{destinationWidth, destinationHeight}, stride, format, BMF_TOPDOWN, nullptr);
    if (!bitmap)
        return nullptr;
    const HSURF handle = reinterpret_cast<HSURF>(bitmap);
    if (target->hdev)
        EngAssociateSurface(handle, target->hdev, 0);
    SURFOBJ* copy = EngLockSurface(handle);
    if (!copy) {
        EngDeleteSurface(handle);
        return nullptr;
    }
    RECTL whole{0, 0, destinationWidth, destinationHeight};
    RECTL from{origin.x, origin.y, origin.x + width, origin.y + height};
    // Keeps the halftone pattern in step with the band's 16-pixel grid, although the copy starts
    // at its own pixel 0. For a left edge of 35 the origin is 13, and copy column 13 lands on band
    // column 48, a multiple of 16. The outer remainder turns 16 into 0 when the edge is already on
    // the grid.
    POINTL halftoneOrigin{(16 - destination.left % 16) % 16, (16 - destination.top % 16) % 16};
    const ULONG mode = (*source)->iBitmapFormat == BMF_1BPP ? BLACKONWHITE : HALFTONE;
    if (!EngStretchBlt(copy, *source, nullptr, nullptr, translate, nullptr, &halftoneOrigin, &whole, &from, nullptr,
                       mode)) {
        EngUnlockSurface(copy);
        EngDeleteSurface(handle);
        return nullptr;
    }
    *source = copy;
    // The handle only tells that a copy was made. The caller now holds the locked copy in
    // `*source` and must unlock and delete it, which it does by storing it in a
    // `TemporarySurface`.
    return handle;
}

BOOL GRenderDeviceNT::bitBltOnBitmap(SURFOBJ* band, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                     XLATEOBJ* translate, RECTL* target, POINTL* sourcePoint, LONG width, LONG height,
                                     POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
    if (!band || !target)
        return FALSE;
    POINTL offset{};
    RECTL destination = cutToRectClip(*target, clip, offset);
    // A transfer cut away completely is a success with nothing to draw, not a failure.
    if (bitBlockOnBitmapIsEmpty(destination))
        return TRUE;
    // Declared ahead of the copies so that both live until the engine call in the return statement
    // has finished with them.
    TemporarySurface sourceCopy, maskCopy;
    POINTL sourceAt = bitBlockOnBitmapMovedBy(sourcePoint, offset);
    POINTL maskAt = bitBlockOnBitmapMovedBy(maskPoint, offset);
    const POINTL sourceOrigin = sourcePoint ? *sourcePoint : POINTL{0, 0};
    const POINTL maskOrigin = maskPoint ? *maskPoint : POINTL{0, 0};
    // A mask stays one bit a pixel: the engine takes no other.
    if (mask && compatibleCopy(band, &mask, nullptr, *target, maskOrigin, width, height, BMF_1BPP)) {
        maskCopy.get() = mask;
        // The copy's pixel (0, 0) stands for the target's uncut corner, so only the cut's offset
        // remains. With a mask point of (5, 5) and an offset of (10, 0), the original is read at
        // (15, 5) but the copy at (10, 0).
        maskAt = offset;
    }
    if (source && compatibleCopy(band, &source, translate, *target, sourceOrigin, width, height,
                                 band->iBitmapFormat)) {
        sourceCopy.get() = source;
        sourceAt = offset;
        // The stretch into the copy has already translated the colours; passing the table again
        // would map them twice.
        translate = nullptr;
    }
    return EngBitBlt(band, source, mask, clip, translate, &destination, source ? &sourceAt : nullptr,
                     mask ? &maskAt : nullptr, brush, brushOrigin, rop4);
}

BOOL GRenderDeviceNT::copyBitsOnBitmap(SURFOBJ* band, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translate,
                                       RECTL* target, POINTL* sourcePoint, LONG width, LONG height) {
    if (!band || !target || !source)
        return FALSE;
    POINTL offset{};
    RECTL destination = cutToRectClip(*target, clip, offset);
    if (bitBlockOnBitmapIsEmpty(destination))
        return TRUE;
    TemporarySurface sourceCopy;
    POINTL sourceAt = bitBlockOnBitmapMovedBy(sourcePoint, offset);
    const POINTL sourceOrigin = sourcePoint ? *sourcePoint : POINTL{0, 0};
    // The uncut `*target` is passed, not `destination`: the copy must have the full scaled size
    // for the offset to point at the right pixel.
    if (compatibleCopy(band, &source, translate, *target, sourceOrigin, width, height, band->iBitmapFormat)) {
        sourceCopy.get() = source;
        sourceAt = offset;
        translate = nullptr;
    }
    return EngCopyBits(band, source, clip, translate, &destination, &sourceAt);
}

BOOL GRenderDeviceNT::stretchBltOnBitmap(SURFOBJ* band, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                         XLATEOBJ* translate, COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin,
                                         RECTL* target, RECTL* sourceRect, POINTL* maskPoint, ULONG mode) {
    if (!band || !source || !target)
        return FALSE;
    // A stretch is not cut at the target as the plain transfers are, since that would change its
    // ratio to the source rectangle. The clip is narrowed instead, and its bounds come back when
    // this object goes out of scope after the engine call.
    const NarrowedClip narrowed(clip, *target);
    return EngStretchBlt(band, source, mask, clip, translate, adjustment, halftoneOrigin, target, sourceRect,
                         maskPoint, source->iBitmapFormat == band->iBitmapFormat ? mode : HALFTONE);
}

BOOL GRenderDeviceNT::stretchBltROPOnBitmap(SURFOBJ* band, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                            XLATEOBJ* translate, COLORADJUSTMENT* adjustment,
                                            POINTL* halftoneOrigin, RECTL* target, RECTL* sourceRect,
                                            POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) {
    if (!band || !target)
        return FALSE;
    const NarrowedClip narrowed(clip, *target);
    // An operation without a source has no depth to convert, so it keeps the caller's stretch
    // mode; a source of another depth is drawn with HALFTONE.
    const bool sameDepth = !source || source->iBitmapFormat == band->iBitmapFormat;
    return EngStretchBltROP(band, source, mask, clip, translate, adjustment, halftoneOrigin, target, sourceRect,
                            maskPoint, sameDepth ? mode : HALFTONE, brush, rop4);
}
