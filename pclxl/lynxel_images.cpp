#include "pclxl/lynxel.h"

// Images, raster patterns and the colour treatment. Until they are sent, an
// image sends nothing and a raster pattern counts as not sent.

WORD GLynxel::handleRasterGraphic(GRasterGraphic*) {
    return 0;
}

int GLynxel::writeImage(const GBitmap&, GClip*, const GRect&, const GRect&, int, int) {
    return 0;
}

int GLynxel::writeRasterPattern(GRasterPaint*, int) {
    return 0;
}

int GLynxel::isContinuousTone(const GBitmap&) const {
    return 0;
}

void GLynxel::writeColorTreatment(GHuewiseEnhancedAttribute*) {}
