#include "winnt/ddi/ddi_band_drawing.h"

#include "winnt/device/band_clip_enum_nt.h"
#include "winnt/device/band_surface_nt.h"
#include "winnt/device/drawing_attributes_nt.h"
#include "winnt/device/render_device_nt.h"

#include "platform/gdi/engine_drawing.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/palettes.h"
#include "platform/gdi/string_objects.h"
#include "platform/gdi/surfaces.h"
#include "platform/gdi/translate_objects.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr ULONG kDdiBandDrawingWhite = 0xFFFFFF;
/// Black is entry 0 of every band palette, and 0 in 24 bits.
constexpr ULONG kBlackIndex = 0;
constexpr ROP4 kDdiBandDrawingPatternCopy = 0xF0F0;
constexpr ROP4 kSourceAndDestination = 0x8888;
/// The solid colour of a brush that paints a hatch or a pattern.
constexpr ULONG kPatternBrush = 0xFFFFFFFF;
/// The pattern where the source is black, the destination where it is
/// white.
constexpr ROP4 kPatternThroughBlack = 0xB8B8;

/// Runs `draw` once for each piece of the clip in the band; the result of
/// the last call, TRUE when there was none.
template <class Draw>
BOOL eachPiece(GBandSurfaceNT& band, CLIPOBJ* clip, Draw&& draw) {
    BOOL result = TRUE;
    GBandClipEnumNT pieces(band, clip);
    while (CLIPOBJ* piece = pieces.next())
        result = draw(piece);
    return result;
}

/// A path call on the band: the path and the line scaled for the band are
/// drawn piece by piece, the band's own scale held at 1 meanwhile (the
/// copies are scaled already).
template <class Draw>
BOOL pathOnBand(GRenderDeviceNT& device, PATHOBJ* ppo, CLIPOBJ* pco, LINEATTRS* plineattrs, Draw&& draw) {
    GBandSurfaceNT& band = device.bandSurface();
    SURFOBJ* surface = band.surface();
    if (!surface)
        return TRUE;
    band.markDrawn();
    PATHOBJ* path = ppo;
    band.scalePath(&path);
    LINEATTRS scaledLine{};
    std::vector<FLOAT_LONG> dashes;
    LINEATTRS* line = plineattrs;
    if (plineattrs && band.isScaled() &&
        band.scaleLine(*plineattrs, real(std::int32_t{styleUnit(device.drawingContext(nullptr))}), scaledLine, dashes))
        line = &scaledLine;
    return eachPiece(band, pco, [&](CLIPOBJ* piece) {
        band.pushUnitScale();
        const BOOL result = draw(surface, path, piece, line);
        band.popUnitScale();
        return result;
    });
}

LONG ddiBandDrawingExtent(LONG from, LONG to) {
    return static_cast<LONG>(std::min<long long>(std::llabs(static_cast<long long>(to) - from), INT32_MAX));
}

/// A text foreground forced black for the call: any colour but white.
class ForcedBlackText {
public:
    ForcedBlackText(const GRenderDeviceNT& device, BRUSHOBJ* brush) {
        if (!brush || !device.isTextForcedBlack() || device.paletteColour(brush->iSolidColor) == kDdiBandDrawingWhite)
            return;
        fBrush = brush;
        fKept = brush->iSolidColor;
        brush->iSolidColor = kBlackIndex;
    }
    ~ForcedBlackText() {
        if (fBrush)
            fBrush->iSolidColor = fKept;
    }
    ForcedBlackText(const ForcedBlackText&) = delete;
    ForcedBlackText& operator=(const ForcedBlackText&) = delete;

private:
    BRUSHOBJ* fBrush = nullptr;
    ULONG fKept = 0;
};

/// The glyph positions of a string: its own, or enumerated from the
/// engine; empty when the engine cannot give them.
std::vector<GLYPHPOS> glyphPositions(STROBJ* string) {
    if (string->pgp)
        return std::vector<GLYPHPOS>(string->pgp, string->pgp + string->cGlyphs);
    std::vector<GLYPHPOS> glyphs;
    if (!GRenderDeviceNT::enumerateGlyphs(string, glyphs))
        glyphs.clear();
    return glyphs;
}

