// Halftones 1-, 4- or 8-bit rows to one bit against a dither matrix: a
// pixel whose grey value is not below its threshold comes out white (1).
// The matrix is laid on the page from its origin, so neighbouring images
// continue one pattern. Rows the source repeats are halftoned once per
// destination row, since each falls on another matrix row.
#pragma once

#include "framework/services/grey_conversion.h"
#include "graphics/bitmap_imp.h"
#include "graphics/geometry.h"
#include "raster/raster_stage.h"

#include <memory>
#include <vector>

class GDitherMatrix;

/// A stage placed on the page by a rectangle's left and top.
class GOriginStage : public GRasterStage {
public:
    explicit GOriginStage(const GRect& rectangle) : fLeft(rectangle.left), fTop(rectangle.top) {}

protected:
    SHORT fLeft;
    SHORT fTop;
};

class GDitherStage : public GOriginStage {
public:
    /// `matrix` is borrowed; its row cursor is used while the stage works.
    GDitherStage(const GRect& destination, GDitherMatrix* matrix, GGreyConversion conversion);
    ~GDitherStage() override;

    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override;
    /// Answers 0 for a source depth other than 1, 4 or 8, or no matrix.
    BOOL init() override;
    BYTE bitsPerPixel() const override { return 1; }
    const GPaletteTable* palette() const override;

private:
    void buildGreyTable();
    void chooseComparison();
    void fillRowThresholds(WORD matrixRow);
    const BYTE* greyRow();
    void halftone(BYTE* out, WORD rowNumber);

    std::unique_ptr<GPaletteTable> fPalette;
    BYTE fGrey[256] = {};
    /// What a row's thresholds are compared with.
    enum class Comparison {
        kGreys,          // the pixels' greys
        kRisingValues,   // the 8-bit values, whose greys never fall as they rise
        kFallingValues,  // the 8-bit values, whose greys never rise as they rise
    };
    Comparison fComparison = Comparison::kGreys;
    // Threshold t in the comparison's terms: t itself for greys, the least
    // value whose grey reaches t for rising values (256: none does), the
    // greatest for falling ones (-1: none).
    SHORT fBound[256] = {};
    std::vector<BYTE> fRow;
    std::vector<BYTE> fGreys;           // the row's greys, when the values are not compared
    std::vector<BYTE> fMatrixRow;       // one matrix row from the column phase, as wide as the matrix
    std::vector<BYTE> fRowThresholds;   // the matrix row repeated over at least a period
    DWORD fPeriod = 0;                  // pixels after which the thresholds repeat
    std::vector<BYTE> fRowReachable;    // 0xFF where some value reaches the threshold, else 0
    LONG fFilledMatrixRow = -1;
    BYTE fSourceBitsPerPixel = 0;
    SHORT fSourceLeft = 0;
    SHORT fSourceRight = 0;
    DWORD fPendingRepeats = 0;
    WORD fNextRepeatedRow = 0;
    GDitherMatrix* fMatrix;
    DWORD fColumnPhase = 0;
    LONG fRowPhase = 0;
    GGreyConversion fConversion;
};
