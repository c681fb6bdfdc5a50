#include "platform/gdi/path_objects.h"

#include "platform/gdi/clip_objects.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

struct Run {
    bool beziers = false;
    std::vector<POINTFIX> points;
};

struct Figure {
    POINTFIX start{};
    std::vector<Run> runs;
    bool closed = false;
};

struct Chunk {
    FLONG flags = 0;
    std::vector<POINTFIX> points;
};

struct ClippedLine {
    POINTFIX a{};
    POINTFIX b{};
    std::vector<RUN> runs;
};

struct EnginePath : PATHOBJ {
    EnginePath() : PATHOBJ{0, 0} {}
    std::vector<ClippedLine> clippedLines;
    size_t nextLine = 0;
    size_t nextRun = 0;
    std::vector<Figure> figures;
    bool open = false;  // the last figure takes further segments
    std::vector<Chunk> chunks;
    bool chunksCurrent = false;  // the chunks show the figures as they are
    size_t next = 0;
};

std::mutex gPathsLock;
std::unordered_set<const PATHOBJ*> gPaths;

EnginePath* pathOf(PATHOBJ* ppo) {
    std::lock_guard guard(gPathsLock);
    return ppo && gPaths.count(ppo) ? static_cast<EnginePath*>(ppo) : nullptr;
}

BOOL addSegments(PATHOBJ* ppo, const POINTFIX* points, ULONG count, bool beziers) {
    EnginePath* path = pathOf(ppo);
    if (!path || !path->open || (count > 0 && !points) || (beziers && count % 3 != 0))
        return FALSE;
    std::vector<Run>& runs = path->figures.back().runs;
    if (runs.empty() || runs.back().beziers != beziers)
        runs.push_back(Run{beziers, {}});
    runs.back().points.insert(runs.back().points.end(), points, points + count);
    path->chunksCurrent = false;
    if (beziers && count > 0)
        path->fl |= PO_BEZIERS;
    path->cCurves += beziers ? count / 3 : count;
    return TRUE;
}

void appendChunks(const Figure& figure, std::vector<Chunk>& chunks) {
    const size_t first = chunks.size();
    for (const Run& run : figure.runs) {
        if (run.points.empty())
            continue;
        chunks.push_back(Chunk{run.beziers ? PD_BEZIERS : 0, run.points});
    }
    if (chunks.size() == first)
        chunks.push_back(Chunk{});
    chunks[first].flags |= PD_BEGINSUBPATH | PD_RESETSTYLE;
    chunks[first].points.insert(chunks[first].points.begin(), figure.start);
    chunks.back().flags |= PD_ENDSUBPATH | (figure.closed ? PD_CLOSEFIGURE : 0);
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

POINTFIX includeLines(Bounds& bounds, const std::vector<POINTFIX>& points) {
    for (POINTFIX p : points)
        bounds.include(p.x, p.y);
    return points.back();
}

/// The parameters in (0, 1) where one coordinate of the curve turns.
std::vector<double> turningPoints(double p0, double p1, double p2, double p3) {
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    std::vector<double> roots;
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            roots.push_back(-c / b);
    } else if (const double d = b * b - 4 * a * c; d >= 0) {
        roots.push_back((-b + std::sqrt(d)) / (2 * a));
        roots.push_back((-b - std::sqrt(d)) / (2 * a));
    }
    std::erase_if(roots, [](double t) { return !(t > 0 && t < 1); });
    return roots;
}