/// A locked one-bit engine bitmap, white at first, deleted with its owner.
class OneBitCanvas {
public:
    OneBitCanvas(LONG width, LONG height, HDEV device) {
        const LONG stride = (width + 31) / 32 * 4;
        HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, stride, BMF_1BPP, BMF_TOPDOWN, nullptr);
        if (!bitmap)
            return;
        fHandle = reinterpret_cast<HSURF>(bitmap);
        if (device)
            EngAssociateSurface(fHandle, device, 0);
        fSurface = EngLockSurface(fHandle);
        if (fSurface)
            std::memset(fSurface->pvBits, 0xFF, fSurface->cjBits);
    }
    ~OneBitCanvas() {
        if (fSurface)
            EngUnlockSurface(fSurface);
        if (fHandle)
            EngDeleteSurface(fHandle);
    }
    OneBitCanvas(const OneBitCanvas&) = delete;
    OneBitCanvas& operator=(const OneBitCanvas&) = delete;
    SURFOBJ* surface() const { return fSurface; }

    /// Clears (blackens) the canvas where the glyph's bits are set, its
    /// top-left corner at `at`; parts outside are cut off.
    void stamp(const GLYPHBITS& glyph, POINTL at) {
        const LONG glyphStride = (glyph.sizlBitmap.cx + 7) / 8;
        auto* rows = static_cast<BYTE*>(fSurface->pvScan0);
        for (LONG y = 0; y < glyph.sizlBitmap.cy; ++y) {
            const LONG row = at.y + y;
            if (row < 0 || row >= fSurface->sizlBitmap.cy)
                continue;
            BYTE* target = rows + static_cast<std::ptrdiff_t>(row) * fSurface->lDelta;
            for (LONG x = 0; x < glyph.sizlBitmap.cx; ++x) {
                const LONG column = at.x + x;
                if (column < 0 || column >= fSurface->sizlBitmap.cx)
                    continue;
                if (glyph.aj[y * glyphStride + x / 8] & (0x80 >> (x % 8)))
                    target[column / 8] &= static_cast<BYTE>(~(0x80 >> (column % 8)));
            }
        }
    }

private:
    HSURF fHandle = nullptr;
    SURFOBJ* fSurface = nullptr;
};

/// The band's own black and white for a one-bit source's 0 and 1.
class BlackAndWhite {
public:
    explicit BlackAndWhite(const SURFOBJ& band)
        : fColours{kBlackIndex, band.iBitmapFormat == BMF_1BPP   ? 1
                                : band.iBitmapFormat == BMF_8BPP ? 255
                                                                 : kDdiBandDrawingWhite} {}
    BlackAndWhite(const BlackAndWhite&) = delete;
    BlackAndWhite& operator=(const BlackAndWhite&) = delete;
    /// A translation that points into the object.
    XLATEOBJ translation() { return XLATEOBJ{0, XO_TABLE, PAL_INDEXED, PAL_INDEXED, 2, fColours}; }

private:
    ULONG fColours[2];
};

/// The glyph of a string at position `index`: its bits (valid until the
/// font object's next call) and the top-left corner of its bits on the
/// page; no bits when the font object cannot give them.
struct PlacedGlyph {
    const GLYPHBITS* bits = nullptr;
    POINTL corner{};
};

PlacedGlyph placedGlyph(STROBJ* pstro, FONTOBJ* pfo, const std::vector<GLYPHPOS>& glyphs, size_t index) {
    HGLYPH handle = glyphs[index].hg;
    GLYPHDATA* data = nullptr;
    if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &handle, reinterpret_cast<void**>(&data)) != 1 || !data ||
        !data->gdf.pgb)
        return {};
    // With a fixed advance only the first position is given.
    POINTL at = pstro->ulCharInc ? glyphs[0].ptl : glyphs[index].ptl;
    if (pstro->ulCharInc)
        at.x += static_cast<LONG>(index * pstro->ulCharInc);
    const GLYPHBITS& bits = *data->gdf.pgb;
    return {&bits, POINTL{at.x + bits.ptlOrigin.x, at.y + bits.ptlOrigin.y}};
}

