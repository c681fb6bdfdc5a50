#include "tests/support/contour_filler.h"

#include <algorithm>
#include <cmath>

namespace {

/// An edge from top to bottom (y growing) and the way it went.
struct Edge {
    double top = 0, bottom = 0;
    double xAtTop = 0, slope = 0;  // x at `top`, and its change for each unit of y
    int winding = 0;
};

std::vector<Edge> edgesOf(const std::vector<DeviceContour>& contours) {
    std::vector<Edge> edges;
    for (const DeviceContour& contour : contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            DevicePoint from = contour[i], to = contour[(i + 1) % contour.size()];
            if (from.y == to.y)
                continue;
            const int winding = to.y > from.y ? 1 : -1;
            if (winding < 0)
                std::swap(from, to);
            edges.push_back({from.y, to.y, from.x, (to.x - from.x) / (to.y - from.y), winding});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
    return edges;
}

/// Inks the pixels of row `y` whose centres lie in [from, to).
void inkSpan(GreyPage& page, int y, double from, double to) {
    const int first = std::max(static_cast<int>(std::ceil(from - 0.5)), 0);
    const int end = std::min(static_cast<int>(std::ceil(to - 0.5)), page.width);
    BYTE* row = page.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.width);
    for (int x = first; x < end; ++x)
        row[x] = 0;
}

}  // namespace

void fillContours(const std::vector<DeviceContour>& contours, FillRule rule, GreyPage& page) {
    const std::vector<Edge> edges = edgesOf(contours);
    if (edges.empty() || page.width <= 0 || page.height <= 0)
        return;
    double lowest = edges.front().bottom;
    for (const Edge& edge : edges)
        lowest = std::max(lowest, edge.bottom);
    const int firstRow = std::max(static_cast<int>(std::floor(edges.front().top)), 0);
    const int endRow = std::min(static_cast<int>(std::ceil(lowest)), page.height);
    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> crossings;
    size_t next = 0;
    for (int y = firstRow; y < endRow; ++y) {
        const double centre = y + 0.5;
        while (next < edges.size() && edges[next].top <= centre)
            active.push_back(&edges[next++]);
        std::erase_if(active, [centre](const Edge* edge) { return edge->bottom <= centre; });
        crossings.clear();
        for (const Edge* edge : active)
            crossings.emplace_back(edge->xAtTop + (centre - edge->top) * edge->slope, edge->winding);
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += rule == FillRule::kNonZero ? crossings[i].second : 1;
            if (rule == FillRule::kNonZero ? winding != 0 : winding % 2 != 0)
                inkSpan(page, y, crossings[i].first, crossings[i + 1].first);
        }
    }
}
