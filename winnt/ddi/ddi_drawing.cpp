#include "winnt/services/export_frame.h"
#include "winnt/ddi/ddi_band_drawing.h"
#include "winnt/ddi/ddi_functions.h"
#include "winnt/ddi/ddi_routing.h"
#include "winnt/ddi/pdev_record.h"
#include "winnt/device/drawing_attributes_nt.h"
#include "winnt/device/render_device_nt.h"

#include "framework/core/real.h"
#include "platform/gdi/surfaces.h"
#include "winnt/device/path_nt.h"
#include "winnt/device/staircase_path.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

constexpr ULONG kDdiDrawingWhite = 0xFFFFFFFF;
/// The engine's clipped lines are fetched into a buffer of this size.
constexpr ULONG kClipLineBytes = 832;

/// A drawing call: FALSE without a device; once the device is known the
/// result is preset to TRUE, which the band path answers when it draws
/// nothing; otherwise the answer of the path taken.
template <class DevicePath, class BandPath>
BOOL drawThroughDevice(SURFOBJ* pso, DdiCallKind kind, DevicePath&& onDevice, BandPath&& onBand) {
    return runInDdiFrame(FALSE, [&](BOOL& result) {
        GRenderDeviceNT* device = deviceOf(pso);
        if (!device)
            return;
        result = TRUE;  // what an exception in either path leaves
        const GPageArena::Scope arena(device->pageArena());
        result = routesToBandBitmap(*device, kind) ? onBand(*device) : onDevice(*device);
    });
}

struct ClipDeleter {
    void operator()(CLIPOBJ* clip) const { EngDeleteClip(clip); }
};
using OwnedClip = std::unique_ptr<CLIPOBJ, ClipDeleter>;

/// A clip of the driver's own to one rectangle, its edges as given.
OwnedClip rectangleClip(const RECTL& bounds) {
    OwnedClip clip(EngCreateClip());
    if (clip) {
        clip->rclBounds = bounds;
        clip->iDComplexity = DC_RECT;
        clip->iFComplexity = FC_RECT;
        clip->iMode = TC_RECTANGLES;
        clip->fjOptions = 0;
    }
    return clip;
}

LONG heldToLong(std::int64_t value) {
    return static_cast<LONG>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

/// The point of pixel `index` along a line from `from` whose extent on
/// this axis is `delta` and on its major axis `major`.
FIX pointAlong(FIX from, LONG delta, LONG index, LONG major) {
    return heldToLong(std::int64_t{from} + scaleRun(delta, index, major));
}

/// The runs of a path's lines inside a complex clip as a path of separate
/// line segments, which holds none when no run lies inside; null when the
/// path cannot be built.
std::unique_ptr<GPathNT> clippedRuns(PATHOBJ* ppo, CLIPOBJ* pco, SURFOBJ* pso, LINEATTRS* lineAttrs,
                                     bool& any) {
    GPathNT wrapper(ppo, false);
    auto runs = std::make_unique<GPathNT>();
    alignas(CLIPLINE) BYTE buffer[kClipLineBytes];
    auto* line = reinterpret_cast<CLIPLINE*>(buffer);
    any = false;
    wrapper.enumStartClipLines(pco, pso, lineAttrs);
    BOOL more = TRUE;
    while (more) {
        more = wrapper.enumClipLines(kClipLineBytes, line);
        const POINTFIX a = line->ptfxA;
        const std::int64_t dx = std::int64_t{line->ptfxB.x} - a.x, dy = std::int64_t{line->ptfxB.y} - a.y;
        const LONG major = heldToLong(std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy));
        const RUN* run = line->arun;
        const ULONG count = std::min<ULONG>(line->c, (kClipLineBytes - offsetof(CLIPLINE, arun)) / sizeof(RUN));
        for (ULONG i = 0; i < count; ++i) {
            const POINTFIX end{pointAlong(a.x, heldToLong(dx), run[i].iStop, major),
                               pointAlong(a.y, heldToLong(dy), run[i].iStop, major)};
            if (!runs->moveTo(pointAlong(a.x, heldToLong(dx), run[i].iStart, major),
                              pointAlong(a.y, heldToLong(dy), run[i].iStart, major)) ||
                !runs->polyLineTo(&end, 1))
                return nullptr;
            any = true;
        }
    }
    return runs;
}

/// The corners of a closed axis-aligned rectangle delivered in one record
/// (4 points, or 5 with the first repeated); false for any other path.
bool wholeRectangle(PATHOBJ* ppo, POINTFIX corners[4]) {
    PATHOBJ_vEnumStart(ppo);
    PATHDATA record{};
    if (PATHOBJ_bEnum(ppo, &record) || !record.pptfx || !(record.flags & PD_CLOSEFIGURE) ||
        (record.flags & PD_BEZIERS))
        return false;
    const POINTFIX* p = record.pptfx;
    const bool closingFifth = record.count == 5 && p[4].x == p[0].x && p[4].y == p[0].y;
    if (record.count != 4 && !closingFifth)
        return false;
    const bool across = p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[3].x && p[1].x == p[2].x;
    const bool down = p[0].y == p[3].y && p[1].y == p[2].y && p[0].x == p[1].x && p[2].x == p[3].x;
    std::copy(p, p + 4, corners);
    return across || down;
}