/// The box that holds the bits of every glyph; empty without any.
RECTL glyphsBox(STROBJ* pstro, FONTOBJ* pfo, const std::vector<GLYPHPOS>& glyphs) {
    RECTL box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const PlacedGlyph glyph = placedGlyph(pstro, pfo, glyphs, i);
        if (!glyph.bits || glyph.bits->sizlBitmap.cx <= 0 || glyph.bits->sizlBitmap.cy <= 0)
            continue;
        box.left = std::min(box.left, glyph.corner.x);
        box.top = std::min(box.top, glyph.corner.y);
        box.right = std::max(box.right, glyph.corner.x + glyph.bits->sizlBitmap.cx);
        box.bottom = std::max(box.bottom, glyph.corner.y + glyph.bits->sizlBitmap.cy);
    }
    return box.left < box.right ? box : RECTL{};
}

// While the page is scaled, text is composed at device resolution into a
// one-bit bitmap of the box its glyphs cover and transferred scaled: the
// opaque box is painted, then the foreground brush goes where the glyphs
// are black. The transfer's translation gives the band's own black and
// white, so text reaches bands of every depth.
BOOL composeScaledText(GRenderDeviceNT& device, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclOpaque,
                       BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg) {
    const std::vector<GLYPHPOS> glyphs = glyphPositions(pstro);
    RECTL box = glyphsBox(pstro, pfo, glyphs);
    const LONG width = ddiBandDrawingExtent(box.left, box.right);
    const LONG height = ddiBandDrawingExtent(box.top, box.bottom);
    SURFOBJ* band = device.bandSurface().surface();
    BOOL result = TRUE;
    if (prclOpaque)
        result = bitBltOnBand(device, nullptr, nullptr, pco, nullptr, prclOpaque, nullptr, nullptr, pboOpaque, pptlOrg,
                              kDdiBandDrawingPatternCopy);
    if (width <= 0 || height <= 0)
        return result;
    OneBitCanvas canvas(width, height, band->hdev);
    if (!canvas.surface())
        return FALSE;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const PlacedGlyph glyph = placedGlyph(pstro, pfo, glyphs, i);
        if (glyph.bits)
            canvas.stamp(*glyph.bits, POINTL{glyph.corner.x - box.left, glyph.corner.y - box.top});
    }
    BlackAndWhite colours(*band);
    XLATEOBJ translate = colours.translation();
    POINTL corner{0, 0};
    POINTL brushOrigin{0, 0};
    return bitBltOnBand(device, canvas.surface(), nullptr, pco, &translate, &box, &corner, nullptr, pboFore,
                        &brushOrigin, kPatternThroughBlack) && result;
}

// A hatch or pattern keeps the size it has on the page, where the engine
// would draw it at the scaled band's resolution, unscaled. The fill is drawn
// at the page's resolution into a one-bit bitmap of the path's bounds and
// transferred scaled, its black darkening the band and its white leaving
// the band as it was.
BOOL fillPatternScaled(GRenderDeviceNT& device, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                       MIX mix, FLONG flOptions) {
    GBandSurfaceNT& band = device.bandSurface();
    SURFOBJ* surface = band.surface();
    if (!surface || !ppo)
        return TRUE;
    band.markDrawn();
    RECTFX bounds{};
    PATHOBJ_vGetBounds(ppo, &bounds);
    RECTL box{bounds.xLeft >> 4, bounds.yTop >> 4, (bounds.xRight >> 4) + 2, (bounds.yBottom >> 4) + 2};
    const LONG width = ddiBandDrawingExtent(box.left, box.right);
    const LONG height = ddiBandDrawingExtent(box.top, box.bottom);
    if (width <= 0 || height <= 0)
        return TRUE;
    OneBitCanvas canvas(width, height, surface->hdev);
    PATHOBJ* path = ppo;
    if (!canvas.surface() || !band.movePath(&path, POINTL{-box.left, -box.top}))
        return FALSE;
    const POINTL pageOrigin = pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0};
    POINTL brushOrigin{pageOrigin.x - box.left, pageOrigin.y - box.top};
    if (!EngFillPath(canvas.surface(), path, nullptr, pbo, &brushOrigin, mix, flOptions))
        return FALSE;
    BlackAndWhite colours(*surface);
    XLATEOBJ translate = colours.translation();
    POINTL corner{0, 0};
    return bitBltOnBand(device, canvas.surface(), nullptr, pco, &translate, &box, &corner, nullptr, nullptr, nullptr,
                        kSourceAndDestination);
}

