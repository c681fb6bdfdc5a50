// The engine's side of a job's drawings: each script drawing becomes the
// engine objects of one DDI call (a path, a clip, brushes, line
// attributes) made for the call and freed after it, and the call itself.
// The clip a script sets holds for the drawings after it until the page
// ends.
#pragma once

#include "host/job_script.h"

#include "platform/gdi/ddi_functions.h"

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

    bool complete() const {
        return realizeBrush && strokePath && fillPath && strokeAndFillPath && paint && bitBlt && stretchBlt &&
               textOut && destroyFont;
    }
};

class JobPageDrawer {
public:
    /// Draws on `surface` (borrowed) through `calls`, text in the job's
    /// `fonts` (borrowed; without them text answers FALSE).
    JobPageDrawer(const DrawingCalls& calls, SURFOBJ* surface, HostFonts* fonts = nullptr);
    ~JobPageDrawer();
    JobPageDrawer(const JobPageDrawer&) = delete;
    JobPageDrawer& operator=(const JobPageDrawer&) = delete;

    /// The driver's answer to the drawing's call; TRUE for a clip, which
    /// calls nothing; FALSE when the engine objects cannot be made.
    BOOL draw(const JobDrawing& drawing);

private:
    BOOL fill(PATHOBJ* path, const JobFill& fill, FLONG options);
    BOOL line(const JobDrawing& drawing);
    BOOL path(const JobDrawing& drawing);
    BOOL paint(const JobFill& fill);
    BOOL image(const JobDrawing& drawing);
    BOOL text(const JobDrawing& drawing);
    void setClip(const JobDrawing& drawing);

    const DrawingCalls& fCalls;
    SURFOBJ* fSurface;
    HostFonts* fFonts;
    CLIPOBJ* fClip;
};
