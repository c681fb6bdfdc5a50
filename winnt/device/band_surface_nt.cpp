#include "winnt/device/band_surface_nt.h"

#include "winnt/device/path_nt.h"
#include "winnt/device/render_device_nt.h"

#include "platform/gdi/palettes.h"
#include "platform/gdi/surfaces.h"
#include "platform/gdi/translate_objects.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

/// Rows the bitmap holds below the band, so that a drawing that runs a
/// little past the band's bottom stays inside the bitmap.
constexpr LONG kSpareRows = 10;
constexpr LONG kBandRowMultiple = 16;
constexpr ROP4 kBandSurfaceNTSourceAndDestination = 0x8888;

ULONG bandSurfaceNTBitsOf(ULONG format) {
    return format == BMF_1BPP ? 1 : format == BMF_8BPP ? 8 : 24;
}

ULONG whiteOf(ULONG format) {
    return format == BMF_1BPP ? 1 : format == BMF_8BPP ? 255 : 0xFFFFFF;
}

LONG bandSurfaceNTRowBytes(ULONG format, LONG width) {
    return static_cast<LONG>((static_cast<std::int64_t>(bandSurfaceNTBitsOf(format)) * width + 31) / 32 * 4);
}

/// A coordinate times a scale, truncated and held within LONG.
LONG bandSurfaceNTScaled(LONG value, real scale) {
    return realToLong(scale * value);
}

/// A coordinate divided by a scale, truncated and held within LONG.
LONG divided(LONG value, real scale) {
    return realToLong(real(value) / scale);
}

// A chain never scales a page up more than this; a larger factor would
// ask for a bitmap no engine gives, and bands by the million.
const real kBandSurfaceNTLargestScale = 16.0F;

bool isUsableScale(real scale) {
    return realIsFinite(scale) && scale > 0.0F && scale <= kBandSurfaceNTLargestScale;
}

}  // namespace

GBandSurfaceNT::GBandSurfaceNT() = default;

GBandSurfaceNT::~GBandSurfaceNT() {
    restoreClip();
    freeBitmap();
}

int GBandSurfaceNT::setup(GRenderDeviceNT* device, HDEV engineDevice, SIZEL pageSize, ULONG format,
                          int singleBand) {
    if (pageSize.cx != fPage.cx || pageSize.cy != fPage.cy || format != fFormat)
        freeBitmap();
    fDevice = device;
    fEngineDevice = engineDevice;
    fPage = SIZEL{std::max<LONG>(pageSize.cx, 0), std::max<LONG>(pageSize.cy, 0)};
    fFormat = format;
    fSingleBand = singleBand;
    fXScale = fYScale = fSavedXScale = fSavedYScale = 1.0F;
    fSuspension = 0;
    computeBands();
    fBandNumber = 0;
    fPagePending = 0;
    return fBanding;
}

void GBandSurfaceNT::takeOver(GRenderDeviceNT* device, const GBandSurfaceNT& other) {
    if (other.fPage.cx && other.fPage.cy && other.fFormat && other.fEngineDevice)
        setup(device, other.fEngineDevice, other.fPage, other.fFormat, other.fSingleBand);
}

// A third of the page's bytes at a time, in whole multiples of 16 rows. A
// page too short for that (under 48 rows) would get bands of no rows: it
// is drawn in one band instead.
void GBandSurfaceNT::computeBands() {
    fScaledPage = SIZEL{bandSurfaceNTScaled(fPage.cx, fXScale), bandSurfaceNTScaled(fPage.cy, fYScale)};
    const LONG height = fPage.cy;
    const std::int64_t bytes = std::max<LONG>(bandSurfaceNTRowBytes(fFormat, fScaledPage.cx), 1);
    LONG bandHeight = static_cast<LONG>(height * bytes / 3 / bytes);
    fBanding = 0;
    if (!fSingleBand && bandHeight < height) {
        bandHeight -= bandHeight % kBandRowMultiple;
        fBanding = bandHeight > 0 ? 1 : 0;
    }
    fBandHeight = fBanding ? bandHeight : std::max<LONG>(fScaledPage.cy, 1);
    fBandCount = std::max<LONG>((fScaledPage.cy + fBandHeight - 1) / fBandHeight, 1);
    fBandRect = RECTL{0, 0, fScaledPage.cx, fBandHeight};
}