/// A string, its clip and its glyphs moved down the page for one call and
/// put back after it; glyphs the engine only enumerates are given to the
/// call as the string's own positions. The clip keeps only the band's own
/// rows (`rows` from its top), so that what the engine hands to the next
/// band as well is drawn once: a rectangle's bounds are cut and moved here,
/// a complex clip's rectangles by the device as it makes the clip.
class TextOnPage {
public:
    TextOnPage(GRenderDeviceNT& device, STROBJ* string, CLIPOBJ* clip, LONG down, LONG rows)
        : fDevice(device), fString(string), fClip(clip), fDown(down) {
        if (fClip && fClip->iDComplexity == DC_COMPLEX)
            fDevice.placeClipsInBand(fDown, rows);
        if (fClip && fClip->iDComplexity == DC_RECT) {
            fKeptBounds = fClip->rclBounds;
            fClip->rclBounds.top = std::max<LONG>(fClip->rclBounds.top, 0) + fDown;
            fClip->rclBounds.bottom = std::min(fClip->rclBounds.bottom, rows) + fDown;
        }
        if (!fString || fDown == 0)
            return;
        fKeptPositions = fString->pgp;
        fGlyphs = glyphPositions(fString);
        for (GLYPHPOS& glyph : fGlyphs)
            glyph.ptl.y += fDown;
        fString->pgp = fGlyphs.empty() ? fKeptPositions : fGlyphs.data();
        fString->rclBkGround.top += fDown;
        fString->rclBkGround.bottom += fDown;
    }
    ~TextOnPage() {
        fDevice.placeClipsInBand(0, 0);
        if (fClip && fClip->iDComplexity == DC_RECT)
            fClip->rclBounds = fKeptBounds;
        if (!fString || fDown == 0)
            return;
        fString->pgp = fKeptPositions;
        fString->rclBkGround.top -= fDown;
        fString->rclBkGround.bottom -= fDown;
    }
    TextOnPage(const TextOnPage&) = delete;
    TextOnPage& operator=(const TextOnPage&) = delete;

private:
    GRenderDeviceNT& fDevice;
    STROBJ* fString;
    CLIPOBJ* fClip;
    LONG fDown;
    RECTL fKeptBounds{};
    GLYPHPOS* fKeptPositions = nullptr;
    std::vector<GLYPHPOS> fGlyphs;
};

}  // namespace

BOOL strokePathOnBand(GRenderDeviceNT& device, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                      POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
    return pathOnBand(device, ppo, pco, plineattrs, [&](SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* piece, LINEATTRS* line) {
        return EngStrokePath(surface, path, piece, pxo, pbo, pptlBrushOrg, line, mix);
    });
}

