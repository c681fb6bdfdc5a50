#include "platform/gdi/path_objects.h"

#include "platform/gdi/clip_objects.h"
#include "platform/gdi/engine_object_pool.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A path keeps its parts in flat lists, so that a path made again from the
// pool keeps their room. A figure's start point is kept in the points too,
// just before its segments' points, so that every record the enumeration
// hands out is a stretch of the one list: nothing is copied to enumerate.

/// A run of one kind of segment: `count` points from `first` in the points.
struct Run {
    bool beziers = false;
    size_t first = 0;
    size_t count = 0;
};

/// A figure's runs are those from `firstRun` to the next figure's; its
/// start point is point `startAt`, and its runs' points follow it.
struct Figure {
    POINTFIX start{};
    size_t startAt = 0;
    size_t firstRun = 0;
    bool closed = false;
};

struct ClippedLine {
    POINTFIX a{};
    POINTFIX b{};
    size_t firstRun = 0;
    size_t runCount = 0;
};

struct EnginePath : PATHOBJ {
    EnginePath() : PATHOBJ{0, 0} {}

    /// Empties the path for its next owner, keeping the lists' room.
    void reset() {
        fl = 0;
        cCurves = 0;
        clippedLines.clear();
        clipRuns.clear();
        nextLine = 0;
        nextRun = 0;
        figures.clear();
        runs.clear();
        points.clear();
        open = false;
        nextFigure = 0;
        nextSegments = 0;
        figureBegun = false;
    }

    size_t runsEnd(size_t figure) const {
        return figure + 1 < figures.size() ? figures[figure + 1].firstRun : runs.size();
    }

    bool live = true;  // made and not yet deleted
    std::vector<ClippedLine> clippedLines;
    std::vector<RUN> clipRuns;
    size_t nextLine = 0;
    size_t nextRun = 0;
    std::vector<Figure> figures;
    std::vector<Run> runs;
    std::vector<POINTFIX> points;
    bool open = false;  // the last figure takes further segments
    // Where the enumeration stands: the figure, its next run, and whether
    // the figure's first record has gone.
    size_t nextFigure = 0;
    size_t nextSegments = 0;
    bool figureBegun = false;
};

// Every path the engine made and still owns, live or waiting in the pool.
EngineObjectPool<EnginePath, PATHOBJ> gPaths;

EnginePath* pathOf(PATHOBJ* ppo) {
    return gPaths.find(ppo);
}

BOOL addSegments(PATHOBJ* ppo, const POINTFIX* points, ULONG count, bool beziers) {
    EnginePath* path = pathOf(ppo);
    if (!path || !path->open || (count > 0 && !points) || (beziers && count % 3 != 0))
        return FALSE;
    std::vector<Run>& runs = path->runs;
    if (runs.size() == path->figures.back().firstRun || runs.back().beziers != beziers)
        runs.push_back(Run{beziers, path->points.size(), 0});
    // One point, a line's end, is what most calls add.
    if (count == 1)
        path->points.push_back(*points);
    else
        path->points.insert(path->points.end(), points, points + count);
    runs.back().count += count;
    if (beziers && count > 0)
        path->fl |= PO_BEZIERS;
    path->cCurves += beziers ? count / 3 : count;
    return TRUE;
}

/// The first run from `run` on, up to the figure's end `end`, that has
/// points; else `end`.
size_t nextRunWithPoints(const EnginePath& path, size_t run, size_t end) {
    while (run < end && path.runs[run].count == 0)
        ++run;
    return run;
}

/// The figure's next record: its next run with points, the start point
/// before the first; a figure without segments is its start point alone.
PATHDATA nextRecord(EnginePath& path) {
    const size_t figure = path.nextFigure;
    const Figure& begun = path.figures[figure];
    const size_t end = path.runsEnd(figure);
    const size_t run = nextRunWithPoints(path, path.nextSegments, end);
    PATHDATA record{0, 1, path.points.data() + begun.startAt};
    if (run < end) {
        const Run& segments = path.runs[run];
        record.flags = segments.beziers ? PD_BEZIERS : 0;
        record.count = static_cast<ULONG>(segments.count);
        if (path.figureBegun)
            record.pptfx = path.points.data() + segments.first;
        else
            ++record.count;
    }
    if (!path.figureBegun)
        record.flags |= PD_BEGINSUBPATH | PD_RESETSTYLE;
    path.figureBegun = true;
    path.nextSegments = run < end ? nextRunWithPoints(path, run + 1, end) : end;
    if (path.nextSegments == end) {
        record.flags |= PD_ENDSUBPATH | (begun.closed ? PD_CLOSEFIGURE : 0);
        ++path.nextFigure;
        path.figureBegun = false;
    }
    return record;
}

