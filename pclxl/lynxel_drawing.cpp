#include "pclxl/lynxel.h"

WORD GLynxel::handlePen(GPen*) {
    return takeStatus();
}

WORD GLynxel::handleDashedPen(GDashedPen*) {
    return takeStatus();
}

WORD GLynxel::handleNoPen(GNoPen*) {
    return takeStatus();
}

WORD GLynxel::handleBrush(GBrush*) {
    return takeStatus();
}

WORD GLynxel::handleNoBrush(GNoBrush*) {
    return takeStatus();
}

WORD GLynxel::handleCap(GCap*) {
    return takeStatus();
}

WORD GLynxel::handleJoint(GJoint*) {
    return takeStatus();
}

WORD GLynxel::handleMiterJoint(GMiterJoint*) {
    return takeStatus();
}

WORD GLynxel::handleFillMode(GFillMode*) {
    return takeStatus();
}

WORD GLynxel::handleClipToPage(GClipToPage*) {
    return takeStatus();
}

WORD GLynxel::handleClipToPath(GClipToPath*) {
    return takeStatus();
}

WORD GLynxel::handleClipToRectangle(GClipToRectangle*) {
    return takeStatus();
}

WORD GLynxel::handleClipToSingleRectangle(GClipToSingleRectangle*) {
    return takeStatus();
}

WORD GLynxel::handleTransform(GTransformAttribute*) {
    return takeStatus();
}

WORD GLynxel::handleRasterOperation(GRasterOperation*) {
    return takeStatus();
}

WORD GLynxel::handleColorMap(GColorMap*) {
    return takeStatus();
}

WORD GLynxel::handleHalftone(GHalftone*) {
    return takeStatus();
}

WORD GLynxel::setPenRasterPaint(GRasterPaint*) {
    return 0;
}

WORD GLynxel::setPenColor(GColorPaint*) {
    return 0;
}

WORD GLynxel::setBrushRasterPaint(GRasterPaint*) {
    return 0;
}

WORD GLynxel::setBrushColor(GColorPaint*) {
    return 0;
}
