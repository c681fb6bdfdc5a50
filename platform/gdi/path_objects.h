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

/// Path flags in `fl`: the path has curves; it is an ellipse the engine
/// made of curves.
constexpr FLONG PO_BEZIERS = 0x01;
constexpr FLONG PO_ELLIPSE = 0x02;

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

struct SURFOBJ;

/// One run of pixels of a line, counted from its start point along the
/// major axis, both ends inside the clip.
struct RUN {
    LONG iStart;
    LONG iStop;
};

/// A line of the path and the runs of it that lie inside the clip.
struct CLIPLINE {
    POINTFIX ptfxA;
    POINTFIX ptfxB;
    LONG lStyleState;
    ULONG c;
    RUN arun[1];
};

/// Prepares the path's lines clipped by the clip's region (curves count as
/// their chords); the surface and the line attributes are not used.
void PATHOBJ_vEnumStartClipLines(PATHOBJ* ppo, CLIPOBJ* pco, SURFOBJ* pso, LINEATTRS* pla);
/// The next line with runs into the `cb` bytes at `pcl`, as many runs as fit
/// (the rest follow in later calls); answers TRUE when more follow. Lines
/// entirely outside the region are left out; none at all gives one line of
/// no runs and FALSE.
BOOL PATHOBJ_bEnumClipLines(PATHOBJ* ppo, ULONG cb, CLIPLINE* pcl);
