// Scales rows from the source's bounds to a destination rectangle in
// integer arithmetic: 16.16 fixed point across 1-, 4- and 8-bit rows, an
// error term across 24-bit rows and down the image. A vertical enlargement
// comes out as repeat counts, so no row is copied or encoded twice; a
// repeat above 255 is split over several deliveries of the same row.
//
// When the source runs out the last row is delivered again: the caller
// stops at the destination height.
#pragma once

#include "raster/rect_source.h"

#include <vector>

class GScalingSource : public GRectSource {
public:
    explicit GScalingSource(const GRect& destination) : GRectSource(destination) {}

    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override;
    void skipRows(WORD count) override;
    /// Answers 0 without a source or for an empty source or destination.
    BOOL init() override;
    DWORD rowBytes() const override { return fRowBytes; }

    bool shrinksX() const { return fShrinkX; }
    bool shrinksY() const { return fShrinkY; }
    bool scalesX() const { return fScaleX; }
    bool scalesY() const { return fScaleY; }

private:
    DWORD nextRepeat();
    void scaleRow(const BYTE* in, BYTE* out) const;
    void scalePacked(const BYTE* in, BYTE* out) const;
    void scaleColour(const BYTE* in, BYTE* out) const;

    DWORD fSourceWidth = 0;
    DWORD fSourceHeight = 0;
    DWORD fDestinationWidth = 0;
    DWORD fDestinationHeight = 0;
    DWORD fErrorY = 0;
    BYTE fBitsPerPixel = 0;
    DWORD fSourceRowBytes = 0;
    WORD fDelivered = 0;
    DWORD fPendingRepeats = 0;  // copies of the held row still to deliver
    DWORD fHeldByteCount = 0;
    std::vector<BYTE> fRow;     // the source row, when it is not read in place
    bool fShrinkX = false;
    bool fShrinkY = false;
    bool fScaleX = false;
    bool fScaleY = false;
};
