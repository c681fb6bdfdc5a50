// The device's bit-block transfers: a source image becomes a raster graphic
// holding a bitmap over the source's bits, with the palette, rectangles and
// raster operation of the call; a blit without source fills its rectangle.
#include "winnt/device/render_device_nt.h"

#include "framework/core/counted_ptr.h"
#include "graphics/brush.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_operation.h"
#include "graphics/rgb_color.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// Two raster operation codes in one word: the low byte applies where a mask is set, the high byte
// where it is clear. With 0xCC in both, the source is copied either way, so the value also serves
// blits without a mask.
constexpr WORD kSourceCopy = 0xCCCC;
// 0xCC in the low byte copies the source where the mask is set; 0xAA in the high byte leaves the
// destination as it was elsewhere.
constexpr WORD kMaskedSourceCopy = 0xAACC;
constexpr ROP4 kBlackness = 0;
constexpr LONG kMaxSourceSide = 32768;
// The bundle's raster operation is the call's own, set afterwards.
constexpr MIX kNoMix = 0xFFFF;

// Takes 64 bits so that sums of 32-bit coordinates arrive whole and saturate instead of wrapping:
// 40000 becomes 32767, not -25536.
SHORT heldToShort(std::int64_t value) {
    return static_cast<SHORT>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

/// A display-list rectangle with each edge pair in ascending order, every
/// edge held to 16 bits.
GRect orderedRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    return GRect{heldToShort(std::min(left, right)), heldToShort(std::min(top, bottom)),
                 heldToShort(std::max(left, right)), heldToShort(std::max(top, bottom))};
}

GRect orderedRect(const RECTL& rect) {
    return orderedRect(rect.left, rect.top, rect.right, rect.bottom);
}

/// The source rectangle of a blit from `point`, as large as the
/// destination.
GRect sourceAt(const POINTL* point, const RECTL& destination) {
    // The sums are done in 64 bits, as a point plus an extent can leave the 32-bit range. A null
    // point means the source's origin. Point (5, 5) with a destination from 10 to 110 across gives
    // source columns 5 to 105.
    const std::int64_t x = point ? point->x : 0;
    const std::int64_t y = point ? point->y : 0;
    return orderedRect(x, y, x + std::int64_t{destination.right} - destination.left,
                       y + std::int64_t{destination.bottom} - destination.top);
}

GBrush* blackBrush() {
    auto* black = new (std::nothrow) GRGBColor(0, 0, 0, 255);
    auto* paint = black ? new (std::nothrow) GColorPaint(black) : nullptr;
    // The paint takes over the colour once it exists, so the colour is deleted here just when no
    // paint was made; deleting null does nothing.
    if (!paint) {
        delete black;
        return nullptr;
    }
    // This claim keeps the paint alive while the brush takes its own, and frees the paint if the
    // brush could not be allocated.
    const GCountedRef hold(paint);
    return new (std::nothrow) GBrush(paint, 0);
}

/// A one-bit mask surface as a bitmap of its own bounds; empty for any
/// other.
GBitmap maskBitmap(SURFOBJ* mask) {
    if (!mask || mask->iBitmapFormat != BMF_1BPP)
        return {};
    const GRect bounds{0, 0, heldToShort(mask->sizlBitmap.cx), heldToShort(mask->sizlBitmap.cy)};
    // GDI bitmap rows run bottom-up unless BMF_TOPDOWN is set, so the flag passed is true for a
    // bottom-up mask.
    return bitmapOverSurface(*mask, bounds, (mask->fjBitmap & BMF_TOPDOWN) == 0, nullptr);
}

}  // namespace

// What the entry points gather for `sendRasterBlit`. The pointers are borrowed from the call and
// not freed here; `source` must be set before sending, as it is read without a test. Fields left
// alone mean a plain source copy, not mirrored, without mask or brush.
struct GRenderDeviceNT::BlitRequest {
    SURFOBJ* source = nullptr;
    XLATEOBJ* translate = nullptr;
    CLIPOBJ* clip = nullptr;
    BRUSHOBJ* brush = nullptr;
    POINTL* brushOrigin = nullptr;
    GRect sourceRect;
    GRect destination;
    WORD rop = kSourceCopy;
    int flipVertically = 0;
    int flipHorizontally = 0;
    int preScaled = 0;
    GBitmap mask;
};

std::unique_ptr<GGraphicBundle> GRenderDeviceNT::blitBundle(CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin) {
    return buildDrawingBundle(clip, brush, brushOrigin, nullptr, nullptr, nullptr, kNoMix);
}

BOOL GRenderDeviceNT::sendGraphic(std::unique_ptr<GGraphic> graphic) {
    // A nonzero status is the error itself: it goes to `failWith`, and the engine gets FALSE. The
    // graphic has been moved away in either case, so the caller must not touch it again.
    if (const WORD status = sendDrawingCommand(std::move(graphic))) {
        failWith(status);
        return FALSE;
    }
    return TRUE;
}

BOOL GRenderDeviceNT::sendRasterBlit(const BlitRequest& request) {
    // The surface is converted whole, not just the part asked for; `sourceRect` goes to the
    // graphic separately to say which part is drawn.
    const RECTL whole{0, 0, request.source->sizlBitmap.cx, request.source->sizlBitmap.cy};
    const std::unique_ptr<GBitmap> bitmap = bitmapFromSurface(request.source, request.translate, whole,
                                                              request.flipVertically, request.flipHorizontally, 0);
    if (!bitmap)
        return TRUE;
    // The unique pointer gives the bundle up to a counted reference, which holds it until the
    // graphic has been sent. `parts` is a plain view of the same object without a claim, so it
    // must not outlive `bundle`.
    const GCountedRef bundle(blitBundle(request.clip, request.brush, request.brushOrigin).release());
    auto* parts = static_cast<GGraphicBundle*>(bundle.get());
    parts->setRasterOperation(rawRopAttribute(request.rop).release());
    std::unique_ptr<GGraphic> graphic;
    if (request.preScaled)
        graphic = std::make_unique<GPreScaledRasterGraphic>(*bitmap, parts, request.sourceRect, request.destination,
                                                            request.mask);
    else
        graphic = std::make_unique<GRasterGraphic>(*bitmap, parts, request.sourceRect, request.destination,
                                                   request.mask);
    return sendGraphic(std::move(graphic));
}

