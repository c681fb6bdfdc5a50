// A halftone threshold matrix that the printer configuration carries for
// each resolution and output depth, and that the writers pick at job start:
// width x height thresholds, row by row. A pixel is set (white) where its
// grey value is not below the threshold.
//
// The row cursor is state inside the shared matrix: one raster chain at a
// time may use a given matrix.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/persistent.h"

#include <span>
#include <vector>

class GDitherMatrix : public MPersistent {
    PD_PERSISTENT_CLASS(GDitherMatrix, MPersistent, 774)

public:
    /// Variant code of the matrices of the alternative set.
    static constexpr SHORT kAlternativeVariant = -1;

    GDitherMatrix() = default;
    /// `thresholds` holds width x height bytes.
    GDitherMatrix(BYTE width, BYTE height, const BYTE* thresholds, WORD resolution, const DWORD& objectId);
    GDitherMatrix(BYTE width, BYTE height, const BYTE* thresholds, WORD xResolution, WORD yResolution,
                  BYTE bitsPerPixel, BYTE mode, SHORT variant, const DWORD& objectId);
    GDitherMatrix(const GDitherMatrix& other) = default;
    GDitherMatrix& operator=(const GDitherMatrix& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    BYTE width() const { return static_cast<BYTE>(fWidth); }
    BYTE height() const { return static_cast<BYTE>(fHeight); }
    WORD xResolution() const { return fXResolution; }
    WORD yResolution() const { return fYResolution; }
    BYTE bitsPerPixel() const { return static_cast<BYTE>(fBitsPerPixel); }
    BYTE modeCode() const { return static_cast<BYTE>(fMode); }
    SHORT variant() const { return fVariant; }
    DWORD downloadFlag() const { return fDownloadFlag; }
    void setDownloadFlag(DWORD flag) { fDownloadFlag = flag; }

    /// 0 outside the matrix.
    BYTE thresholdAt(WORD row, WORD column) const;
    /// Copies width x height bytes (no more than the matrix holds) from the
    /// start of the thresholds; answers the count.
    DWORD copyThresholds(BYTE* buffer, WORD width, WORD height) const;
    /// Places the cursor at `startColumn` of `row`.
    void setRowCursor(WORD startColumn, WORD row);
    /// The threshold at the cursor; the cursor then advances, wrapping to
    /// column 0 of the same row after the last column.
    BYTE nextThreshold();
    /// Fills `buffer` with the width thresholds of `row` starting at
    /// `startColumn` and wrapping round. `buffer` holds at least width bytes.
    void copyRowWrapped(BYTE* buffer, WORD startColumn, WORD row);

private:
    bool restoreThresholds(RWvistream& in);

    WORD fWidth = 0;
    WORD fHeight = 0;
    std::vector<BYTE> fThresholds;
    WORD fXResolution = 0;
    WORD fYResolution = 0;
    WORD fBitsPerPixel = 0;
    WORD fMode = 0;
    SHORT fVariant = 0;
    DWORD fDownloadFlag = 0;
    // The row cursor; not stored.
    WORD fLastColumn = 0;
    WORD fColumn = 0;
    DWORD fRowStart = 0;
    DWORD fPosition = 0;
};

/// The first matrix after `position` (-1: from the first) made for the
/// resolutions whose depth, mode and variant match, 0 on either side
/// matching anything. With `alternativeOnly` only matrices of the
/// alternative set match, whatever variant is wanted. Answers null at the
/// end; `position` becomes the place of the match so a search can go on.
/// Entries that hold no matrix are passed over.
GDitherMatrix* findDitherMatrix(WORD xResolution, WORD yResolution, BYTE bitsPerPixel, BYTE mode, SHORT variant,
                                std::span<const GCountedPtr> matrices, LONG& position, BOOL alternativeOnly);
