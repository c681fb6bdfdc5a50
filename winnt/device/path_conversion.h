// Turns a device path into one graphic of the display list: an axis-aligned
// rectangle of one record into a `GRectangleGraphic`, anything else into a
// `GPathGraphic` whose parts are the figures (sub-paths without bundle,
// closed where the figure was closed), each made of point-list segments in
// record order. Points leave as 16-bit device pixels: the 28.4 value
// shifted right by 4 (toward minus infinity). A segment that leaves that
// range is cut where it crosses the range's edge, so its part inside keeps
// its own slope and the rest runs along the edge; curves that reach past
// the range are first flattened into such segments.
//
// Ownership: the answered graphic is the caller's; it shares `bundle`
// (null allowed), which stays the caller's when no graphic is made.
#pragma once

#include "graphics/geometry.h"
#include "winnt/device/path_nt.h"

#include <vector>

class GGraphic;
class GGraphicBundle;
class GRectangleGraphic;

/// The record's points in pixels, `current` being the point a record that
/// does not begin a figure continues from: as many as the record holds
/// while all fit, more where a segment is cut at the range's edge.
std::vector<GPoint> pointsOf(const PATHDATA& record, const POINTFIX& current);
/// The same into `points`, replacing what they held: a caller that converts
/// many records reuses one buffer instead of allocating one a record.
void pointsOf(const PATHDATA& record, const POINTFIX& current, std::vector<GPoint>& points);
/// Whether the record alone outlines the path's bounds as an axis-aligned
/// rectangle of four corners (an ellipse or curves never do).
bool isAxisRectangle(const GPathNT& path, const PATHDATA& record);
/// A rectangle graphic over the path's bounds in pixels, edges in order.
GRectangleGraphic* rectangleFromBounds(const GPathNT& path, GGraphicBundle* bundle);
/// The segment graphic of a record: a poly-line or Bézier, beginning its
/// figure or continuing it from `current`; curves that reach past the
/// range come as a poly-line. `points` is the buffer the pixels are worked
/// out in; the graphic keeps a copy of its own.
GGraphic* segmentGraphic(const PATHDATA& record, const POINTFIX& current, std::vector<GPoint>& points);
/// The graphic of the whole path, or null for a path without records or
/// without memory.
GGraphic* pathToGraphic(GPathNT& path, GGraphicBundle* bundle);
/// The same, working the pixels out in `points`, which the caller keeps
/// from call to call.
GGraphic* pathToGraphic(GPathNT& path, GGraphicBundle* bundle, std::vector<GPoint>& points);
