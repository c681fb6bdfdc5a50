/*
 * Fills a frame and derives from its rotation the corner where the turned content's origin lands
 * and the size it takes up.
 */
#include "filters/placement_frame.h"

#include "framework/device/media.h"

void GPlacementFrame::set(LONG angleDegrees, SHORT originX, SHORT originY, SHORT frameWidth, SHORT frameHeight,
                          LONG rotationDegrees) {
    angle = normalizeAngle(angleDegrees);
    x = originX;
    y = originY;
    width = frameWidth;
    height = frameHeight;
    rotation = normalizeAngle(rotationDegrees);
    // Cleared first, so that a reused frame keeps no old anchor when the rotation matches no case.
    anchorX = anchorY = extentWidth = extentHeight = 0;
    switch (rotation) {
    case 0:
        anchorX = x, anchorY = y, extentWidth = width, extentHeight = height;
        break;
    case 90:
        // A 100 by 50 frame at (10, 20) gets anchor (10, 70) and extent 50 by 100.
        anchorX = x, anchorY = static_cast<SHORT>(y + height), extentWidth = height, extentHeight = width;
        break;
    case 180:
        anchorX = static_cast<SHORT>(x + width), anchorY = static_cast<SHORT>(y + height);
        extentWidth = width, extentHeight = height;
        break;
    case 270:
        anchorX = static_cast<SHORT>(x + width), anchorY = y, extentWidth = height, extentHeight = width;
        break;
    default:
        break;
    }
}