struct Bounds {
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;

    void include(double x, double y) {
        if (!any) {
            left = right = x;
            top = bottom = y;
            any = true;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

POINTFIX includeLines(Bounds& bounds, const POINTFIX* points, size_t count) {
    for (size_t i = 0; i < count; ++i)
        bounds.include(points[i].x, points[i].y);
    return points[count - 1];
}

/// The parameters where one coordinate of a curve turns, those in (0, 1).
struct TurningPoints {
    double t[2] = {0, 0};
    size_t count = 0;

    void keep(double candidate) {
        if (candidate > 0 && candidate < 1)
            t[count++] = candidate;
    }
    const double* begin() const { return t; }
    const double* end() const { return t + count; }
};

TurningPoints turningPoints(double p0, double p1, double p2, double p3) {
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    TurningPoints roots;
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            roots.keep(-c / b);
    } else if (const double d = b * b - 4 * a * c; d >= 0) {
        roots.keep((-b + std::sqrt(d)) / (2 * a));
        roots.keep((-b - std::sqrt(d)) / (2 * a));
    }
    return roots;
}

double cubicAt(double p0, double p1, double p2, double p3, double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// The bounds of the drawn curve, not of its control points, as the engine
// measures a path.
POINTFIX includeBeziers(Bounds& bounds, POINTFIX current, const POINTFIX* points, size_t count) {
    for (size_t i = 0; i + 3 <= count; i += 3) {
        const POINTFIX p[4] = {current, points[i], points[i + 1], points[i + 2]};
        bounds.include(p[3].x, p[3].y);
        for (double t : turningPoints(p[0].x, p[1].x, p[2].x, p[3].x))
            bounds.include(cubicAt(p[0].x, p[1].x, p[2].x, p[3].x, t), p[0].y);
        for (double t : turningPoints(p[0].y, p[1].y, p[2].y, p[3].y))
            bounds.include(p[0].x, cubicAt(p[0].y, p[1].y, p[2].y, p[3].y, t));
        current = p[3];
    }
    return current;
}

// No clip, or a trivial one, holds every pixel the line can reach.
constexpr RECTL kEverything{-0x8000000, -0x8000000, 0x8000000, 0x8000000};

std::vector<RECTL> regionOf(CLIPOBJ* pco) {
    std::vector<RECTL> region;
    if (!pco || pco->iDComplexity == DC_TRIVIAL)
        return {kEverything};
    if (CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0) == 0) {
        if (pco->iDComplexity == DC_RECT)
            region.push_back(pco->rclBounds);
        return region;
    }
    struct {
        ULONG c;
        RECTL rects[16];
    } chunk{};
    BOOL more = TRUE;
    while (more) {
        more = CLIPOBJ_bEnum(pco, sizeof(chunk), &chunk.c);
        region.insert(region.end(), chunk.rects, chunk.rects + std::min<ULONG>(chunk.c, 16));
        if (chunk.c == 0)
            break;
    }
    return region;
}

bool pathObjectsInside(const std::vector<RECTL>& region, LONG x, LONG y) {
    return std::any_of(region.begin(), region.end(),
                       [&](const RECTL& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

// Lines longer than this many pixels are walked only this far: no page of
// the engine's 16-bit device space is longer.
constexpr std::int64_t kMaxLinePixels = 1 << 17;

/// The pixel at step `index` of the line: the driver maps runs back to
/// points with the same division.
LONG pixelAt(FIX from, std::int64_t delta, std::int64_t index, std::int64_t major) {
    return static_cast<LONG>((from + delta * index * 16 / major) >> 4);
}

/// The runs of the line inside the region go to the end of `runs`.
ClippedLine clipLine(POINTFIX a, POINTFIX b, const std::vector<RECTL>& region, std::vector<RUN>& runs) {
    ClippedLine line{a, b, runs.size(), 0};
    const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
    const std::int64_t major = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    const std::int64_t steps = major == 0 ? 0 : std::min(major / 16, kMaxLinePixels);
    bool inRun = false;
    for (std::int64_t i = 0; i <= steps; ++i) {
        const bool in = major == 0 ? pathObjectsInside(region, a.x >> 4, a.y >> 4)
                                   : pathObjectsInside(region, pixelAt(a.x, dx, i, major), pixelAt(a.y, dy, i, major));
        if (in && !inRun)
            runs.push_back(RUN{static_cast<LONG>(i), static_cast<LONG>(i)});
        else if (in)
            runs.back().iStop = static_cast<LONG>(i);
        inRun = in;
    }
    line.runCount = runs.size() - line.firstRun;
    return line;
}

void appendClippedLines(EnginePath& path, size_t figureIndex, const std::vector<RECTL>& region) {
    const Figure& figure = path.figures[figureIndex];
    POINTFIX current = figure.start;
    auto lineTo = [&](POINTFIX to) {
        const ClippedLine line = clipLine(current, to, region, path.clipRuns);
        if (line.runCount > 0)
            path.clippedLines.push_back(line);
        current = to;
    };
    for (size_t r = figure.firstRun; r < path.runsEnd(figureIndex); ++r) {
        const Run& run = path.runs[r];
        for (size_t i = run.beziers ? 2 : 0; i < run.count; i += run.beziers ? 3 : 1)
            lineTo(path.points[run.first + i]);
    }
    if (figure.closed)
        lineTo(figure.start);
}

}  // namespace

PATHOBJ* EngCreatePath() {
    return gPaths.make();
}

void EngDeletePath(PATHOBJ* ppo) {
    if (EnginePath* path = pathOf(ppo))
        gPaths.release(path);
}

BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx) {
    EnginePath* path = pathOf(ppo);
    if (!path)
        return FALSE;
    path->points.push_back(ptfx);
    path->figures.push_back(Figure{ptfx, path->points.size() - 1, path->runs.size(), false});
    path->open = true;
    return TRUE;
}

BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
    return addSegments(ppo, pptfx, cptfx, false);
}

BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
    return addSegments(ppo, pptfx, cptfx, true);
}

BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo) {
    EnginePath* path = pathOf(ppo);
    if (!path || !path->open)
        return FALSE;
    path->figures.back().closed = true;
    path->open = false;
    return TRUE;
}

