#pragma once

// The paths a PCL XL printer builds from a stream's operators, in absolute
// page coordinates, written from the language's description of its path
// operators alone and sharing no code with the writers it judges:
//
//   SetCursor (Point)                      starts a sub-path at Point
//   SetCursorRel (Point)                   ... at the cursor plus Point
//   LinePath / LineRelPath                 lines to EndPoint, or to the
//                                          NumberOfPoints points of the
//                                          embedded data
//   BezierPath / BezierRelPath             curves through ControlPoint1,
//                                          ControlPoint2 to EndPoint, or
//                                          through the embedded data's
//                                          points, three a segment
//   CloseSubPath                           closes the sub-path; the cursor
//                                          goes back to its start
//   NewPath                                empties the path
//   RectanglePath ... PiePath, ArcPath     whole figures of a bounding box
//   PaintPath, SetClipReplace,             use the path as it stands
//   SetClipIntersect
//
// Embedded points are PointType 0 (ubyte), 1 (sbyte), 2 (uint16) or
// 3 (sint16), low byte first. The Rel forms take a line point from the
// point before it, and all three points of a curve segment from where the
// segment starts, the cursor moving to each segment's end. After a figure
// of a bounding box the reader does not follow the cursor: a relative
// point that needs it then is a fault.

#include "tests/pclxl/xl_reader.h"

#include <ostream>
#include <string>
#include <vector>

struct XLPathPoint {
    int x = 0;
    int y = 0;
    bool operator==(const XLPathPoint&) const = default;
};

/// One piece of a sub-path: a line to `points[0]`, or a curve through
/// `points[0]` and `points[1]` to `points[2]`.
struct XLPathSegment {
    bool curve = false;
    std::vector<XLPathPoint> points;
    bool operator==(const XLPathSegment&) const = default;
};

/// A sub-path from `start`; `figureCode` is the operator of a whole figure
/// of a bounding box (`box`: left, top, right, bottom), 0 for one drawn
/// with lines and curves. A rectangle also gets its four sides as lines.
struct XLSubPath {
    XLPathPoint start;
    std::vector<XLPathSegment> segments;
    bool closed = false;
    uint8_t figureCode = 0;
    std::vector<double> box;
};

/// A path as the operator `useCode` (PaintPath, a clip) found it, with the
/// index of that operator and of the page it is on (0 before any page).
struct XLPath {
    std::vector<XLSubPath> subPaths;
    uint8_t useCode = 0;
    size_t opIndex = 0;
    size_t page = 0;
};

struct XLPathReading {
    std::vector<XLPath> paths;
    std::vector<XLSubPath> pending;  // the path at the end, not yet used
    std::string fault;               // empty when every path operator was understood
    size_t faultOp = 0;
};

/// Follows the path operators of `ops`, the cursor not known before the
/// first SetCursor.
XLPathReading readPaths(const std::vector<XLOp>& ops);

/// Every point a sub-path names after its start, in order: line ends,
/// control points and curve ends.
std::vector<XLPathPoint> pathPoints(const XLSubPath& subPath);

/// The sub-path as a printer flattens it: its start, then each line's end
/// and, for each curve, points at every 1/`steps` of its parameter.
struct XLFlatPoint {
    double x = 0;
    double y = 0;
};
std::vector<XLFlatPoint> flatten(const XLSubPath& subPath, int steps = 64);

void PrintTo(const XLPathPoint& point, std::ostream* out);
void PrintTo(const XLPathSegment& segment, std::ostream* out);
