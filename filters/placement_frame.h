// One position on an imposed sheet, or the frame of a page to put there: an
// origin and a size in device units, plus the rotation the content takes.
// The anchor is the corner the rotated content's own origin lands on, and
// the extent is the size once turned.
#pragma once

#include "platform/win32/windows_types.h"

struct GPlacementFrame {
    /// Carried with the frame, never used to place anything.
    LONG angle = 0;
    SHORT x = 0;
    SHORT y = 0;
    SHORT width = 0;
    SHORT height = 0;
    LONG rotation = 0;
    SHORT anchorX = 0;
    SHORT anchorY = 0;
    SHORT extentWidth = 0;
    SHORT extentHeight = 0;

    /// Fills the frame; angles are brought into 0..359. A rotation that is
    /// not a quarter turn leaves anchor and extent zero.
    void set(LONG angleDegrees, SHORT originX, SHORT originY, SHORT frameWidth, SHORT frameHeight, LONG rotationDegrees);

    /// Two frames are equal when angle, origin and size match.
    bool operator==(const GPlacementFrame& other) const {
        return angle == other.angle && x == other.x && y == other.y && width == other.width &&
               height == other.height;
    }
};
