/*
 * Declares the calls with which a caller builds a path step by step or draws a shape directly.
 * Each typed block lists the same 15 functions in the same order, and the definitions come from
 * macros in the source file, so the two must be changed together: a parameter type that differs
 * here declares another overload, and its callers fail at link time. Names ending in Path before
 * the suffix send the path operator of a shape, and those without it send the drawing operator.
 * Calls build on one another through the stream, so their order is the order of the path.
 */
#pragma once

// Operator functions for paths and shapes. The suffixes S16, U16, S32 and
// R32 name the wire type of a variant's points and boxes (sint16, uint16,
// sint32, real32); boxes are left, top, right, bottom. The ...Points
// variants send NumberOfPoints and PointType only: the caller follows them
// with the data length and the point data.
//
// RoundRectangle and RoundRectanglePath send EllipseDimension as uint16_xy
// in their S16 and U16 variants and as real32_xy in R32; in S32 the two
// differ: uint32_xy for RoundRectangle, sint32_xy for RoundRectanglePath.

#include <cstdint>

#include "pclxl/xl_geometry.h"

// The stream is only passed by pointer, so its definition isn't needed here, while points and
// boxes are passed by value and need theirs.
struct XLStream;

// These three send an operator with no attributes and so have no typed variants.
void xlNewPath(XLStream* s);
// Closes the current subpath, not the whole path; more subpaths can follow before the path is
// painted.
void xlCloseSubPath(XLStream* s);
// Painting uses the sources set earlier in the stream, so brush and pen must be chosen before this
// call.
void xlPaintPath(XLStream* s);


// The only arc function with a direction; the chord and pie functions below take just box, start
// and end.
void xlArcPathS16(XLStream* s, XLBox<int16_t> box, XLPoint<int16_t> start, XLPoint<int16_t> end, uint8_t arcDirection);
void xlBezierPathS16(XLStream* s, XLPoint<int16_t> control1, XLPoint<int16_t> control2, XLPoint<int16_t> end);
// Takes offsets where xlBezierPathS16 takes positions. The parameter types are the same, so the
// compiler can't tell a mix-up.
void xlBezierRelPathS16(XLStream* s, XLPoint<int16_t> control1, XLPoint<int16_t> control2, XLPoint<int16_t> end);
void xlChordS16(XLStream* s, XLBox<int16_t> box, XLPoint<int16_t> start, XLPoint<int16_t> end);
void xlChordPathS16(XLStream* s, XLBox<int16_t> box, XLPoint<int16_t> start, XLPoint<int16_t> end);
void xlPieS16(XLStream* s, XLBox<int16_t> box, XLPoint<int16_t> start, XLPoint<int16_t> end);
void xlPiePathS16(XLStream* s, XLBox<int16_t> box, XLPoint<int16_t> start, XLPoint<int16_t> end);
// Ellipses and rectangles are given by their box alone.
void xlEllipseS16(XLStream* s, XLBox<int16_t> box);
void xlEllipsePathS16(XLStream* s, XLBox<int16_t> box);
void xlRectangleS16(XLStream* s, XLBox<int16_t> box);
void xlRectanglePathS16(XLStream* s, XLBox<int16_t> box);
// Takes only the end of the line; its start is the path's current point.
void xlLinePathS16(XLStream* s, XLPoint<int16_t> end);
void xlLineRelPathS16(XLStream* s, XLPoint<int16_t> end);
void xlRoundRectangleS16(XLStream* s, XLBox<int16_t> box, XLPoint<uint16_t> ellipse);
void xlRoundRectanglePathS16(XLStream* s, XLBox<int16_t> box, XLPoint<uint16_t> ellipse);

// Unsigned variants reach 65535 where S16 stops at 32767, so 40000 fits here but not there. In
// exchange there are no negative coordinates.
void xlArcPathU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> start, XLPoint<uint16_t> end, uint8_t arcDirection);
void xlBezierPathU16(XLStream* s, XLPoint<uint16_t> control1, XLPoint<uint16_t> control2, XLPoint<uint16_t> end);
void xlBezierRelPathU16(XLStream* s, XLPoint<uint16_t> control1, XLPoint<uint16_t> control2, XLPoint<uint16_t> end);
void xlChordU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> start, XLPoint<uint16_t> end);
void xlChordPathU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> start, XLPoint<uint16_t> end);
void xlPieU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> start, XLPoint<uint16_t> end);
void xlPiePathU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> start, XLPoint<uint16_t> end);
void xlEllipseU16(XLStream* s, XLBox<uint16_t> box);
void xlEllipsePathU16(XLStream* s, XLBox<uint16_t> box);
void xlRectangleU16(XLStream* s, XLBox<uint16_t> box);
void xlRectanglePathU16(XLStream* s, XLBox<uint16_t> box);
void xlLinePathU16(XLStream* s, XLPoint<uint16_t> end);
// An unsigned offset can't point left or up: -5 converted to uint16_t becomes 65531. Use a signed
// or real variant for such steps.
void xlLineRelPathU16(XLStream* s, XLPoint<uint16_t> end);
void xlRoundRectangleU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> ellipse);
void xlRoundRectanglePathU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> ellipse);