double cubicAt(double p0, double p1, double p2, double p3, double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// The bounds of the drawn curve, not of its control points, as the engine
// measures a path.
POINTFIX includeBeziers(Bounds& bounds, POINTFIX current, const std::vector<POINTFIX>& points) {
    for (size_t i = 0; i + 3 <= points.size(); i += 3) {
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

bool inside(const std::vector<RECTL>& region, LONG x, LONG y) {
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

ClippedLine clipLine(POINTFIX a, POINTFIX b, const std::vector<RECTL>& region) {
    ClippedLine line{a, b, {}};
    const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
    const std::int64_t major = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    const std::int64_t steps = major == 0 ? 0 : std::min(major / 16, kMaxLinePixels);
    bool inRun = false;
    for (std::int64_t i = 0; i <= steps; ++i) {
        const bool in = major == 0 ? inside(region, a.x >> 4, a.y >> 4)
                                   : inside(region, pixelAt(a.x, dx, i, major), pixelAt(a.y, dy, i, major));
        if (in && !inRun)
            line.runs.push_back(RUN{static_cast<LONG>(i), static_cast<LONG>(i)});
        else if (in)
            line.runs.back().iStop = static_cast<LONG>(i);
        inRun = in;
    }
    return line;
}

void appendClippedLines(const Figure& figure, const std::vector<RECTL>& region, std::vector<ClippedLine>& out) {
    POINTFIX current = figure.start;
    auto lineTo = [&](POINTFIX to) {
        ClippedLine line = clipLine(current, to, region);
        if (!line.runs.empty())
            out.push_back(std::move(line));
        current = to;
    };
    for (const Run& run : figure.runs) {
        for (size_t i = run.beziers ? 2 : 0; i < run.points.size(); i += run.beziers ? 3 : 1)
            lineTo(run.points[i]);
    }
    if (figure.closed)
        lineTo(figure.start);
}

}  // namespace

PATHOBJ* EngCreatePath() {
    auto* path = new (std::nothrow) EnginePath;
    if (!path)
        return nullptr;
    std::lock_guard guard(gPathsLock);
    gPaths.insert(path);
    return path;
}

void EngDeletePath(PATHOBJ* ppo) {
    EnginePath* path = pathOf(ppo);
    if (!path)
        return;
    {
        std::lock_guard guard(gPathsLock);
        gPaths.erase(ppo);
    }
    delete path;
}

BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx) {
    EnginePath* path = pathOf(ppo);
    if (!path)
        return FALSE;
    path->figures.push_back(Figure{ptfx, {}, false});
    path->open = true;
    path->chunksCurrent = false;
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
    path->chunksCurrent = false;
    return TRUE;
}

void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
    EnginePath* path = pathOf(ppo);
    if (!prectfx)
        return;
    Bounds bounds;
    for (const Figure& figure : path ? path->figures : std::vector<Figure>{}) {
        POINTFIX current = figure.start;
        bounds.include(current.x, current.y);
        for (const Run& run : figure.runs)
            current = run.beziers ? includeBeziers(bounds, current, run.points) : includeLines(bounds, run.points);
    }
    *prectfx = bounds.any ? RECTFX{FIX(std::floor(bounds.left)), FIX(std::floor(bounds.top)),
                                   FIX(std::ceil(bounds.right)), FIX(std::ceil(bounds.bottom))}
                          : RECTFX{0, 0, 0, 0};
}

void PATHOBJ_vEnumStart(PATHOBJ* ppo) {
    EnginePath* path = pathOf(ppo);
    if (!path)
        return;
    path->next = 0;
    // A path drawn again unchanged keeps its chunks.
    if (path->chunksCurrent)
        return;
    path->chunks.clear();
    for (const Figure& figure : path->figures)
        appendChunks(figure, path->chunks);
    path->chunksCurrent = true;
}

BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
    EnginePath* path = pathOf(ppo);
    if (!ppd)
        return FALSE;
    *ppd = PATHDATA{0, 0, nullptr};
    if (!path || path->next >= path->chunks.size())
        return FALSE;
    Chunk& chunk = path->chunks[path->next++];
    *ppd = PATHDATA{chunk.flags, static_cast<ULONG>(chunk.points.size()), chunk.points.data()};
    return path->next < path->chunks.size() ? TRUE : FALSE;
}

void PATHOBJ_vEnumStartClipLines(PATHOBJ* ppo, CLIPOBJ* pco, SURFOBJ*, LINEATTRS*) {
    EnginePath* path = pathOf(ppo);
    if (!path)
        return;
    const std::vector<RECTL> region = regionOf(pco);
    path->clippedLines.clear();
    path->nextLine = 0;
    path->nextRun = 0;
    for (const Figure& figure : path->figures)
        appendClippedLines(figure, region, path->clippedLines);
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
    const size_t take = std::min(room, line.runs.size() - path->nextRun);
    pcl->ptfxA = line.a;
    pcl->ptfxB = line.b;
    std::copy_n(line.runs.begin() + static_cast<std::ptrdiff_t>(path->nextRun), take, pcl->arun);
    pcl->c = static_cast<ULONG>(take);
    path->nextRun += take;
    if (path->nextRun >= line.runs.size()) {
        ++path->nextLine;
        path->nextRun = 0;
    }
    return path->nextLine < path->clippedLines.size() ? TRUE : FALSE;
}
