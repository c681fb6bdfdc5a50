// The path the device's path operations take: either the engine's PATHOBJ
// of a drawing call, or a path the driver builds itself to stand in for a
// shape the writer cannot clip (the runs of a clipped line, the outline of
// a clip region). Both enumerate records of points in 28.4 fixed point and
// answer their bounds and path flags.
//
// Ownership: a wrapper deletes its PATHOBJ with `EngDeletePath` only when
// made to own it; a built path owns its records. A record the enumeration
// answers stays valid until the next call on the path.
#pragma once

#include "platform/gdi/clip_objects.h"

#include <vector>

class GPathNT {
public:
    /// An empty built path.
    GPathNT() = default;
    /// A wrapper around the engine's path.
    GPathNT(PATHOBJ* path, bool owns);
    ~GPathNT();
    GPathNT(const GPathNT&) = delete;
    GPathNT& operator=(const GPathNT&) = delete;

    /// Starts a new figure of one point, ending the previous one. Answers
    /// false (nothing changed) without memory or on a wrapper.
    bool moveTo(FIX x, FIX y);
    /// Appends lines to the last figure; false without one.
    bool polyLineTo(const POINTFIX* points, ULONG count);
    /// As `polyLineTo`, and marks the figure as holding curves.
    bool polyBezierTo(const POINTFIX* points, ULONG count);
    /// Ends the last figure closed.
    void closeFigure();

    void enumStart();
    /// The next record into `out`; answers whether another follows. A path
    /// without records answers FALSE with a record of no points.
    BOOL enumNext(PATHDATA& out);
    /// The engine's bounds for a wrapper, the points' for a built path, all
    /// 0 when there are none.
    void bounds(RECTFX& out) const;
    /// The PATHOBJ's flags; 0 for a built path.
    FLONG flags() const { return fPath ? fPath->fl : 0; }
    /// The wrapped PATHOBJ (borrowed), null for a built path.
    PATHOBJ* pathObject() const { return fPath; }
    bool isBuilt() const { return fBuilt; }

    /// The engine's clipped lines of a wrapped path; a built path has none.
    void enumStartClipLines(CLIPOBJ* clip, SURFOBJ* surface, LINEATTRS* lineAttrs);
    BOOL enumClipLines(ULONG bytes, CLIPLINE* lines);

private:
    struct Record {
        FLONG flags = 0;
        std::vector<POINTFIX> points;
    };

    bool appendPoints(const POINTFIX* points, ULONG count);
    void widen(POINTFIX point);

    PATHOBJ* fPath = nullptr;
    bool fOwnsPath = false;
    bool fBuilt = true;
    std::vector<Record> fRecords;
    size_t fCursor = 0;
    bool fHasBounds = false;
    RECTFX fBounds{0, 0, 0, 0};
};

/// The FIX offset of pixel `index` along a line whose larger extent is
/// `major` (FIX) and extent on the axis `delta` (FIX): delta x index x 16 /
/// major, truncated toward zero. A line of no extent (a dot) answers 0.
FIX scaleRun(LONG delta, LONG index, LONG major);
