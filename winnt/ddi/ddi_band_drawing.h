// The band path of the drawing DDI functions: the engine draws the call
// into the device's band bitmap, piece by piece of the clip that lies in
// the current band, rectangles and paths scaled to the band's resolution
// while the peripheral chain scales the page. Each answers the result of
// the last engine call it made, TRUE when it made none (no band bitmap, or
// nothing of the clip in the band); every clip and path it made is
// released and the caller's clip restored before it returns.
#pragma once

#include "platform/gdi/drawing_objects.h"
#include "platform/gdi/surface_object.h"

class GRenderDeviceNT;

BOOL strokePathOnBand(GRenderDeviceNT& device, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                      POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
BOOL fillPathOnBand(GRenderDeviceNT& device, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                    MIX mix, FLONG flOptions);
BOOL strokeAndFillPathOnBand(GRenderDeviceNT& device, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                             BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg,
                             MIX mixFill, FLONG flOptions);
BOOL paintOnBand(GRenderDeviceNT& device, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
BOOL bitBltOnBand(GRenderDeviceNT& device, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                  RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
BOOL stretchBltOnBand(GRenderDeviceNT& device, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask);
BOOL stretchBltROPOnBand(GRenderDeviceNT& device, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                         XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                         POINTL* pptlMask, BRUSHOBJ* pbo, DWORD rop4);
BOOL copyBitsOnBand(GRenderDeviceNT& device, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                    POINTL* pptlSrc);
BOOL realizeBrushOnBand(GRenderDeviceNT& device, BRUSHOBJ* pbo, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                        XLATEOBJ* pxlo, ULONG iHatch);
/// Text drawn into the band (everything rasterised); with text forced
/// black any colour but white draws black. FALSE when the bitmap of scaled
/// text cannot be made.
BOOL textOutOnBand(GRenderDeviceNT& device, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                   RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
/// Text as commands while graphics go into bands: the string, its clip and
/// its glyphs are placed on the page (moved down by the band's origin) for
/// the call and put back after it. A string whose clip only marks the band
/// goes out once, in the first band it meets, without that clip.
BOOL textOutAsCommands(GRenderDeviceNT& device, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, BRUSHOBJ* pboFore,
                       BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
