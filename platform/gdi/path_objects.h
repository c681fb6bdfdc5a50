// The engine's paths: figures of lines and cubic Bézier curves in 28.4
// fixed-point device coordinates, built with the `PATHOBJ_b…To` calls and
// read back chunk by chunk with `PATHOBJ_bEnum`. A chunk holds a run of one
// kind of segment: lines, or Béziers (three points each); the first chunk of
// a figure is flagged PD_BEGINSUBPATH and starts with the figure's start
// point, the last is flagged PD_ENDSUBPATH, and PD_CLOSEFIGURE with it when
// the figure was closed (the start point is then not repeated).
//
// The engine owns a path; the points a chunk shows stay valid until the
// next call on the path. A call given a path the engine did not make fails.
#pragma once

#include "platform/gdi/drawing_objects.h"

constexpr FLONG PD_BEGINSUBPATH = 0x01;
constexpr FLONG PD_ENDSUBPATH = 0x02;
constexpr FLONG PD_RESETSTYLE = 0x04;
constexpr FLONG PD_CLOSEFIGURE = 0x08;
constexpr FLONG PD_BEZIERS = 0x10;

struct RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
};

struct PATHDATA {
    FLONG flags;
    ULONG count;
    POINTFIX* pptfx;
};

/// A new empty path; null when memory runs out.
PATHOBJ* EngCreatePath();
void EngDeletePath(PATHOBJ* ppo);

/// Starts a new figure at the point (ending the open one unclosed).
BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx);
/// Lines from the current point through `cptfx` points; FALSE without a
/// current point.
BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx);
/// Béziers from the current point, three points each; FALSE without a
/// current point or for a count that is not a multiple of 3.
BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx);
/// Closes the open figure; FALSE when there is none.
BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo);

/// The smallest rectangle holding the drawn path (a curve's extremes, not
/// its control points), rounded outward to whole 28.4 units; all 0 for an
/// empty path.
void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx);
/// Rewinds the enumeration to the first chunk.
void PATHOBJ_vEnumStart(PATHOBJ* ppo);
/// The next chunk into `ppd`; answers TRUE when more chunks follow. An
/// empty path answers FALSE with a chunk of no points.
BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
