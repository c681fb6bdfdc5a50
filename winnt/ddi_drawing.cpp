/*
 * Carries the engine's drawing calls to the device behind their target surface. Each export wraps
 * one device operation in a lambda and passes it, with its call kind, to drawThroughDevice, which
 * finds the device, asks the routing and either runs the lambda or answers TRUE without it.
 * Copying to a surface without a device is the exception, handled before that path is entered. No
 * state is kept between calls.
 */
#include "winnt/ddi_frame.h"
#include "winnt/ddi_functions.h"
#include "winnt/ddi_routing.h"
#include "winnt/pdev_record.h"
#include "winnt/render_device_nt.h"

#include "platform/gdi/surfaces.h"

namespace {

// Given to EngEraseSurface as a colour index; with all bits set, each channel of an RGB surface is
// full.
constexpr ULONG kWhite = 0xFFFFFFFF;

/// A drawing call: FALSE without a device; once the device is known the
/// result is preset to TRUE, which the band path answers, drawing nothing
/// while the device has no band bitmap; the device path answers the
/// operation's result.
template <class Operation>
BOOL drawThroughDevice(SURFOBJ* pso, DdiCallKind kind, Operation&& operation) {
    // FALSE is the starting result, so leaving the lambda early answers FALSE.
    return runInDdiFrame(FALSE, [&](BOOL& result) {
        GRenderDeviceNT* device = deviceOf(pso);
        if (!device)
            return;
        // Must follow the device check; set earlier, it would make a call without a device answer
        // TRUE.
        result = TRUE;
        // The same job can split here: with isRasterMode(0) nonzero and isRasterMode(1) zero, a
        // path fill skips its operation and answers TRUE, while text still runs textOut on the
        // device.
        if (!routesToBandBitmap(*device, kind))
            result = operation(*device);
    });
}

}  // namespace

extern "C" {

// The target surface serves only to find the device and is not passed on; the pattern and mask
// surfaces are.
BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo,
                     ULONG iHatch) {
    return drawThroughDevice(psoTarget, DdiCallKind::kBrush, [&](GRenderDeviceNT& device) {
        return device.realizeBrush(pbo, psoPattern, psoMask, pxlo, iHatch);
    });
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                   LINEATTRS* plineattrs, MIX mix) {
    return drawThroughDevice(pso, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) {
        return device.strokePath(ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
    });
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                 FLONG flOptions) {
    return drawThroughDevice(pso, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) {
        return device.fillPath(ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
    });
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                          FLONG flOptions) {
    return drawThroughDevice(pso, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) {
        return device.strokeAndFillPath(ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill,
                                        flOptions);
    });
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
    return drawThroughDevice(pso, DdiCallKind::kPaint, [&](GRenderDeviceNT& device) {
        return device.paint(pco, pbo, pptlBrushOrg, mix);
    });
}

// Only the target picks the device and the route. The source is handed on as it came, and may be
// null for a raster operation that uses none.
BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
    return drawThroughDevice(psoTrg, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) {
        return device.bitBlt(psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    });
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode) {
    return drawThroughDevice(psoDest, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) {
        return device.stretchBlt(psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
    });
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 POINTL* pptlSrc) {
    // Tested first because drawThroughDevice would answer FALSE here and leave the destination
    // untouched. An STYPE_BITMAP destination, for instance, yields no device: its rectangle is
    // erased, and the source, clip and colour translation go unused. The erase gets a DDI frame of
    // its own, since it bypasses the helper that supplies one.
    if (!deviceOf(psoDest))
        return runInDdiFrame(FALSE, [&](BOOL& result) { result = EngEraseSurface(psoDest, prclDest, kWhite); });
    return drawThroughDevice(psoDest, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) {
        return device.copyBits(psoSrc, pco, pxlo, prclDest, pptlSrc);
    });
}

// Compiled in either mode, although the DDI table lists it only without PD_KERNEL.
BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                      ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
    return drawThroughDevice(psoDest, DdiCallKind::kDrawing, [&](GRenderDeviceNT& device) {
        return device.stretchBltROP(psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode,
                                    pbo, rop4);
    });
}

// The one call here of kind kText, so raster mode 1 decides instead of mode 0. The opaque
// rectangle and its brush travel with the glyphs and take the same route, even where a separate
// fill would take the other.
BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
    return drawThroughDevice(pso, DdiCallKind::kText, [&](GRenderDeviceNT& device) {
        return device.textOut(pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
    });
}

}  // extern "C"
