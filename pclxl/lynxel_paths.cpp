#include "pclxl/lynxel.h"

WORD GLynxel::drawArc(GGraphic*) {
    return takeStatus();
}

WORD GLynxel::drawChord(GGraphic*) {
    return takeStatus();
}

WORD GLynxel::drawPie(GGraphic*) {
    return takeStatus();
}

WORD GLynxel::drawRoundRectangle(GGraphic*) {
    return takeStatus();
}

WORD GLynxel::handleEllipseGraphic(GEllipseGraphic*) {
    return takeStatus();
}

WORD GLynxel::handleRectangleGraphic(GRectangleGraphic*) {
    return takeStatus();
}

WORD GLynxel::handlePathGraphic(GPathGraphic*) {
    return takeStatus();
}

WORD GLynxel::handlePolyBezierGraphic(GPolyBezierGraphic*) {
    return takeStatus();
}

WORD GLynxel::handlePolyBezierToGraphic(GPolyBezierToGraphic*) {
    return takeStatus();
}

WORD GLynxel::handlePolyLineGraphic(GPolyLineGraphic*) {
    return takeStatus();
}

WORD GLynxel::handlePolyLineToGraphic(GPolyLineToGraphic*) {
    return takeStatus();
}

WORD GLynxel::handlePolygonGraphic(GPolygonGraphic*) {
    return takeStatus();
}

WORD GLynxel::beginScanlines(GGraphic*) {
    return takeStatus();
}

WORD GLynxel::writeScanline(GGraphic*) {
    return takeStatus();
}

WORD GLynxel::endScanlines(GGraphic*) {
    return takeStatus();
}

WORD GLynxel::handleTextStringGraphic(GTextStringGraphic*) {
    return takeStatus();
}
