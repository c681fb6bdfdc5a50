// One stage of the chain that carries an image from its bitmap to the
// compressed rows a writer sends. Each stage reads rows from the stage
// before it (its source) and hands them on, scaled, cut, halftoned or
// encoded. The chain's head (`GRasterPipeline`) owns every stage; a stage
// only borrows its source and never deletes it.
//
// The `readRow` contract:
// - `buffer` receives the row; the caller sizes it with `rowBytes` of the
//   stage it reads from.
// - `rowNumber` is the row's index within the stage's output, from 0.
// - `byteCount` is the number of bytes delivered; 0: no more rows.
// - `repeat` is how many times the caller sends this row (a stage that
//   enlarges vertically delivers one row with a repeat count).
// - `covered` is how many destination rows each sending accounts for (1
//   unless an encoder folded repeats into a duplicate-rows command, or
//   compressed the whole image at once); 16 bits, so that it can count
//   every row of an image.
// The caller sends the row `repeat` times, adding `covered` to its row total
// each time, and stops when the total reaches the destination height.
//
// A chain belongs to the thread that builds it; stages hold no locks.
#pragma once

#include "platform/win32/windows_types.h"

struct GRect;
class GPaletteTable;

class GRasterStage {
public:
    GRasterStage() = default;
    GRasterStage(const GRasterStage&) = delete;
    GRasterStage& operator=(const GRasterStage&) = delete;
    /// Leaves the source alone: the pipeline deletes the whole chain.
    virtual ~GRasterStage();

    /// Answers 0; see the contract above.
    virtual LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) = 0;
    virtual void skipRows(WORD count);
    /// Called once after the source is set; a stage that answers 0 cannot
    /// work for the image and is left out of the chain.
    virtual BOOL init();
    /// The largest byte count one `readRow` can deliver.
    virtual DWORD rowBytes() const;
    /// The rectangle, in destination coordinates, that the rows cover.
    virtual void bounds(GRect& out) const;
    virtual BYTE bitsPerPixel() const;
    /// The colours of the delivered pixel values, or null.
    virtual const GPaletteTable* palette() const;

    void setSource(GRasterStage* source) { fSource = source; }
    GRasterStage* source() const { return fSource; }
    BOOL ready() const { return fReady; }

protected:
    /// Width of the source's bounds, 0 when it has none.
    DWORD sourceWidth() const;

    GRasterStage* fSource = nullptr;  // borrowed
    BOOL fReady = 0;
    DWORD fRowBytes = 0;
};
