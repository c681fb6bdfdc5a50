/*
 * Turns the engine's brush, line and clip objects into the brushes, pens, joints, caps and clips
 * of a drawing command. Brushes and pens start from a paint, which `withPaint` holds while the
 * part is built around it. `makePen` sorts lines into plain, geometric, alternate and cosmetic
 * ones, and the three dashed kinds end in `dashedPen`. `makeClip` prefers the application's clip,
 * then goes by the clip object's complexity to the page, a rectangle list or an outline path. No
 * state is kept here between calls.
 */
#include "winnt/device/drawing_attributes_nt.h"

#include "framework/core/counted_ptr.h"
#include "framework/core/real.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/dither_pattern.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_paint.h"
#include "graphics/rgb_color.h"
#include "winnt/device/path_conversion.h"
#include "winnt/device/path_nt.h"
#include "winnt/device/realized_brush.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr ULONG kDrawingAttributesNTWhite = 0xFFFFFF;
// Exactly 100 rectangles still go out as rectangles; from 101 on, a limited clip becomes its
// outline path.
constexpr ULONG kRectangleLimit = 100;
constexpr ULONG kRectanglesPerCall = 8;
constexpr SHORT kMaxDash = 0x7FFF;
/// No pen has more dashes than this; a longer style is cut.
constexpr ULONG kMaxStyleEntries = 0x7FFF;

// Reads red from bits 16-23, green from 8-15 and blue from 0-7, so 0xFF8000 is red 255, green 128,
// blue 0. This is the reverse of the byte order of `forcedColour`.
GColorPaint* solidPaint(ULONG colour) {
    std::unique_ptr<GRGBColor> rgb(new (std::nothrow) GRGBColor(
        static_cast<BYTE>(colour >> 16), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour), 255));
    if (!rgb)
        return nullptr;
    auto* paint = new (std::nothrow) GColorPaint(rgb.get());
    // The paint owns the colour from here on; if no paint was made, the unique pointer still holds
    // the colour and frees it.
    if (paint)
        rgb.release();
    return paint;
}

/// A part made around `paint`: the part takes its own claim; without a part
/// the paint goes.
template <class Make>
auto withPaint(GPaint* paint, Make&& make) -> decltype(make()) {
    // The part is finished before `hold` is destroyed, so it has its own claim on the paint by the
    // time this one goes.
    const GCountedRef hold(paint);
    return make();
}

/// A whole number of the float, truncated toward zero and held to
/// 0..0x7FFF; not-a-number is 0.
SHORT drawingAttributesNTTruncated(FLOATL value) {
    // For example, 2.9 gives 2, -3 gives 0 and 40000 gives 32767.
    return static_cast<SHORT>(std::clamp<LONG>(realToLong(real(value)), 0, kMaxDash));
}

// Keeps a thin line visible to the pen: a geometric width of 0.4 truncates to 0 and comes out as
// 1.
SHORT atLeastOne(SHORT width) {
    return width <= 0 ? SHORT{1} : width;
}

/// The low 16 bits of a cosmetic width, held to what a pen carries.
SHORT cosmeticWidth(const LINEATTRS& lineAttrs) {
    // The width is a union: cosmetic lines use its integer member, geometric ones its float.
    // 0x10002 gives 2, 0x18000 leaves 32768 and is held to 32767, and 0 gives 1.
    return atLeastOne(static_cast<SHORT>(std::min<LONG>(lineAttrs.elWidth.l & 0xFFFF, kMaxDash)));
}

SHORT scaledDash(LONG unit, LONG entry) {
    // The product is formed in 64 bits so that a large entry saturates: unit 24 times 3 is 72,
    // while 24 times 2000 is 48000 and becomes 32767.
    const std::int64_t dash = std::int64_t{unit} * entry;
    return static_cast<SHORT>(std::clamp<std::int64_t>(dash, 0, kMaxDash));
}