// A writer that cannot clip to the region still fills it: the region's own
// outline, cut to the rectangle that was to be filled.
BOOL fillRegionInRectangle(GRenderDeviceNT& device, const POINTFIX p[4], CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* origin,
                           MIX mix, FLONG options) {
    GPathNT region(CLIPOBJ_ppoGetPath(pco), true);
    const OwnedClip clip = rectangleClip(RECTL{p[0].x >> 4, p[0].y >> 4, p[2].x >> 4, p[2].y >> 4});
    if (!clip)
        return FALSE;
    return device.fillPath(&region, clip.get(), pbo, origin, mix, options);
}

/// Whether two pixel rectangles share a pixel.
bool meets(const RECTL& a, const RECTL& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/// The pixels a fill of the path can touch: its bounds, a pixel wider on
/// every side.
RECTL fillReach(GPathNT& path) {
    RECTFX bounds{};
    path.bounds(bounds);
    return RECTL{(bounds.xLeft >> 4) - 1, (bounds.yTop >> 4) - 1, (bounds.xRight >> 4) + 2,
                 (bounds.yBottom >> 4) + 2};
}

/// The pixels a stroke of the path can touch: a fill's, widened on every
/// side by as far as a wide pen's square caps and mitred joins reach.
RECTL strokeReach(GPathNT& path, const LINEATTRS* lineAttrs) {
    RECTL reach = fillReach(path);
    if (!lineAttrs || !(lineAttrs->fl & LA_GEOMETRIC))
        return reach;
    // Computed in the engine's reals, which the kernel-mode library must use.
    // The comparisons also take a damaged width or limit (not a number) as
    // none, and an endless one as the largest reach.
    const real zero(std::int32_t{0});
    const real squareCorner = real(std::int32_t{3}) / real(std::int32_t{2});  // past the root of 2
    constexpr std::int64_t kFarthest = 1'000'000'000;
    const real width = real(lineAttrs->elWidth.e) > zero ? real(lineAttrs->elWidth.e) : zero;
    const real limit = real(lineAttrs->eMiterLimit) > squareCorner ? real(lineAttrs->eMiterLimit) : squareCorner;
    const std::int64_t spread = realToLong(width / real(std::int32_t{2}) * limit);
    const LONG extent = heldToLong(std::min(spread, kFarthest) + 1);
    return RECTL{reach.left - extent, reach.top - extent, reach.right + extent, reach.bottom + extent};
}

// A writer that cannot clip to the region gets the drawing once for each of
// the region's rectangles that `reach` meets, cut to that rectangle: the
// rectangles do not overlap, so every raster operation reaches each pixel
// once. A drawing the region hides altogether has nothing to print and has
// succeeded; the first refusal ends the pieces.
template <class Draw>
BOOL drawInEachRectangle(CLIPOBJ* pco, const RECTL& reach, Draw&& draw) {
    for (const RECTL& rectangle : clipRectangles(pco)) {
        if (!meets(rectangle, reach))
            continue;
        const OwnedClip piece = rectangleClip(rectangle);
        if (!piece)
            return FALSE;
        if (const BOOL result = draw(piece.get()); result != TRUE)
            return result;
    }
    return TRUE;
}

/// A blit that only paints the brush (both raster operations use pattern
/// and destination alone, and nothing else is given) as a fill of the clip
/// region; FALSE when it cannot be one.
bool blitAsRegionFill(GRenderDeviceNT& device, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4,
                      BOOL& result) {
    MIX foreground = 0, background = 0;
    if (!GRenderDeviceNT::rop3ToMix(rop4 & 0xFF, foreground) ||
        !GRenderDeviceNT::rop3ToMix((rop4 >> 8) & 0xFF, background) || psoSrc || psoMask || pxlo || pptlSrc ||
        pptlMask)
        return false;
    std::unique_ptr<GPathNT> path;
    OwnedClip clip;
    if (pco->iMode != TC_RECTANGLES) {
        if (!prclTrg)
            return false;
        path = std::make_unique<GPathNT>(CLIPOBJ_ppoGetPath(pco), true);
        clip = rectangleClip(*prclTrg);
        if (!path->pathObject() || !clip)
            return false;
    } else {
        path = staircasePath(pco);
        if (!path)
            return false;
    }
    result = device.fillPath(path.get(), clip.get(), pbo, pptlBrush, background << 8 | foreground, FP_WINDINGMODE);
    return true;
}

}  // namespace

