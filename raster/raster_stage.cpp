/*
 * Supplies the defaults of a stage: a question about row size, bounds, depth or palette that a
 * stage does not answer itself goes to its source, and so back along the chain, while a stage
 * without a source gives 0, null or a default rectangle.
 */
#include "raster/raster_stage.h"

#include "graphics/geometry.h"

GRasterStage::~GRasterStage() = default;

// The skip is not passed on; a stage that must move its source along overrides this.
void GRasterStage::skipRows(WORD) {}

BOOL GRasterStage::init() {
    fReady = 1;
    return 1;
}

DWORD GRasterStage::rowBytes() const {
    return fSource ? fSource->rowBytes() : 0;
}

void GRasterStage::bounds(GRect& out) const {
    if (fSource)
        fSource->bounds(out);
    else
        out = GRect{};
}

BYTE GRasterStage::bitsPerPixel() const {
    return fSource ? fSource->bitsPerPixel() : 0;
}

const GPaletteTable* GRasterStage::palette() const {
    return fSource ? fSource->palette() : nullptr;
}

// A rectangle whose right lies left of its left covers nothing.
DWORD GRasterStage::sourceWidth() const {
    if (!fSource)
        return 0;
    GRect rect;
    fSource->bounds(rect);
    return rect.right > rect.left ? static_cast<DWORD>(rect.right - rect.left) : 0;
}