/// The dashes of a style, rotated by one entry when the style starts with
/// its gap; the offset is then the first dash.
GPen* dashedPen(std::vector<SHORT> dashes, FLONG flags, SHORT width, GPaint* paint) {
    SHORT offset = 0;
    if ((flags & LA_STARTGAP) && !dashes.empty()) {
        // Rotating the reversed range by one moves the last entry to the front. A style of gap 3,
        // dash 5 becomes {5, 3} with offset 5: the offset steps over the leading dash, so the line
        // still begins with its gap of 3.
        std::rotate(dashes.rbegin(), dashes.rbegin() + 1, dashes.rend());
        offset = dashes.front();
    }
    std::unique_ptr<SHORT[]> array(new (std::nothrow) SHORT[dashes.size() ? dashes.size() : 1]);
    if (!array)
        return nullptr;
    std::copy(dashes.begin(), dashes.end(), array.get());
    auto* pen = new (std::nothrow)
        GDashedPen(array.get(), static_cast<DWORD>(dashes.size()), width, paint, offset, 0);
    // The pen owns the array once it exists; otherwise the unique pointer frees it on return.
    if (pen)
        array.release();
    return pen;
}

// Bounds the loops over `pstyle`, so a null style must count as 0 whatever `cstyle` says.
ULONG styleCount(const LINEATTRS& lineAttrs) {
    return lineAttrs.pstyle ? std::min(lineAttrs.cstyle, kMaxStyleEntries) : 0;
}

SHORT sixteenBit(LONG value) {
    return static_cast<SHORT>(std::clamp<LONG>(value, -32768, 32767));
}

GRect drawingAttributesNTOrderedRect(const RECTL& r) {
    return GRect{sixteenBit(std::min(r.left, r.right)), sixteenBit(std::min(r.top, r.bottom)),
                 sixteenBit(std::max(r.left, r.right)), sixteenBit(std::max(r.top, r.bottom))};
}

}  // namespace

GPaint* fillPaint(BRUSHOBJ* brush) {
    if (!brush)
        return nullptr;
    if (brush->iSolidColor != kNotSolid)
        return solidPaint(brush->iSolidColor);
    // A brush realised before is used as it is; otherwise the engine is asked for it, which can
    // lead to a call into the driver's own brush realisation. If that gives nothing, the paint is
    // null.
    const void* realized = brush->pvRbrush ? brush->pvRbrush : BRUSHOBJ_pvGetRbrush(brush);
    return realized ? paintFromRealizedBrush(*static_cast<const GRealizedBrush*>(realized)) : nullptr;
}

GPaint* textPaint(const GDrawingContext& context, BRUSHOBJ* brush) {
    if (brush && context.textForcedBlack && brush->iSolidColor != kNotSolid) {
        // The top byte is masked off before the comparison with white. Near-white such as 0xFFFFFE
        // turns black, and patterned brushes skip this branch and keep their paint.
        const ULONG colour = brush->iSolidColor & kDrawingAttributesNTWhite;
        return solidPaint(colour == kDrawingAttributesNTWhite ? kDrawingAttributesNTWhite : 0);
    }
    return fillPaint(brush);
}

namespace {

GBrush* forcedDitherBrush(const GDrawingContext& context) {
    const DWORD word = context.forcedColour;
    // Red comes from the low byte here, so the word 0x0000FF is pure red; `solidPaint` would read
    // the same word as blue.
    const GRGBColor colour(static_cast<BYTE>(word), static_cast<BYTE>(word >> 8), static_cast<BYTE>(word >> 16), 255);
    GBitmap dither;
    if (makeDitherPatternBitmap(dither, colour).isNull())
        return nullptr;
    auto* paint = new (std::nothrow) GRasterPaint(dither, 0, 1);
    // `withPaint` calls the lambda even for a null paint, so the lambda has to test it.
    return withPaint(paint, [&] { return paint ? new (std::nothrow) GBrush(paint, 0) : nullptr; });
}

// A missing paint, whether from no brush or from a failed realisation, still gives a part,
// `GNoBrush`, so null from here means that the allocation failed.
GBrush* brushOf(GPaint* paint) {
    if (!paint)
        return new (std::nothrow) GNoBrush;
    return withPaint(paint, [&] { return new (std::nothrow) GBrush(paint, 0); });
}

}  // namespace

// A forced colour is tested first and so applies even when the call has no brush.
GBrush* makeFillBrush(const GDrawingContext& context, BRUSHOBJ* brush, POINTL*, MIX) {
    return context.colourForced ? forcedDitherBrush(context) : brushOf(fillPaint(brush));
}

GBrush* makeTextBrush(const GDrawingContext& context, BRUSHOBJ* brush) {
    return context.colourForced ? forcedDitherBrush(context) : brushOf(textPaint(context, brush));
}