void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
    EnginePath* path = pathOf(ppo);
    if (!prectfx)
        return;
    Bounds bounds;
    for (size_t f = 0; path && f < path->figures.size(); ++f) {
        POINTFIX current = path->figures[f].start;
        bounds.include(current.x, current.y);
        for (size_t r = path->figures[f].firstRun; r < path->runsEnd(f); ++r) {
            const Run& run = path->runs[r];
            const POINTFIX* points = path->points.data() + run.first;
            current = run.beziers ? includeBeziers(bounds, current, points, run.count)
                                  : includeLines(bounds, points, run.count);
        }
    }
    *prectfx = bounds.any ? RECTFX{FIX(std::floor(bounds.left)), FIX(std::floor(bounds.top)),
                                   FIX(std::ceil(bounds.right)), FIX(std::ceil(bounds.bottom))}
                          : RECTFX{0, 0, 0, 0};
}

void PATHOBJ_vEnumStart(PATHOBJ* ppo) {
    EnginePath* path = pathOf(ppo);
    if (!path)
        return;
    path->nextFigure = 0;
    path->nextSegments = 0;
    path->figureBegun = false;
}

BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
    EnginePath* path = pathOf(ppo);
    if (!ppd)
        return FALSE;
    *ppd = PATHDATA{0, 0, nullptr};
    if (!path || path->nextFigure >= path->figures.size())
        return FALSE;
    *ppd = nextRecord(*path);
    return path->nextFigure < path->figures.size() ? TRUE : FALSE;
}

void PATHOBJ_vEnumStartClipLines(PATHOBJ* ppo, CLIPOBJ* pco, SURFOBJ*, LINEATTRS*) {
    EnginePath* path = pathOf(ppo);
    if (!path)
        return;
    const std::vector<RECTL> region = regionOf(pco);
    path->clippedLines.clear();
    path->clipRuns.clear();
    path->nextLine = 0;
    path->nextRun = 0;
    for (size_t f = 0; f < path->figures.size(); ++f)
        appendClippedLines(*path, f, region);
}

BOOL PATHOBJ_bEnumClipLines(PATHOBJ* ppo, ULONG cb, CLIPLINE* pcl) {
    EnginePath* path = pathOf(ppo);
    if (!pcl || cb < sizeof(CLIPLINE))
        return FALSE;
    *pcl = CLIPLINE{{0, 0}, {0, 0}, 0, 0, {{0, 0}}};
    if (!path || path->nextLine >= path->clippedLines.size())
        return FALSE;
    const ClippedLine& line = path->clippedLines[path->nextLine];
    const size_t room = (cb - offsetof(CLIPLINE, arun)) / sizeof(RUN);
    const size_t take = std::min(room, line.runCount - path->nextRun);
    pcl->ptfxA = line.a;
    pcl->ptfxB = line.b;
    std::copy_n(path->clipRuns.begin() + static_cast<std::ptrdiff_t>(line.firstRun + path->nextRun), take, pcl->arun);
    pcl->c = static_cast<ULONG>(take);
    path->nextRun += take;
    if (path->nextRun >= line.runCount) {
        ++path->nextLine;
        path->nextRun = 0;
    }
    return path->nextLine < path->clippedLines.size() ? TRUE : FALSE;
}
