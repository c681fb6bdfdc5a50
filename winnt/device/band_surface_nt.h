// The band bitmap of the rasterised rendering modes: the engine draws GDI's
// calls into an engine bitmap that covers one horizontal band of the page,
// and each drawn band reaches the device as one image through its `bitBlt`
// with the raster operation 0x8888 (source AND destination), so that white
// leaves the page untouched. The object divides the page into bands,
// creates, erases and frees the bitmap, gives the drawing calls a clip for
// the current band, and scales coordinates while the peripheral chain
// scales the page.
//
// Coordinates: the drawing calls of a band arrive moved by the band's
// origin, so that the band's top row is row 0 of the bitmap; the band
// rectangle is (0, 0, scaled page width, band height). While the page is
// scaled, rectangles and paths are multiplied by the page scale
// (`scaleRect`, `scalePath`) before the engine draws them.
//
// Ownership: the device owns the object and is borrowed by it; the bitmap,
// its lock, the band clip and the scaled path copy belong to the object. A
// caller's CLIPOBJ whose bounds `clipToBand` changed is restored by
// `restoreClip`, which every drawing call runs before it returns.
#pragma once

#include "framework/core/real.h"
#include "platform/gdi/clip_objects.h"
#include "platform/gdi/surface_object.h"

#include <memory>
#include <vector>

class GRenderDeviceNT;
class GPathNT;

class GBandSurfaceNT {
public:
    /// Statuses of the page and band steps.
    static constexpr int kContinue = 10000;
    static constexpr int kFirstBand = 10001;
    static constexpr int kPageFinished = 10002;

    GBandSurfaceNT();
    ~GBandSurfaceNT();
    GBandSurfaceNT(const GBandSurfaceNT&) = delete;
    GBandSurfaceNT& operator=(const GBandSurfaceNT&) = delete;

    /// Takes the device, engine device, page size and format (BMF_1BPP,
    /// BMF_8BPP or BMF_24BPP) and divides the page at scale 1 : 1; frees the
    /// bitmap when the page size changed. `singleBand` never divides the
    /// page. Answers the banding flag.
    int setup(GRenderDeviceNT* device, HDEV engineDevice, SIZEL pageSize, ULONG format, int singleBand);
    /// `setup` with the other object's geometry when it has one (a PDEV
    /// reset hands the job to this object).
    void takeOver(GRenderDeviceNT* device, const GBandSurfaceNT& other);

    int isBanding() const { return fBanding; }
    /// The bitmap's SURFOBJ, null without bitmap; forgets the records of a
    /// changed caller clip and a scaled path.
    SURFOBJ* surface();
    /// The top row of the current band in bitmap rows.
    LONG bandTop() const;
    /// The band origin GDI was given for the current band, in page units.
    POINTL bandOrigin() const;
    void resetBands() { fBandNumber = 0; }
    void disableBanding() { fBanding = 0; }
    void markDrawn() { fDrawn = 1; }
    void freeBitmap();

    /// Prepares a page drawn at the page scale; a page in one band starts
    /// its band at once. Answers kContinue, or the first band's status.
    int startPage(real xScale, real yScale);
    /// Steps to the next band: at the page's start to the first band
    /// (kFirstBand); else sends the drawn band and answers kContinue, or
    /// kPageFinished after the last band. `origin` receives the band's
    /// origin in page units, or (-1, -1) when the page is done.
    int nextBand(POINTL* origin, real xScale, real yScale);
    /// Sends the band of a page drawn in one band that no band step ended
    /// yet; answers its status, kContinue when there was none.
    int finishPage();

    /// Multiplies the rectangle by the page scale; 1 when it did.
    int scaleRect(RECTL* rect) const;
    /// Replaces the path by a scaled copy, an engine path the object keeps
    /// until `restoreClip`; 1 when it did.
    int scalePath(PATHOBJ** path);
    /// Replaces the path by a copy moved by `by` pixels, kept as `scalePath`
    /// keeps its copy; 1 when it did.
    int movePath(PATHOBJ** path, POINTL by);
    /// Copies the line's attributes into `line` with their lengths at the
    /// page scale, the dashes into `dashes` (which `line` points to);
    /// `styleUnit` is the device pixels of a cosmetic line's style unit. 1
    /// when it did.
    int scaleLine(const LINEATTRS& original, real styleUnit, LINEATTRS& line, std::vector<FLOAT_LONG>& dashes) const;
    void pushUnitScale();
    void popUnitScale();
    /// 1 while a scale other than 1 : 1 applies.
    int isScaled() const;

    /// Limits the clip to the band: none or a trivial one becomes the band
    /// clip; a caller's clip gets its bounds cut to the band. 0 when nothing
    /// of it lies in the band (the call draws nothing).
    int clipToBand(CLIPOBJ** clip);
    /// Restores a changed caller clip and frees the scaled path and the
    /// band clip.
    void restoreClip();

    // ---- geometry, for the device and tests ----
    LONG bandHeight() const { return fBandHeight; }
    LONG bandCount() const { return fBandCount; }
    int bandNumber() const { return fBandNumber; }
    SIZEL scaledPageSize() const { return fScaledPage; }
    SIZEL pageSize() const { return fPage; }
    /// The band's rows in page units.
    LONG bandRowsOnPage() const;
    const RECTL& bandRect() const { return fBandRect; }

private:
    void computeBands();
    /// Stores a new page scale and recomputes the bands when it differs;
    /// a scale that is not a finite number above 0 and at most 16 counts as
    /// 1.
    void changeScale(real xScale, real yScale);
    bool ensureBitmap();
    void erase();
    /// Sends the current band when something was drawn into it.
    int flushBand();
    void restoreCallerClip();
    /// The path's copy, scaled and then moved by `moved` (1/16 pixel), in
    /// place of the path; 1 when it was made.
    int replacePath(PATHOBJ** path, real xScale, real yScale, POINTFIX moved);
    /// How far a scaled point moves to sit on the band's bitmap rows
    /// (1/16 pixel).
    FIX bandOriginShift() const;
    /// A new rectangular clip of the object's, bounds `bounds`.
    CLIPOBJ* makeClip(const RECTL& bounds);

    GRenderDeviceNT* fDevice = nullptr;  // borrowed: the owner
    HDEV fEngineDevice = nullptr;
    HSURF fBitmap = nullptr;
    SURFOBJ* fSurface = nullptr;
    CLIPOBJ* fBandClip = nullptr;
    RECTL fBandRect{};
    // A caller's clip changed for the band and what it held before.
    CLIPOBJ* fSavedClip = nullptr;
    RECTL fSavedBounds{};
    BYTE fSavedDComplexity = 0;
    BYTE fSavedFComplexity = 0;
    BYTE fSavedOptions = 0;
    std::unique_ptr<GPathNT> fScaledPath;
    int fBanding = 0;
    int fBandNumber = 0;
    int fSingleBand = 0;
    SIZEL fPage{};
    SIZEL fScaledPage{};
    LONG fBandHeight = 0;
    ULONG fFormat = 0;
    LONG fBandCount = 0;
    int fSuspension = 0;
    real fXScale = 1.0F;
    real fYScale = 1.0F;
    real fSavedXScale = 1.0F;
    real fSavedYScale = 1.0F;
    int fDrawn = 0;
    // The bitmap was made and not yet erased.
    int fFresh = 0;
    int fPagePending = 0;
};