void GBandSurfaceNT::changeScale(real xScale, real yScale) {
    xScale = isUsableScale(xScale) ? xScale : real(1.0F);
    yScale = isUsableScale(yScale) ? yScale : real(1.0F);
    if (xScale == fXScale && yScale == fYScale && fSuspension == 0)
        return;
    fXScale = fSavedXScale = xScale;
    fYScale = fSavedYScale = yScale;
    fSuspension = 0;
    computeBands();
    freeBitmap();
}

SURFOBJ* GBandSurfaceNT::surface() {
    fSavedClip = nullptr;
    fScaledPath.reset();
    return fSurface;
}

LONG GBandSurfaceNT::bandTop() const {
    return fBandNumber > 0 ? (fBandNumber - 1) * fBandHeight : 0;
}

LONG GBandSurfaceNT::bandRowsOnPage() const {
    return divided(fBandHeight, fYScale);
}

POINTL GBandSurfaceNT::bandOrigin() const {
    return POINTL{0, divided(bandTop(), fYScale)};
}

bool GBandSurfaceNT::ensureBitmap() {
    if (fSurface)
        return true;
    const SIZEL size{fScaledPage.cx, fBandHeight + kSpareRows};
    HBITMAP bitmap = EngCreateBitmap(size, bandSurfaceNTRowBytes(fFormat, size.cx), fFormat, BMF_TOPDOWN, nullptr);
    if (!bitmap)
        return false;
    HSURF handle = reinterpret_cast<HSURF>(bitmap);
    if (fEngineDevice)
        EngAssociateSurface(handle, fEngineDevice, 0);
    fSurface = EngLockSurface(handle);
    if (!fSurface) {
        EngDeleteSurface(handle);
        return false;
    }
    fBitmap = handle;
    fFresh = 1;
    return true;
}

void GBandSurfaceNT::freeBitmap() {
    if (fSurface)
        EngUnlockSurface(fSurface);
    if (fBitmap)
        EngDeleteSurface(fBitmap);
    fSurface = nullptr;
    fBitmap = nullptr;
}

// A band nothing was drawn into is still white: only a new bitmap or a
// drawn one is erased.
void GBandSurfaceNT::erase() {
    const bool white = !fDrawn && !fFresh;
    fDrawn = 0;
    fFresh = 0;
    if (!fSurface || white)
        return;
    RECTL whole{0, 0, fSurface->sizlBitmap.cx, fSurface->sizlBitmap.cy};
    EngEraseSurface(fSurface, &whole, whiteOf(fFormat));
}

int GBandSurfaceNT::startPage(real xScale, real yScale) {
    changeScale(xScale, yScale);
    if (fBanding) {
        ensureBitmap();
        return kContinue;
    }
    fPagePending = 1;
    fBandNumber = 0;
    POINTL origin{};
    return nextBand(&origin, xScale, yScale);
}

int GBandSurfaceNT::nextBand(POINTL* origin, real xScale, real yScale) {
    int status = kContinue;
    if (fBandNumber == 0) {
        changeScale(xScale, yScale);
        ensureBitmap();
        fBandNumber = 1;
        status = kFirstBand;
    } else {
        flushBand();
        if (fBandNumber >= fBandCount) {
            fBandNumber = 0;
            status = kPageFinished;
        } else {
            ++fBandNumber;
        }
    }
    if (fBandNumber > 0)
        erase();
    if (origin)
        *origin = fBandNumber > 0 ? bandOrigin() : POINTL{-1, -1};
    return status;
}

int GBandSurfaceNT::finishPage() {
    if (fBanding || !fPagePending)
        return kContinue;
    fPagePending = 0;
    POINTL origin{};
    return nextBand(&origin, fDevice ? fDevice->pageScaleX() : real(1.0F), fDevice ? fDevice->pageScaleY() : real(1.0F));
}

