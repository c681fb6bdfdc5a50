// The device's path operations: a path becomes one graphic with the bundle
// of the call, sent into the chain or collected while the application holds
// a path bracket open; brushes are realised into records the engine keeps.
#include "winnt/device/render_device_nt.h"

#include "framework/core/counted_ptr.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/fill_mode.h"
#include "graphics/graphic_bundle.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "winnt/device/path_conversion.h"
#include "winnt/device/path_nt.h"
#include "winnt/device/realized_brush.h"

#include <memory>
#include <optional>

namespace {

constexpr MIX kRenderDeviceNTDrawingNoMix = 0xFFFF;
constexpr WORD kCopyPen = 13;
constexpr BOOL kRenderDeviceNTDrawingRefused = static_cast<BOOL>(0xFFFFFFFF);
/// The pixels of a path are worked out in a buffer the device keeps; one a
/// flattened curve widened past this many points is let go again.
constexpr size_t kKeptPathPoints = 4096;

using Part = GDrawingPartCache::Part;

/// The fill rule of fill options that name one: even-odd wins over winding.
GFillMode* fillModeOf(FLONG options) {
    return new GFillMode((options & FP_ALTERNATEMODE) ? 0 : 1, 0);
}

/// Whether `made` is what its inputs ask for: a paint that could not be
/// made (memory ran out) leaves a pen or brush without one, which is not
/// kept for later calls.
bool isWhole(Part part, const GPartKey& key, const GAttribute& made) {
    if (key[0] == 0)
        return true;
    if (part == Part::kPen)
        return made.isA() != GNoPen::kClassNumber;
    if (part == Part::kBrush)
        return made.isA() != GNoBrush::kClassNumber;
    return true;
}

/// The part the last call made from the same inputs, else a new one, kept
/// for the next call when its inputs are known. A part the cache may keep
/// comes from the heap: kept for many pages, it would hold its chunk of the
/// page arena with it. A part with inputs that could not be made as they ask
/// clears `lasting`.
template <class Make>
GAttribute* sharedPart(GDrawingPartCache& cache, Part part, const std::optional<GPartKey>& key, bool& lasting,
                       Make&& make) {
    if (key) {
        if (GAttribute* kept = cache.reuse(part, *key))
            return kept;
    }
    std::optional<GPageArena::HeapScope> heap;
    if (key)
        heap.emplace();
    GAttribute* made = make();
    if (key && made && isWhole(part, *key, *made))
        cache.keep(part, *key, made);
    else if (key)
        lasting = false;
    return made;
}

}  // namespace

GDrawingContext GRenderDeviceNT::drawingContext(const CLIPOBJ* clip) const {
    GDrawingContext context = drawingContextWithoutResolution(clip);
    context.xResolution = xResolution();
    context.yResolution = yResolution();
    return context;
}

GDrawingContext GRenderDeviceNT::drawingContextWithoutResolution(const CLIPOBJ* clip) const {
    GDrawingContext context;
    context.colourForced = isColourForced();
    context.forcedColour = forcedColour();
    context.textForcedBlack = isTextForcedBlack();
    if (clip && clip->iDComplexity == DC_COMPLEX)
        context.writerTakesComplexClips = writerTakesComplexClips();
    context.applicationClip = currentClip();
    context.bandTop = fClipBandTop;
    context.bandRows = fClipBandRows;
    return context;
}

GDrawingPartList GRenderDeviceNT::drawingParts(CLIPOBJ* clip, BRUSHOBJ* fillBrush, POINTL* brushOrigin,
                                               BRUSHOBJ* strokeBrush, LINEATTRS* lineAttrs, XFORMOBJ* transform,
                                               MIX mix, bool& lasting) {
    // The resolution, which the DEVMODE's settings answer at a cost, is
    // looked up only for a pen that is made: no other part or key reads it.
    const GDrawingContext context = drawingContextWithoutResolution(clip);
    GDrawingPartCache& cache = fDrawingParts;
    GDrawingPartList parts{};
    auto at = [&parts](Part part) -> GAttribute*& { return parts[static_cast<size_t>(part)]; };
    at(Part::kClip) =
        sharedPart(cache, Part::kClip, clipKey(context, clip), lasting, [&] { return makeClip(context, clip); });
    at(Part::kBrush) = sharedPart(cache, Part::kBrush, fillBrushKey(context, fillBrush), lasting,
                                  [&] { return makeFillBrush(context, fillBrush, brushOrigin, mix); });
    at(Part::kPen) = sharedPart(cache, Part::kPen, penKey(strokeBrush, lineAttrs), lasting, [&] {
        GDrawingContext penContext = context;
        penContext.xResolution = xResolution();
        penContext.yResolution = yResolution();
        return makePen(penContext, strokeBrush, brushOrigin, mix, lineAttrs, transform);
    });
    at(Part::kJoint) =
        sharedPart(cache, Part::kJoint, jointKey(lineAttrs), lasting, [&] { return makeJoint(lineAttrs); });
    at(Part::kCap) = sharedPart(cache, Part::kCap, capKey(lineAttrs), lasting, [&] { return makeCap(lineAttrs); });
    if (isColourForced()) {
        // The forced dither is drawn transparently over what lies beneath.
        const WORD copy = writerRasterOperation(kCopyPen);
        const WORD value = static_cast<WORD>(((copy >> 8) | 0xA0) << 8 | (copy & 0xFF));
        at(Part::kRasterOperation) = sharedPart(cache, Part::kRasterOperation, GPartKey{1, value}, lasting,
                                                [&] { return rawRopAttribute(value).release(); });
    } else if (mix != kRenderDeviceNTDrawingNoMix) {
        at(Part::kRasterOperation) = sharedPart(cache, Part::kRasterOperation, GPartKey{2, static_cast<LONG>(mix)},
                                                lasting, [&] { return ropAttribute(mix).release(); });
    }
    return parts;
}