// For coordinates beyond 16 bits, such as 70000, or negative ones below -32768.
void xlArcPathS32(XLStream* s, XLBox<int32_t> box, XLPoint<int32_t> start, XLPoint<int32_t> end, uint8_t arcDirection);
void xlBezierPathS32(XLStream* s, XLPoint<int32_t> control1, XLPoint<int32_t> control2, XLPoint<int32_t> end);
void xlBezierRelPathS32(XLStream* s, XLPoint<int32_t> control1, XLPoint<int32_t> control2, XLPoint<int32_t> end);
void xlChordS32(XLStream* s, XLBox<int32_t> box, XLPoint<int32_t> start, XLPoint<int32_t> end);
void xlChordPathS32(XLStream* s, XLBox<int32_t> box, XLPoint<int32_t> start, XLPoint<int32_t> end);
void xlPieS32(XLStream* s, XLBox<int32_t> box, XLPoint<int32_t> start, XLPoint<int32_t> end);
void xlPiePathS32(XLStream* s, XLBox<int32_t> box, XLPoint<int32_t> start, XLPoint<int32_t> end);
void xlEllipseS32(XLStream* s, XLBox<int32_t> box);
void xlEllipsePathS32(XLStream* s, XLBox<int32_t> box);
void xlRectangleS32(XLStream* s, XLBox<int32_t> box);
void xlRectanglePathS32(XLStream* s, XLBox<int32_t> box);
void xlLinePathS32(XLStream* s, XLPoint<int32_t> end);
void xlLineRelPathS32(XLStream* s, XLPoint<int32_t> end);
// The ellipse type differs from that of xlRoundRectanglePathS32, so one XLPoint variable can't
// serve both calls.
void xlRoundRectangleS32(XLStream* s, XLBox<int32_t> box, XLPoint<uint32_t> ellipse);
void xlRoundRectanglePathS32(XLStream* s, XLBox<int32_t> box, XLPoint<int32_t> ellipse);

// For fractional coordinates, which the integer variants can't hold.
void xlArcPathR32(XLStream* s, XLBox<real> box, XLPoint<real> start, XLPoint<real> end, uint8_t arcDirection);
void xlBezierPathR32(XLStream* s, XLPoint<real> control1, XLPoint<real> control2, XLPoint<real> end);
void xlBezierRelPathR32(XLStream* s, XLPoint<real> control1, XLPoint<real> control2, XLPoint<real> end);
void xlChordR32(XLStream* s, XLBox<real> box, XLPoint<real> start, XLPoint<real> end);
void xlChordPathR32(XLStream* s, XLBox<real> box, XLPoint<real> start, XLPoint<real> end);
void xlPieR32(XLStream* s, XLBox<real> box, XLPoint<real> start, XLPoint<real> end);
void xlPiePathR32(XLStream* s, XLBox<real> box, XLPoint<real> start, XLPoint<real> end);
void xlEllipseR32(XLStream* s, XLBox<real> box);
void xlEllipsePathR32(XLStream* s, XLBox<real> box);
void xlRectangleR32(XLStream* s, XLBox<real> box);
void xlRectanglePathR32(XLStream* s, XLBox<real> box);
void xlLinePathR32(XLStream* s, XLPoint<real> end);
void xlLineRelPathR32(XLStream* s, XLPoint<real> end);
void xlRoundRectangleR32(XLStream* s, XLBox<real> box, XLPoint<real> ellipse);
void xlRoundRectanglePathR32(XLStream* s, XLBox<real> box, XLPoint<real> ellipse);

// numberOfPoints is 16-bit, so a longer run of points has to be split over several calls.
// pointType describes the data that follows and must match how the caller writes it.
void xlBezierPathPoints(XLStream* s, uint16_t numberOfPoints, uint8_t pointType);
void xlBezierRelPathPoints(XLStream* s, uint16_t numberOfPoints, uint8_t pointType);
// One operator covers many line segments here, where the typed LinePath functions send one
// operator for each end point.
void xlLinePathPoints(XLStream* s, uint16_t numberOfPoints, uint8_t pointType);
void xlLineRelPathPoints(XLStream* s, uint16_t numberOfPoints, uint8_t pointType);
