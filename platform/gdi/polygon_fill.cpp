#include "platform/gdi/polygon_fill.h"

#include <algorithm>
#include <cmath>

namespace {

struct Edge {
    double top;     // smaller y
    double bottom;  // larger y
    double xAtTop;
    double slope;   // x per y
    int direction;
};

struct Crossing {
    double x;
    int direction;
};

std::vector<Edge> edgesOf(const std::vector<std::vector<PointD>>& polygons) {
    std::vector<Edge> edges;
    for (const std::vector<PointD>& polygon : polygons) {
        for (size_t i = 0; i < polygon.size(); ++i) {
            const PointD a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            if (a.y == b.y || !std::isfinite(a.x + a.y + b.x + b.y))
                continue;
            const bool down = b.y > a.y;
            const PointD top = down ? a : b, bottom = down ? b : a;
            edges.push_back(Edge{top.y, bottom.y, top.x, (bottom.x - top.x) / (bottom.y - top.y), down ? 1 : -1});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
    return edges;
}

/// The first pixel whose centre lies at or right of `x`, kept within
/// [low, high].
LONG firstPixelFrom(double x, LONG low, LONG high) {
    const double pixel = std::ceil(x);
    return static_cast<LONG>(std::clamp(pixel, static_cast<double>(low), static_cast<double>(high)));
}

}  // namespace

void fillPolygons(const std::vector<std::vector<PointD>>& polygons, bool winding, SpanFiller& filler) {
    const RECTL& bounds = filler.bounds();
    const std::vector<Edge> edges = edgesOf(polygons);
    if (edges.empty() || bounds.left >= bounds.right || bounds.top >= bounds.bottom)
        return;
    double lowest = edges.front().top, highest = edges.front().bottom;
    for (const Edge& e : edges)
        highest = std::max(highest, e.bottom);
    const auto top = static_cast<double>(bounds.top), bottom = static_cast<double>(bounds.bottom);
    const auto firstRow = static_cast<LONG>(std::clamp(std::floor(lowest), top, bottom));
    const auto endRow = static_cast<LONG>(std::clamp(std::ceil(highest), top, bottom));

    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    size_t next = 0;
    for (LONG y = firstRow; y < endRow; ++y) {
        const double centre = y;
        while (next < edges.size() && edges[next].top <= centre)
            active.push_back(&edges[next++]);
        std::erase_if(active, [&](const Edge* e) { return e->bottom <= centre; });
        crossings.clear();
        for (const Edge* e : active)
            crossings.push_back(Crossing{e->xAtTop + (centre - e->top) * e->slope, e->direction});
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int count = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            count += winding ? crossings[i].direction : 1;
            const bool inside = winding ? count != 0 : (count & 1) != 0;
            if (!inside)
                continue;
            const LONG from = firstPixelFrom(crossings[i].x, bounds.left, bounds.right);
            const LONG to = firstPixelFrom(crossings[i + 1].x, bounds.left, bounds.right);
            if (from < to)
                filler.fill(y, from, to);
        }
    }
}