GPen* makePen(const GDrawingContext& context, BRUSHOBJ* brush, POINTL*, MIX, LINEATTRS* lineAttrs, XFORMOBJ*) {
    GPaint* paint = brush ? fillPaint(brush) : nullptr;
    if (!paint)
        return new (std::nothrow) GNoPen;
    // Stands in for missing line attributes: no style, no flags and width 0, which `cosmeticWidth`
    // raises to 1.
    const LINEATTRS plain{};
    const LINEATTRS& line = lineAttrs ? *lineAttrs : plain;
    return withPaint(paint, [&]() -> GPen* {
        if (!line.pstyle && !(line.fl & LA_ALTERNATE)) {
            const SHORT width = (line.fl & LA_GEOMETRIC) ? atLeastOne(drawingAttributesNTTruncated(line.elWidth.e)) : cosmeticWidth(line);
            return new (std::nothrow) GPen(width, paint, 0);
        }
        // Tested before the alternate flag, so a line with both flags takes its width and dashes
        // from the float members.
        if (line.fl & LA_GEOMETRIC)
            return makeGeometricDashedPen(line, paint);
        if (line.fl & LA_ALTERNATE)
            return makeAlternatePen(line, paint);
        return makeCosmeticDashedPen(context, line, paint);
    });
}

GPen* makeGeometricDashedPen(const LINEATTRS& lineAttrs, GPaint* paint) {
    std::vector<SHORT> dashes;
    for (ULONG i = 0; i < styleCount(lineAttrs); ++i)
        dashes.push_back(drawingAttributesNTTruncated(lineAttrs.pstyle[i].e));
    return dashedPen(std::move(dashes), lineAttrs.fl, atLeastOne(drawingAttributesNTTruncated(lineAttrs.elWidth.e)), paint);
}

GPen* makeAlternatePen(const LINEATTRS& lineAttrs, GPaint* paint) {
    // Passing no flags keeps `dashedPen` from rotating the single dash or setting an offset, even
    // if the line asks to start with a gap.
    return dashedPen({1}, 0, cosmeticWidth(lineAttrs), paint);
}

// The engine draws a cosmetic line's dashes in bands, and on its own page,
// by the style step GDIINFO gives it: the pen's dashes take the same unit,
// so that a page looks the same in every rendering.
LONG styleUnit(const GDrawingContext& context) {
    // Integer division throughout: 600 by 600 dpi gives 24 pixels, 600 by 300 gives 450 / 25 = 18.
    // An average below 25 dpi gives 0, and with it dashes of 0.
    return ((context.xResolution + context.yResolution) / 2) / kStyleUnitsPerInch;
}

GPen* makeCosmeticDashedPen(const GDrawingContext& context, const LINEATTRS& lineAttrs, GPaint* paint) {
    const LONG unit = styleUnit(context);
    std::vector<SHORT> dashes;
    for (ULONG i = 0; i < styleCount(lineAttrs); ++i)
        dashes.push_back(scaledDash(unit, lineAttrs.pstyle[i].l));
    return dashedPen(std::move(dashes), lineAttrs.fl, 1, paint);
}

GJoint* makeJoint(const LINEATTRS* lineAttrs) {
    if (!lineAttrs)
        return nullptr;
    switch (lineAttrs->iJoin) {
    case JOIN_ROUND: return new (std::nothrow) GJoint(1, 0);
    case JOIN_BEVEL: return new (std::nothrow) GJoint(2, 0);
    case JOIN_MITER: return new (std::nothrow) GMiterJoint(lineAttrs->eMiterLimit, 0);
    default: return new (std::nothrow) GJoint(3, 0);
    }
}

// `ENDCAP_BUTT` has no case of its own and takes the default, as an unknown value does.
GCap* makeCap(const LINEATTRS* lineAttrs) {
    if (!lineAttrs)
        return nullptr;
    switch (lineAttrs->iEndCap) {
    case ENDCAP_ROUND: return new (std::nothrow) GCap(0, 0);
    case ENDCAP_SQUARE: return new (std::nothrow) GCap(1, 0);
    default: return new (std::nothrow) GCap(2, 0);
    }
}

