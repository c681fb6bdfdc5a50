// The engine's side of a job's drawings: each script drawing becomes the
// engine objects of one DDI call (a path, a clip, brushes, line
// attributes) made for the call and freed after it, and the call itself.
// The clip a script sets holds for the drawings after it until the page
// ends.
//
// On a surface the driver draws in bands, the engine plays the page once
// per band: only the calls whose bounds meet the band, every coordinate
// moved by the band's origin (brush and halftone origins too, so patterns
// stay fixed to the page), each clipped to the band.
#pragma once

#include "host/job_script.h"

#include "platform/gdi/ddi_functions.h"

#include <optional>
#include <vector>

/// The driver's drawing entries, from its function table.
struct DrawingCalls {
    PFN_DrvRealizeBrush realizeBrush = nullptr;
    PFN_DrvStrokePath strokePath = nullptr;
    PFN_DrvFillPath fillPath = nullptr;
    PFN_DrvStrokeAndFillPath strokeAndFillPath = nullptr;
    PFN_DrvPaint paint = nullptr;
    PFN_DrvBitBlt bitBlt = nullptr;
    PFN_DrvStretchBlt stretchBlt = nullptr;
    PFN_DrvTextOut textOut = nullptr;
    PFN_DrvDestroyFont destroyFont = nullptr;
};

/// One band of a page as the driver gave it: its origin on the page and
/// its size, in page pixels.
struct JobBand {
    POINTL origin{};
    SIZEL size{};

    /// The band on its bitmap: its size from the bitmap's corner.
    RECTL drawn() const { return RECTL{0, 0, size.cx, size.cy}; }
};

class JobPageDrawer {
public:
    /// Draws on `surface` (borrowed) through `calls`, text in the job's
    /// `fonts` (borrowed; without them text answers FALSE), in `band` when
    /// given.
    JobPageDrawer(const DrawingCalls& calls, SURFOBJ* surface, HostFonts* fonts = nullptr,
                  std::optional<JobBand> band = std::nullopt);
    ~JobPageDrawer();
    JobPageDrawer(const JobPageDrawer&) = delete;
    JobPageDrawer& operator=(const JobPageDrawer&) = delete;

    /// The driver's answer to the drawing's call; TRUE for a clip, which
    /// calls nothing, and for a drawing outside the band; FALSE when the
    /// engine objects cannot be made.
    BOOL draw(const JobDrawing& drawing);

private:
    BOOL drawMoved(const JobDrawing& drawing);
    /// Whether a drawing whose bounds on the page are `bounds` meets the
    /// band (always without one).
    bool meetsBand(const RECTL& bounds) const;
    /// The brush origin of every call: the page's origin seen from the band.
    POINTL* brushOrigin() { return fBand ? &fBrushOrigin : nullptr; }
    BOOL fill(PATHOBJ* path, const JobFill& fill, FLONG options);
    BOOL line(const JobDrawing& drawing);
    BOOL path(const JobDrawing& drawing);
    BOOL paint(const JobFill& fill);
    BOOL image(const JobDrawing& drawing);
    BOOL text(const JobDrawing& drawing);
    void setClip(const JobDrawing& drawing);
    void clipToBand(std::vector<RECTL>& rects, bool whole) const;

    const DrawingCalls& fCalls;
    SURFOBJ* fSurface;
    HostFonts* fFonts;
    std::optional<JobBand> fBand;
    POINTL fBrushOrigin{};
    CLIPOBJ* fClip;
    // The black of every stroke and text: the driver answers a solid brush
    // from its colour alone, so one serves the whole page.
    BRUSHOBJ* fBlack;
    // The clip and the band have nothing in common: every call is skipped.
    bool fClipEmpty = false;
};