BOOL fillPathOnBand(GRenderDeviceNT& device, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                    MIX mix, FLONG flOptions) {
    if (device.bandSurface().isScaled() && pbo && pbo->iSolidColor == kPatternBrush)
        return fillPatternScaled(device, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
    return pathOnBand(device, ppo, pco, nullptr, [&](SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* piece, LINEATTRS*) {
        return EngFillPath(surface, path, piece, pbo, pptlBrushOrg, mix, flOptions);
    });
}

BOOL strokeAndFillPathOnBand(GRenderDeviceNT& device, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                             BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg,
                             MIX mixFill, FLONG flOptions) {
    return pathOnBand(device, ppo, pco, plineattrs, [&](SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* piece, LINEATTRS* line) {
        return EngStrokeAndFillPath(surface, path, piece, pxo, pboStroke, line, pboFill, pptlBrushOrg, mixFill,
                                    flOptions);
    });
}

// Unscaled, the clip only needs limiting to the band; scaled, its pieces
// are the scaled rectangles of the region, each painted.
BOOL paintOnBand(GRenderDeviceNT& device, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
    GBandSurfaceNT& band = device.bandSurface();
    SURFOBJ* surface = band.surface();
    if (!surface)
        return TRUE;
    band.markDrawn();
    if (band.isScaled()) {
        return eachPiece(band, pco,
                         [&](CLIPOBJ* piece) { return EngPaint(surface, piece, pbo, pptlBrushOrg, mix); });
    }
    CLIPOBJ* clip = pco;
    BOOL result = TRUE;
    if (band.clipToBand(&clip))
        result = EngPaint(surface, clip, pbo, pptlBrushOrg, mix);
    band.restoreClip();
    return result;
}

BOOL bitBltOnBand(GRenderDeviceNT& device, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                  RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
    if (device.isColourForced())
        return device.bitBlt(psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    GBandSurfaceNT& band = device.bandSurface();
    SURFOBJ* surface = band.surface();
    if (!surface || !prclTrg)
        return TRUE;
    band.markDrawn();
    RECTL target = *prclTrg;
    band.scaleRect(&target);
    const LONG width = ddiBandDrawingExtent(prclTrg->left, prclTrg->right);
    const LONG height = ddiBandDrawingExtent(prclTrg->top, prclTrg->bottom);
    return eachPiece(band, pco, [&](CLIPOBJ* piece) {
        return device.bitBltOnBitmap(surface, psoSrc, psoMask, piece, pxlo, &target, pptlSrc, width, height, pptlMask,
                                     pbo, pptlBrush, rop4);
    });
}

BOOL stretchBltOnBand(GRenderDeviceNT& device, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask) {
    GBandSurfaceNT& band = device.bandSurface();
    SURFOBJ* surface = band.surface();
    if (!surface || !prclDest)
        return TRUE;
    band.markDrawn();
    RECTL target = *prclDest;
    band.scaleRect(&target);
    return eachPiece(band, pco, [&](CLIPOBJ* piece) {
        return device.stretchBltOnBitmap(surface, psoSrc, psoMask, piece, pxlo, pca, pptlHTOrg, &target, prclSrc,
                                         pptlMask, HALFTONE);
    });
}

BOOL stretchBltROPOnBand(GRenderDeviceNT& device, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                         XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                         POINTL* pptlMask, BRUSHOBJ* pbo, DWORD rop4) {
    GBandSurfaceNT& band = device.bandSurface();
    SURFOBJ* surface = band.surface();
    if (!surface || !prclDest)
        return TRUE;
    band.markDrawn();
    RECTL target = *prclDest;
    band.scaleRect(&target);
    return eachPiece(band, pco, [&](CLIPOBJ* piece) {
        return device.stretchBltROPOnBitmap(surface, psoSrc, psoMask, piece, pxlo, pca, pptlHTOrg, &target, prclSrc,
                                            pptlMask, HALFTONE, pbo, rop4);
    });
}

BOOL copyBitsOnBand(GRenderDeviceNT& device, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                    POINTL* pptlSrc) {
    GBandSurfaceNT& band = device.bandSurface();
    SURFOBJ* surface = band.surface();
    if (!surface || !prclDest)
        return TRUE;
    band.markDrawn();
    RECTL target = *prclDest;
    band.scaleRect(&target);
    const LONG width = ddiBandDrawingExtent(prclDest->left, prclDest->right);
    const LONG height = ddiBandDrawingExtent(prclDest->top, prclDest->bottom);
    return eachPiece(band, pco, [&](CLIPOBJ* piece) {
        return device.copyBitsOnBitmap(surface, psoSrc, piece, pxlo, &target, pptlSrc, width, height);
    });
}

BOOL realizeBrushOnBand(GRenderDeviceNT& device, BRUSHOBJ* pbo, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                        XLATEOBJ* pxlo, ULONG iHatch) {
    const BOOL result = device.realizeBrushOnBitmap(pbo, psoPattern, psoMask, pxlo, iHatch);
    device.bandSurface().restoreClip();
    return result;
}

BOOL textOutOnBand(GRenderDeviceNT& device, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                   RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
    GBandSurfaceNT& band = device.bandSurface();
    SURFOBJ* surface = band.surface();
    if (!surface || !pstro)
        return TRUE;
    band.markDrawn();
    const ForcedBlackText forced(device, pboFore);
    if (band.isScaled())
        return composeScaledText(device, pstro, pfo, pco, prclOpaque, pboFore, pboOpaque, pptlOrg);
    CLIPOBJ* clip = pco;
    BOOL result = TRUE;
    if (band.clipToBand(&clip))
        result = EngTextOut(surface, pstro, pfo, clip, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
    band.restoreClip();
    return result;
}

namespace {

/// Whether the clip limits nothing but the band: none, or a rectangle
/// holding the whole band.
bool onlyLimitsTheBand(const GBandSurfaceNT& band, const CLIPOBJ* clip) {
    if (!clip || clip->iDComplexity == DC_TRIVIAL)
        return true;
    const RECTL& bounds = clip->rclBounds;
    return clip->iDComplexity == DC_RECT && bounds.left <= 0 && bounds.top <= 0 &&
           bounds.right >= band.pageSize().cx && bounds.bottom >= band.bandRowsOnPage();
}

/// The rows of the page that are the current band's own, counted from its
/// top: the last band owns the rest of the page.
LONG ownRows(const GBandSurfaceNT& band) {
    return band.bandNumber() >= band.bandCount() ? INT32_MAX / 2 : band.bandRowsOnPage();
}

/// Whether the band is the one to send the text: the band holding its top
/// (the page's first for a top above the page) when only the band limits
/// it, else a band whose own rows the text and its clip share.
bool sendsTextHere(const GBandSurfaceNT& band, const RECTL& text, const CLIPOBJ* clip) {
    const LONG rows = ownRows(band);
    if (onlyLimitsTheBand(band, clip))
        return text.top < rows && (text.top >= 0 || band.bandNumber() == 1);
    const RECTL& bounds = clip->rclBounds;
    return text.top < rows && text.bottom > 0 && bounds.top < rows && bounds.bottom > 0;
}

}  // namespace

// The band surface's brushes hold indices of its palette: the text takes
// their colours; the extra and opaque rectangles, which the bands draw
// themselves, stay behind.
//
// The engine hands a string to every band it meets, its clip cut to the
// band (which may reach past the band's own rows); sent as commands, the
// printer would cut it again at each band's edge, losing a character that
// straddles it, or print it twice. A string whose clip marks only the band
// goes out once, unclipped, in the band holding its top (or the page's
// first); a clipped string goes out in each band whose own rows it and its
// clip share, clipped to those rows: once, unless it straddles bands.
BOOL textOutAsCommands(GRenderDeviceNT& device, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, BRUSHOBJ* pboFore,
                       BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
    const GBandSurfaceNT& band = device.bandSurface();
    const bool inBand = pstro && band.bandNumber() > 0;
    if (inBand && !sendsTextHere(band, pstro->rclBkGround, pco))
        return TRUE;
    if (inBand && onlyLimitsTheBand(band, pco))
        pco = nullptr;
    BRUSHOBJ foreground{pboFore ? device.paletteColour(pboFore->iSolidColor) : 0, nullptr, 0};
    BRUSHOBJ opaque{pboOpaque ? device.paletteColour(pboOpaque->iSolidColor) : kDdiBandDrawingWhite, nullptr, 0};
    if (!inBand)
        return device.textOut(pstro, pfo, pco, nullptr, nullptr, &foreground, &opaque, pptlOrg, mix);
    const TextOnPage placed(device, pstro, pco, band.bandOrigin().y, ownRows(band));
    return device.textOut(pstro, pfo, pco, nullptr, nullptr, &foreground, &opaque, pptlOrg, mix);
}