GClip* makeClip(const GDrawingContext& context, CLIPOBJ* clip) {
    // The context just borrows its clip, while the caller owns what it gets, hence the copy.
    if (context.applicationClip)
        return static_cast<GClip*>(context.applicationClip->copy());
    if (!clip || clip->iDComplexity == DC_TRIVIAL)
        return new (std::nothrow) GClipToPage;
    if (clip->iDComplexity == DC_RECT)
        return new (std::nothrow) GClipToRectangle(drawingAttributesNTOrderedRect(clip->rclBounds), 0, 0, 0);
    if (clip->iDComplexity != DC_COMPLEX)
        return nullptr;
    // Must come before the other complex cases: the region is in band coordinates here, and the
    // functions below do not move it onto the page.
    if (context.bandRows > 0)
        return clipFromBandRectangles(context, clip);
    if (!context.writerTakesComplexClips)
        return clipFromRectangles(clip, false);
    if (clip->iMode == TC_RECTANGLES)
        return clipFromRectangles(clip, true);
    return clip->iMode == TC_PATHOBJ ? clipFromPath(clip) : nullptr;
}

namespace {

/// Every rectangle of an enumeration the caller started, as the engine
/// enumerates them.
std::vector<RECTL> regionRectangles(CLIPOBJ* clip) {
    // Laid out as the engine's enumeration buffer, a count followed by the rectangles, which is
    // why the address of `c` is passed with the size of the whole struct.
    struct {
        ULONG c;
        RECTL arcl[kRectanglesPerCall];
    } chunk{};
    std::vector<RECTL> rectangles;
    BOOL more = TRUE;
    while (more) {
        // With 20 rectangles the loop runs three times, for 8, 8 and 4. The count is held to the
        // array's size before copying, and a zero count ends the loop even if more is announced,
        // which would otherwise let it spin.
        more = CLIPOBJ_bEnum(clip, sizeof(chunk), &chunk.c);
        const ULONG got = std::min(chunk.c, kRectanglesPerCall);
        if (got == 0)
            break;
        rectangles.insert(rectangles.end(), chunk.arcl, chunk.arcl + got);
    }
    return rectangles;
}

}  // namespace

std::vector<RECTL> clipRectangles(CLIPOBJ* clip) {
    // The start has to come before `regionRectangles`, which reads on from wherever the
    // enumeration stands.
    CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
    return regionRectangles(clip);
}

GClip* clipFromRectangles(CLIPOBJ* clip, bool limited) {
    // With a limit, the engine answers the count, or 0xFFFFFFFF if there are more, which also
    // passes the test below as an unsigned value. Without a limit the count is not used and no
    // path is substituted.
    const ULONG count = CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, limited ? kRectangleLimit : 0);
    if (limited && count > kRectangleLimit)
        return clipFromPath(clip);
    std::vector<GRect> rectangles;
    for (const RECTL& rect : regionRectangles(clip))
        rectangles.push_back(drawingAttributesNTOrderedRect(rect));
    return new (std::nothrow) GClipToRectangle(rectangles, 0, 0, 0);
}

GClip* clipFromBandRectangles(const GDrawingContext& context, CLIPOBJ* clip) {
    std::vector<GRect> rectangles;
    for (RECTL rect : clipRectangles(clip)) {
        // Cut first, in band coordinates, then moved: with `bandTop` 1000 and `bandRows` 256, rows
        // 200 to 300 become 200 to 256 and then 1200 to 1256. Rectangles left empty by the cut are
        // dropped before the move.
        rect.top = std::max<LONG>(rect.top, 0);
        rect.bottom = std::min(rect.bottom, context.bandRows);
        if (rect.top >= rect.bottom || rect.left >= rect.right)
            continue;
        rect.top += context.bandTop;
        rect.bottom += context.bandTop;
        rectangles.push_back(drawingAttributesNTOrderedRect(rect));
    }
    return new (std::nothrow) GClipToRectangle(rectangles, 0, 0, 0);
}

GClip* clipFromPath(CLIPOBJ* clip) {
    GPathNT outline(CLIPOBJ_ppoGetPath(clip), true);
    GGraphic* graphic = pathToGraphic(outline, nullptr);
    if (!graphic)
        return nullptr;
    // From here until the clip exists, the graphic belongs to this function, so both failure exits
    // delete what they hold.
    auto* path = dynamic_cast<GPathGraphic*>(graphic);
    if (!path) {
        // A one-rectangle outline converts to a rectangle; a clip wants a path.
        auto* wrapper = new (std::nothrow) GPathGraphic(nullptr, 0);
        if (!wrapper) {
            delete graphic;
            return nullptr;
        }
        wrapper->add(graphic);
        path = wrapper;
    }
    auto* result = new (std::nothrow) GClipToPath(path, 0, 0, 0);
    if (!result)
        delete path;
    return result;
}
