// Cuts rows to the bounding rectangle of an interior clip: rows above and
// below the cut are skipped, bits left of it shifted out, bits right of it
// masked off. A clip that cuts nothing, or one it cannot apply (an exterior
// region, no bounds), leaves the stage out of the chain.
#pragma once

#include "graphics/geometry.h"
#include "raster/raster_stage.h"

class GClip;

class GClipStage : public GRasterStage {
public:
    /// `clip` is borrowed and must outlive the stage.
    explicit GClipStage(const GClip* clip) : fClip(clip) {}

    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override;
    BOOL init() override;
    void bounds(GRect& out) const override { out = fCut; }

private:
    void shiftLeft(BYTE* row) const;

    const GClip* fClip;
    GRect fCut;
    bool fFirstRead = true;
    WORD fRowsToSkip = 0;
    DWORD fPixelsToSkip = 0;
    BYTE fBitsPerPixel = 0;
    BYTE fBitShift = 0;
    DWORD fRowLength = 0;
    BYTE fLastByteMask = 0;  // 0: the last byte is kept whole
};