// The band goes out at its place on the page, its last band cut at the
// page's bottom; white source pixels leave what is already there.
int GBandSurfaceNT::flushBand() {
    if (!fSurface || !fDevice)
        return kContinue;
    const LONG top = bandTop();
    RECTL destination{0, top, fSurface->sizlBitmap.cx, std::min<LONG>(top + fBandHeight, fScaledPage.cy)};
    if (!fDrawn || destination.bottom <= destination.top)
        return kContinue;
    const RECTL kept = fBandRect;
    fBandRect = destination;
    CLIPOBJ* clip = makeClip(destination);
    ULONG twoColours[2] = {0x000000, 0xFFFFFF};
    // The translation is only read: the device's own table serves as it is.
    auto* table = const_cast<ULONG*>(fDevice->paletteTable().data());
    const auto entries = static_cast<ULONG>(fDevice->paletteTable().size());
    XLATEOBJ translate{0, XO_TABLE, PAL_RGB, PAL_RGB, 0, nullptr};
    XLATEOBJ* translation = &translate;
    if (fFormat == BMF_1BPP) {
        translate.cEntries = 2;
        translate.pulXlate = twoColours;
    } else if (fFormat == BMF_8BPP && entries > 0) {
        translate.cEntries = entries;
        translate.pulXlate = table;
    } else {
        translation = nullptr;
    }
    POINTL source{0, 0};
    fDevice->bitBlt(fSurface, nullptr, clip, translation, &destination, &source, nullptr, nullptr, nullptr,
                    kBandSurfaceNTSourceAndDestination);
    EngDeleteClip(clip);
    fBandRect = kept;
    return kContinue;
}

int GBandSurfaceNT::isScaled() const {
    return (fXScale != 1.0F || fYScale != 1.0F) && fSuspension == 0 ? 1 : 0;
}

int GBandSurfaceNT::scaleRect(RECTL* rect) const {
    if (!rect || !isScaled())
        return 0;
    *rect = RECTL{bandSurfaceNTScaled(rect->left, fXScale), bandSurfaceNTScaled(rect->top, fYScale), bandSurfaceNTScaled(rect->right, fXScale),
                  bandSurfaceNTScaled(rect->bottom, fYScale)};
    return 1;
}

// A geometric line's width and dashes are lengths on the page: they grow
// and shrink with it. A cosmetic line stays one pixel wide, but its dashes,
// counted in style units of the device's resolution, would keep their
// length on the scaled band: it is drawn as a geometric line one pixel wide
// with its dashes at the page scale. The page's height gives the scale of
// lengths that lie either way.
int GBandSurfaceNT::scaleLine(const LINEATTRS& original, real styleUnit, LINEATTRS& line,
                              std::vector<FLOAT_LONG>& dashes) const {
    if (!isScaled())
        return 0;
    const bool geometric = (original.fl & LA_GEOMETRIC) != 0;
    const bool styled = (original.fl & LA_STYLED) && original.pstyle && original.cstyle > 0;
    if ((!geometric && !styled) || (!geometric && (original.fl & LA_ALTERNATE)))
        return 0;
    line = original;
    const real dashScale = geometric ? fYScale : fYScale * styleUnit;
    dashes.assign(styled ? original.cstyle : 0, FLOAT_LONG{});
    for (size_t i = 0; i < dashes.size(); ++i) {
        const real length = geometric ? real(original.pstyle[i].e) : real(std::int32_t{original.pstyle[i].l});
        dashes[i].e = realToFloat(length * dashScale);
    }
    line.pstyle = dashes.empty() ? nullptr : dashes.data();
    line.elWidth.e = geometric ? realToFloat(real(original.elWidth.e) * fYScale) : 1.0F;
    if (!geometric)
        line.elStyleState.e = 0;
    line.fl |= LA_GEOMETRIC;
    return 1;
}

int GBandSurfaceNT::scalePath(PATHOBJ** path) {
    if (!path || !*path || !isScaled())
        return 0;
    return replacePath(path, fXScale, fYScale, POINTFIX{0, bandOriginShift()});
}

// The engine's band origin is the band's top row cut to a whole page row:
// its scaled value lies a fraction of a row above the bitmap's top. A
// scaled point moves by that fraction (in 1/16 pixel), so that what the
// band draws lands where the page scaled whole puts it.
FIX GBandSurfaceNT::bandOriginShift() const {
    return realToLong((fYScale * real(bandOrigin().y) - real(bandTop())) * real(16.0F));
}

int GBandSurfaceNT::movePath(PATHOBJ** path, POINTL by) {
    if (!path || !*path)
        return 0;
    return replacePath(path, real(1.0F), real(1.0F), POINTFIX{by.x * 16, by.y * 16});
}