BOOL GRenderDeviceNT::fillBlit(CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, const RECTL& target, ROP4 rop4) {
    const GCountedRef bundle(blitBundle(clip, brush, brushOrigin).release());
    auto* parts = static_cast<GGraphicBundle*>(bundle.get());
    // The whole ROP4 is tested, so both its codes must be zero. Blackness may come without a
    // brush, and the rectangle then needs a black one to be painted with; a brush that the call
    // brings is kept.
    if (rop4 == kBlackness && !brush) {
        if (GBrush* black = blackBrush())
            parts->setBrush(black);
    }
    parts->setRasterOperation(rawRopAttribute(static_cast<WORD>(rop4)).release());
    return sendGraphic(std::make_unique<GRectangleGraphic>(orderedRect(target), parts, 0));
}

BOOL GRenderDeviceNT::bitBlt(SURFOBJ* source, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ* translate, RECTL* target,
                             POINTL* sourcePoint, POINTL*, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
    // A refused call order, an aborted job or a missing target ends the call with TRUE and draws
    // nothing, so the engine sees no failure from this call.
    if (checkCallOrder(DdiOperation::kDrawing) != 0 || isAborted() || !target)
        return TRUE;
    // Must come before the size test, which reads through `source`.
    if (!source)
        return fillBlit(clip, brush, brushOrigin, *target, rop4);
    // A side this long cannot be placed on a 16-bit page.
    if (source->sizlBitmap.cx >= kMaxSourceSide || source->sizlBitmap.cy >= kMaxSourceSide)
        return FALSE;
    BlitRequest request;
    request.source = source;
    request.translate = translate;
    request.clip = clip;
    request.brush = brush;
    request.brushOrigin = brushOrigin;
    request.sourceRect = sourceAt(sourcePoint, *target);
    request.destination = orderedRect(*target);
    request.rop = static_cast<WORD>(rop4);
    // Only a band of a page drawn in bands reaches the device as a blit
    // while the job renders in raster mode, and the band bitmap is already
    // at the page's scale; every other image comes at the page's own size.
    request.preScaled = isRasterMode(0);
    return sendRasterBlit(request);
}

BOOL GRenderDeviceNT::stretchBlt(SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translate,
                                 COLORADJUSTMENT*, POINTL*, RECTL* target, RECTL* sourceRect, POINTL*, ULONG) {
    if (checkCallOrder(DdiOperation::kDrawing) != 0 || isAborted() || !target || !sourceRect || !source)
        return TRUE;
    BlitRequest request;
    request.source = source;
    request.translate = translate;
    request.clip = clip;
    request.sourceRect = orderedRect(*sourceRect);
    request.destination = orderedRect(*target);
    request.rop = mask ? kMaskedSourceCopy : kSourceCopy;
    request.mask = maskBitmap(mask);
    // Ordering the rectangles loses the target's direction, so mirroring is read from the raw
    // edges: left 100 and right 20 give a destination of 20 to 100 with `flipHorizontally` set.
    // The ordered destination could not show it.
    request.flipVertically = target->bottom < target->top;
    request.flipHorizontally = target->right < target->left;
    return sendRasterBlit(request);
}

// Works as `stretchBlt` does, but with the call's own brush and raster operation in place of the
// fixed copy codes.
BOOL GRenderDeviceNT::stretchBltROP(SURFOBJ* source, SURFOBJ*, CLIPOBJ* clip, XLATEOBJ* translate,
                                    COLORADJUSTMENT*, POINTL*, RECTL* target, RECTL* sourceRect, POINTL*, ULONG,
                                    BRUSHOBJ* brush, DWORD rop4) {
    if (checkCallOrder(DdiOperation::kDrawing) != 0 || isAborted() || !target || !sourceRect || !source)
        return TRUE;
    BlitRequest request;
    request.source = source;
    request.translate = translate;
    request.clip = clip;
    request.brush = brush;
    request.sourceRect = orderedRect(*sourceRect);
    request.destination = orderedRect(*target);
    request.rop = static_cast<WORD>(rop4);
    request.flipVertically = target->bottom < target->top;
    request.flipHorizontally = target->right < target->left;
    return sendRasterBlit(request);
}

BOOL GRenderDeviceNT::copyBits(SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translate, RECTL* target,
                               POINTL* sourcePoint) {
    if (checkCallOrder(DdiOperation::kDrawing) != 0 || isAborted() || !target || !source)
        return TRUE;
    BlitRequest request;
    request.source = source;
    request.translate = translate;
    request.clip = clip;
    request.destination = orderedRect(*target);
    // The source is measured from the ordered target, so its extent is not negative: a target from
    // 50 to 20 with a source point at 10 becomes 20 to 50, and the source runs from 10 to 40. The
    // flip flags stay 0, so such a target is not mirrored.
    const RECTL ordered{request.destination.left, request.destination.top, request.destination.right,
                        request.destination.bottom};
    request.sourceRect = sourceAt(sourcePoint, ordered);
    return sendRasterBlit(request);
}
