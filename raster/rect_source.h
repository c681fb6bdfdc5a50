// Stages that give the chain a destination rectangle: `GRectSource` keeps
// one and answers it as the bounds of its rows; `GSameSizeStage` hands rows
// on unchanged, for an image sent at its own size.
#pragma once

#include "graphics/geometry.h"
#include "raster/raster_stage.h"

class GRectSource : public GRasterStage {
public:
    explicit GRectSource(const GRect& destination) : fDestination(destination) {}

    void bounds(GRect& out) const override { out = fDestination; }

protected:
    GRect fDestination;
};

class GSameSizeStage : public GRectSource {
public:
    explicit GSameSizeStage(const GRect& destination) : GRectSource(destination) {}

    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override;
    void skipRows(WORD count) override;
};