std::unique_ptr<GGraphicBundle> GRenderDeviceNT::buildDrawingBundle(CLIPOBJ* clip, BRUSHOBJ* fillBrush,
                                                                    POINTL* brushOrigin, BRUSHOBJ* strokeBrush,
                                                                    LINEATTRS* lineAttrs, XFORMOBJ* transform,
                                                                    MIX mix) {
    bool lasting = true;
    return std::unique_ptr<GGraphicBundle>(
        bundleOfParts(drawingParts(clip, fillBrush, brushOrigin, strokeBrush, lineAttrs, transform, mix, lasting)));
}

GCountedRef GRenderDeviceNT::pathBundle(CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* strokeBrush,
                                        LINEATTRS* lineAttrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix,
                                        FLONG fillOptions) {
    const FLONG rule = fillOptions & (FP_ALTERNATEMODE | FP_WINDINGMODE);
    auto parts = [&](bool& lasting) {
        GDrawingPartList list =
            drawingParts(clip, fillBrush, brushOrigin, strokeBrush, lineAttrs, transform, mix, lasting);
        // A call without a rule has no fill-mode part.
        if (rule != 0) {
            list[static_cast<size_t>(Part::kFillMode)] =
                sharedPart(fDrawingParts, Part::kFillMode, GPartKey{static_cast<LONG>(rule)}, lasting,
                           [&] { return fillModeOf(rule); });
        }
        return list;
    };
    const std::optional<GDrawingKey> key =
        drawingKey(drawingContextWithoutResolution(clip), clip, fillBrush, strokeBrush, lineAttrs, mix, rule);
    if (key)
        return fLastPathBundle.bundleFor(*key, parts);
    bool lasting = true;
    return GCountedRef(bundleOfParts(parts(lasting)));
}

BOOL GRenderDeviceNT::drawPath(GPathNT* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* strokeBrush,
                               LINEATTRS* lineAttrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix,
                               FLONG fillOptions) {
    if (checkCallOrder(DdiOperation::kDrawing) != 0 || isAborted() || !path)
        return TRUE;
    GPathGraphic* group = pathBracketDepth() != 0 ? openPathGroup() : nullptr;
    GCountedRef bundle;
    if (!group)
        bundle = pathBundle(clip, transform, strokeBrush, lineAttrs, fillBrush, brushOrigin, mix, fillOptions);
    std::unique_ptr<GGraphic> graphic(pathToGraphic(*path, static_cast<GGraphicBundle*>(bundle.get()), fPathPoints));
    if (fPathPoints.capacity() > kKeptPathPoints)
        std::vector<GPoint>().swap(fPathPoints);
    // A bundle that is not kept has the graphic as its one holder from here,
    // so a stage may add to it in place.
    bundle.reset();
    if (!graphic)
        return TRUE;
    if (group) {
        graphic->makeSelfContained();
        group->add(graphic.release());
        return TRUE;
    }
    if (const WORD status = sendDrawingCommand(std::move(graphic))) {
        failWith(status);
        return kRenderDeviceNTDrawingRefused;
    }
    return TRUE;
}

BOOL GRenderDeviceNT::strokePath(GPathNT* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                                 POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
    return drawPath(path, clip, transform, brush, line, nullptr, brushOrigin, mix, 0);
}

BOOL GRenderDeviceNT::fillPath(GPathNT* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                               FLONG options) {
    return drawPath(path, clip, nullptr, nullptr, nullptr, brush, brushOrigin, mix, options);
}

BOOL GRenderDeviceNT::strokeAndFillPath(GPathNT* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* stroke,
                                        LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix,
                                        FLONG options) {
    return drawPath(path, clip, transform, stroke, line, fill, brushOrigin, mix, options);
}

BOOL GRenderDeviceNT::paint(CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
    GPathNT outline(CLIPOBJ_ppoGetPath(clip), true);
    return drawPath(&outline, nullptr, nullptr, nullptr, nullptr, brush, brushOrigin, mix, 0);
}

BOOL GRenderDeviceNT::realizeBrush(BRUSHOBJ* brush, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* translate, ULONG hatch) {
    if (checkCallOrder(DdiOperation::kRealizeBrush) != 0)
        return FALSE;
    return fillRealizedBrush(brush, pattern, translate, hatch);
}