extern "C" {

BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo,
                     ULONG iHatch) {
    return drawThroughDevice(
        psoTarget, DdiCallKind::kBrush,
        [&](GRenderDeviceNT& device) { return device.realizeBrush(pbo, psoPattern, psoMask, pxlo, iHatch); },
        [&](GRenderDeviceNT& device) { return realizeBrushOnBand(device, pbo, psoPattern, psoMask, pxlo, iHatch); });
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                   LINEATTRS* plineattrs, MIX mix) {
    return drawThroughDevice(pso, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) -> BOOL {
        if (!device.isComplexClipUnsupported(pco)) {
            GPathNT path(ppo, false);
            return device.strokePath(&path, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
        }
        if (!ppo)
            return FALSE;
        if ((plineattrs && (plineattrs->fl & LA_GEOMETRIC)) || (ppo->fl & PO_BEZIERS)) {
            GPathNT path(ppo, false);
            return drawInEachRectangle(pco, strokeReach(path, plineattrs), [&](CLIPOBJ* piece) {
                return device.strokePath(&path, piece, pxo, pbo, pptlBrushOrg, plineattrs, mix);
            });
        }
        bool any = false;
        const std::unique_ptr<GPathNT> runs = clippedRuns(ppo, pco, pso, plineattrs, any);
        if (!runs)
            return FALSE;
        return any ? device.strokePath(runs.get(), nullptr, pxo, pbo, pptlBrushOrg, plineattrs, mix) : TRUE;
    }, [&](GRenderDeviceNT& device) {
        return strokePathOnBand(device, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
    });
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                 FLONG flOptions) {
    return drawThroughDevice(pso, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) -> BOOL {
        GPathNT path(ppo, false);
        if (!device.isComplexClipUnsupported(pco))
            return device.fillPath(&path, pco, pbo, pptlBrushOrg, mix, flOptions);
        if (!ppo)
            return FALSE;
        POINTFIX corners[4];
        if (wholeRectangle(ppo, corners))
            return fillRegionInRectangle(device, corners, pco, pbo, pptlBrushOrg, mix, flOptions);
        return drawInEachRectangle(pco, fillReach(path), [&](CLIPOBJ* piece) {
            return device.fillPath(&path, piece, pbo, pptlBrushOrg, mix, flOptions);
        });
    }, [&](GRenderDeviceNT& device) {
        return fillPathOnBand(device, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
    });
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                          FLONG flOptions) {
    return drawThroughDevice(pso, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) -> BOOL {
        GPathNT path(ppo, false);
        const auto draw = [&](CLIPOBJ* clip) {
            return device.strokeAndFillPath(&path, clip, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill,
                                            flOptions);
        };
        if (!device.isComplexClipUnsupported(pco))
            return draw(pco);
        return ppo ? drawInEachRectangle(pco, strokeReach(path, plineattrs), draw) : FALSE;
    }, [&](GRenderDeviceNT& device) {
        return strokeAndFillPathOnBand(device, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill,
                                       flOptions);
    });
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
    return drawThroughDevice(
        pso, DdiCallKind::kPaint, [&](GRenderDeviceNT& device) { return device.paint(pco, pbo, pptlBrushOrg, mix); },
        [&](GRenderDeviceNT& device) { return paintOnBand(device, pco, pbo, pptlBrushOrg, mix); });
}

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
    return drawThroughDevice(psoTrg, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) {
        BOOL filled = TRUE;
        if (device.isComplexClipUnsupported(pco) &&
            blitAsRegionFill(device, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4,
                             filled))
            return filled;
        return device.bitBlt(psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    }, [&](GRenderDeviceNT& device) {
        return bitBltOnBand(device, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    });
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode) {
    return drawThroughDevice(psoDest, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) {
        return device.stretchBlt(psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
    }, [&](GRenderDeviceNT& device) {
        return stretchBltOnBand(device, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask);
    });
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 POINTL* pptlSrc) {
    if (!deviceOf(psoDest))
        return runInDdiFrame(FALSE, [&](BOOL& result) { result = EngEraseSurface(psoDest, prclDest, kDdiDrawingWhite); });
    return drawThroughDevice(
        psoDest, DdiCallKind::kDrawing,
        [&](GRenderDeviceNT& device) { return device.copyBits(psoSrc, pco, pxlo, prclDest, pptlSrc); },
        [&](GRenderDeviceNT& device) { return copyBitsOnBand(device, psoSrc, pco, pxlo, prclDest, pptlSrc); });
}

BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                      ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
    return drawThroughDevice(psoDest, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) {
        return device.stretchBltROP(psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode,
                                    pbo, rop4);
    }, [&](GRenderDeviceNT& device) {
        return stretchBltROPOnBand(device, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                                   pbo, rop4);
    });
}

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
    return drawThroughDevice(pso, DdiCallKind::kText, [&](GRenderDeviceNT& device) {
        if (device.renderingMode() != GRenderDevice::kGraphicsRasterMode)
            return device.textOut(pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
        return textOutAsCommands(device, pstro, pfo, pco, pboFore, pboOpaque, pptlOrg, mix);
    }, [&](GRenderDeviceNT& device) {
        return textOutOnBand(device, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
    });
}

}  // extern "C"
