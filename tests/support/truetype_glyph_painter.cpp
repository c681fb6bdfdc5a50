#include "tests/support/truetype_glyph_painter.h"

#include "tests/fonts/glyf_decoder.h"
#include "tests/support/contour_filler.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int kDeepestComponent = 8;
constexpr double kFlatness = 0.05;  // how far a flattened curve may stray, in device pixels

constexpr uint16_t kArgsAreXYValues = 0x0002;
constexpr uint16_t kScaledComponentOffset = 0x0800;
constexpr uint16_t kUnscaledComponentOffset = 0x1000;

struct OutlinePoint {
    double x = 0;
    double y = 0;
    bool onCurve = true;
};

/// A glyph's contours in its own font units.
using Outline = std::vector<std::vector<OutlinePoint>>;

using ComponentData = std::function<std::span<const uint8_t>(unsigned glyph)>;

std::optional<Outline> outlineOf(std::span<const uint8_t> glyf, const ComponentData& componentData, int depth);

Outline simpleOutline(const DecodedGlyph& glyph) {
    Outline outline;
    size_t first = 0;
    for (const int end : glyph.contourEnds) {
        std::vector<OutlinePoint>& contour = outline.emplace_back();
        for (size_t i = first; i <= static_cast<size_t>(end) && i < glyph.points.size(); ++i)
            contour.push_back({static_cast<double>(glyph.points[i].first),
                               static_cast<double>(glyph.points[i].second), glyph.onCurve[i]});
        first = static_cast<size_t>(end) + 1;
    }
    return outline;
}

/// The `index`th point of the outline, counting through its contours.
std::optional<OutlinePoint> pointAt(const Outline& outline, int index) {
    for (const std::vector<OutlinePoint>& contour : outline) {
        if (index < static_cast<int>(contour.size()))
            return index >= 0 ? std::optional(contour[static_cast<size_t>(index)]) : std::nullopt;
        index -= static_cast<int>(contour.size());
    }
    return std::nullopt;
}

/// Places one component into the composite built so far.
bool placeComponent(const DecodedGlyph::Component& component, Outline part, Outline& composite) {
    for (auto& contour : part)
        for (OutlinePoint& point : contour)
            point = {component.a * point.x + component.c * point.y, component.b * point.x + component.d * point.y,
                     point.onCurve};
    double dx = 0, dy = 0;
    if (component.flags & kArgsAreXYValues) {
        dx = component.arg1;
        dy = component.arg2;
        if ((component.flags & kScaledComponentOffset) && !(component.flags & kUnscaledComponentOffset)) {
            dx = component.a * component.arg1 + component.c * component.arg2;
            dy = component.b * component.arg1 + component.d * component.arg2;
        }
    } else {
        const std::optional<OutlinePoint> anchor = pointAt(composite, component.arg1);
        const std::optional<OutlinePoint> own = pointAt(part, component.arg2);
        if (!anchor || !own)
            return false;
        dx = anchor->x - own->x;
        dy = anchor->y - own->y;
    }
    for (auto& contour : part) {
        for (OutlinePoint& point : contour) {
            point.x += dx;
            point.y += dy;
        }
        composite.push_back(std::move(contour));
    }
    return true;
}

std::optional<Outline> compositeOutline(const DecodedGlyph& glyph, const ComponentData& componentData, int depth) {
    if (depth >= kDeepestComponent)
        return std::nullopt;
    Outline composite;
    for (const DecodedGlyph::Component& component : glyph.components) {
        std::optional<Outline> part = outlineOf(componentData(component.glyph), componentData, depth + 1);
        if (!part || !placeComponent(component, std::move(*part), composite))
            return std::nullopt;
    }
    return composite;
}

std::optional<Outline> outlineOf(std::span<const uint8_t> glyf, const ComponentData& componentData, int depth) {
    if (glyf.empty())
        return Outline{};
    const DecodedGlyph glyph = decodeGlyph(glyf);
    if (!glyph.ok)
        return std::nullopt;
    if (glyph.contours >= 0)
        return simpleOutline(glyph);
    return compositeOutline(glyph, componentData, depth);
}

DevicePoint onDevice(const OutlinePoint& point, const GlyphToDevice& m) {
    return {m.a * point.x + m.c * point.y + m.e, m.b * point.x + m.d * point.y + m.f};
}

DevicePoint midpoint(DevicePoint p, DevicePoint q) {
    return {(p.x + q.x) / 2, (p.y + q.y) / 2};
}

/// Adds the curve from the polygon's last point through `control` to
/// `end`, in pieces that stray no further than the flatness from it.
void addCurve(DeviceContour& polygon, DevicePoint control, DevicePoint end) {
    const DevicePoint start = polygon.back();
    const double bend = std::hypot(start.x - 2 * control.x + end.x, start.y - 2 * control.y + end.y) / 4;
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::sqrt(bend / kFlatness))));
    for (int i = 1; i <= pieces; ++i) {
        const double t = static_cast<double>(i) / pieces, u = 1 - t;
        polygon.push_back({u * u * start.x + 2 * u * t * control.x + t * t * end.x,
                           u * u * start.y + 2 * u * t * control.y + t * t * end.y});
    }
}

/// A contour of on- and off-curve points as a polygon: two off-curve
/// points in a row have an on-curve point between them. The polygon
/// starts at an on-curve point (between the last and the first point when
/// none is) and comes back to it.
DeviceContour polygonOf(const std::vector<OutlinePoint>& contour, const GlyphToDevice& toDevice) {
    DeviceContour polygon;
    if (contour.empty())
        return polygon;
    const size_t count = contour.size();
    size_t first = 0;
    while (first < count && !contour[first].onCurve)
        ++first;
    const bool startsOnCurve = first < count;
    const DevicePoint start = startsOnCurve ? onDevice(contour[first], toDevice)
                                            : midpoint(onDevice(contour.back(), toDevice), onDevice(contour[0], toDevice));
    polygon.push_back(start);
    std::optional<DevicePoint> control;
    const size_t steps = startsOnCurve ? count - 1 : count;
    for (size_t step = 1; step <= steps + 1; ++step) {
        const bool closing = step > steps;
        const OutlinePoint& point = contour[(startsOnCurve ? first + step : step - 1) % count];
        const DevicePoint here = closing ? start : onDevice(point, toDevice);
        if (!closing && !point.onCurve) {
            if (control)
                addCurve(polygon, *control, midpoint(*control, here));
            control = here;
        } else if (control) {
            addCurve(polygon, *control, here);
            control.reset();
        } else {
            polygon.push_back(here);
        }
    }
    return polygon;
}

bool finite(const GlyphToDevice& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

}  // namespace

bool paintTrueTypeGlyph(std::span<const uint8_t> glyf, const ComponentData& componentData,
                        const GlyphToDevice& toDevice, GreyPage& page) {
    const std::optional<Outline> outline = outlineOf(glyf, componentData, 0);
    if (!outline || !finite(toDevice))
        return false;
    std::vector<DeviceContour> polygons;
    for (const std::vector<OutlinePoint>& contour : *outline)
        polygons.push_back(polygonOf(contour, toDevice));
    fillContours(polygons, FillRule::kNonZero, page);
    return true;
}