// The copy keeps each figure: a record that begins one, or follows one
// that ended, starts with a move to its first point; curves stay curves.
int GBandSurfaceNT::replacePath(PATHOBJ** path, real xScale, real yScale, POINTFIX moved) {
    auto copy = std::make_unique<GPathNT>(EngCreatePath(), true);
    PATHOBJ* target = copy->pathObject();
    if (!target)
        return 0;
    PATHOBJ_vEnumStart(*path);
    std::vector<POINTFIX> points;
    bool figureOpen = false;
    BOOL more = TRUE;
    while (more) {
        PATHDATA record{};
        more = PATHOBJ_bEnum(*path, &record);
        if (!record.pptfx || record.count == 0)
            continue;
        points.resize(record.count);
        for (ULONG i = 0; i < record.count; ++i)
            points[i] = POINTFIX{bandSurfaceNTScaled(record.pptfx[i].x, xScale) + moved.x, bandSurfaceNTScaled(record.pptfx[i].y, yScale) + moved.y};
        ULONG first = 0;
        if ((record.flags & PD_BEGINSUBPATH) || !figureOpen) {
            if (!PATHOBJ_bMoveTo(target, points[0]))
                return 0;
            first = 1;
        }
        if (first < record.count) {
            const BOOL added = (record.flags & PD_BEZIERS)
                                   ? PATHOBJ_bPolyBezierTo(target, points.data() + first, record.count - first)
                                   : PATHOBJ_bPolyLineTo(target, points.data() + first, record.count - first);
            if (!added)
                return 0;
        }
        figureOpen = !(record.flags & PD_ENDSUBPATH);
        if (record.flags & PD_CLOSEFIGURE)
            PATHOBJ_bCloseFigure(target);
    }
    target->fl = (*path)->fl;
    fScaledPath = std::move(copy);
    *path = target;
    return 1;
}

void GBandSurfaceNT::pushUnitScale() {
    if (fSuspension++ == 0) {
        fSavedXScale = fXScale;
        fSavedYScale = fYScale;
    }
    fXScale = fYScale = 1.0F;
}

void GBandSurfaceNT::popUnitScale() {
    if (fSuspension == 0)
        return;
    if (--fSuspension == 0) {
        fXScale = fSavedXScale;
        fYScale = fSavedYScale;
    }
}

CLIPOBJ* GBandSurfaceNT::makeClip(const RECTL& bounds) {
    CLIPOBJ* clip = EngCreateClip();
    if (clip) {
        clip->rclBounds = bounds;
        clip->iDComplexity = DC_RECT;
        clip->iFComplexity = FC_RECT;
        clip->iMode = TC_RECTANGLES;
        clip->fjOptions = OC_BANK_CLIP;
    }
    return clip;
}

int GBandSurfaceNT::clipToBand(CLIPOBJ** clip) {
    if (!clip)
        return 0;
    if (!*clip || (*clip)->iDComplexity == DC_TRIVIAL) {
        if (!fBandClip)
            fBandClip = makeClip(fBandRect);
        *clip = fBandClip;
        return fBandClip ? 1 : 0;
    }
    CLIPOBJ* caller = *clip;
    const RECTL bounds = caller->rclBounds;
    if (bounds.top >= fBandRect.bottom || bounds.bottom <= fBandRect.top)
        return 0;
    if (fSavedClip != caller) {
        restoreCallerClip();
        fSavedClip = caller;
        fSavedBounds = bounds;
        fSavedDComplexity = caller->iDComplexity;
        fSavedFComplexity = caller->iFComplexity;
        fSavedOptions = caller->fjOptions;
    }
    caller->fjOptions |= OC_BANK_CLIP;
    RECTL& cut = caller->rclBounds;
    cut.left = std::max<LONG>(cut.left, 0);
    cut.top = std::max<LONG>(cut.top, fBandRect.top);
    cut.right = std::min<LONG>(cut.right, fBandRect.right);
    cut.bottom = std::min<LONG>(cut.bottom, fBandRect.bottom);
    if (cut.left < cut.right && cut.top < cut.bottom)
        return 1;
    restoreCallerClip();
    return 0;
}

void GBandSurfaceNT::restoreCallerClip() {
    if (fSavedClip) {
        fSavedClip->rclBounds = fSavedBounds;
        fSavedClip->iDComplexity = fSavedDComplexity;
        fSavedClip->iFComplexity = fSavedFComplexity;
        fSavedClip->fjOptions = fSavedOptions;
        fSavedClip = nullptr;
    }
}

void GBandSurfaceNT::restoreClip() {
    restoreCallerClip();
    fScaledPath.reset();
    if (fBandClip) {
        EngDeleteClip(fBandClip);
        fBandClip = nullptr;
    }
}
