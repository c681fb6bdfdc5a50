// The vector page of bench/support/vector_page.h as the PCL 5e writer's
// own drawing commands, made once and handed to the writer one by one, and
// a writer configuration with the capabilities and dither matrix it reads.
#pragma once

#include "bench/support/vector_page.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "graphics/brush.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/pen.h"
#include "graphics/rgb_color.h"
#include "pcl5e/pcl5e.h"
#include "raster/dither_matrix.h"

#include <memory>
#include <vector>

namespace pcl5e_vector_page {

// Builds the pens, brushes, lines and polygons of one page up front, then plays them into a writer
// as often as asked, so repeated drawing creates no new commands here. The page keeps ownership
// and lends the writer plain pointers. A separate function assembles the configuration tree that a
// writer is constructed with.
inline GColorPaint* grey(BYTE level) {
    return new GColorPaint(new GRGBColor(level, level, level, 255));
}

// Returns a new tree on each call, so writers do not share one.
inline GConfiguration* configuration() {
    auto* configuration = new GConfiguration(198);
    auto* holder = new GConfiguration(112);
    holder->add(new GCapabilities(136, 16));
    configuration->add(holder);
    std::vector<BYTE> thresholds(256);
    // Since 37 is odd, the 256 entries take each value from 0 to 255 exactly once, in scattered
    // order: 0, 37, 74, and entry 7 is 3.
    for (size_t i = 0; i < thresholds.size(); ++i)
        thresholds[i] = static_cast<BYTE>(i * 37 % 256);
    auto* matrices = new GConfiguration(330);
    matrices->add(new GDitherMatrix(16, 16, thresholds.data(), 600, 600, 1, 0, 0, 0));
    configuration->add(matrices);
    return configuration;
}

/// The drawing of one page, made once.
struct Page {
    std::vector<std::unique_ptr<GPen>> pens;
    std::vector<std::unique_ptr<GBrush>> brushes;
    std::vector<std::unique_ptr<GPolyLineGraphic>> segments;
    std::vector<std::unique_ptr<GPolygonGraphic>> polygons;
    GNoPen noPen;
    GNoBrush noBrush;

    Page() {
        // Pen i takes the grey of segment i * 500, the first segment drawn with it.
        for (int i = 0; i < 8; ++i)
            pens.emplace_back(new GPen(VectorPage::kPenWidth, grey(VectorPage::segmentGrey(i * 500)), 0));
        for (int i = 0; i < VectorPage::kSegments; ++i) {
            std::vector<GPoint> points = asPoints(VectorPage::segment(i));
            segments.emplace_back(new GPolyLineGraphic(GArrayHolder<GPoint>(points.data(), 2, 1), nullptr, 0));
        }
        // Brush i and polygon i are added together, and draw relies on the matching indices.
        for (int i = 0; i < VectorPage::kPolygons; ++i) {
            brushes.emplace_back(new GBrush(grey(VectorPage::polygonGrey(i)), 0));
            std::vector<GPoint> points = asPoints(VectorPage::polygon(i));
            polygons.emplace_back(new GPolygonGraphic(
                GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), 1), nullptr, 0));
        }
    }

    static std::vector<GPoint> asPoints(const std::vector<VectorPagePoint>& points) {
        std::vector<GPoint> out;
        for (const VectorPagePoint& p : points)
            out.push_back({p.x, p.y});
        return out;
    }

    /// Draws through any writer: the PCL 5e writer or another beside it.
    template <class Writer>
    void draw(Writer& writer) {
        // Clears the brush that the last polygon of an earlier pass left selected.
        writer.handleNoBrush(&noBrush);
        for (size_t i = 0; i < segments.size(); ++i) {
            // Changes pen every 500 segments and cycles through the eight: segment 1500 selects
            // pen 3, segment 4000 pen 0 again.
            if (i % 500 == 0)
                writer.handlePen(pens[i / 500 % 8].get());
            writer.handlePolyLineGraphic(segments[i].get());
        }
        // Without this the last line's pen would still be selected and would outline the polygons.
        writer.handleNoPen(&noPen);
        for (size_t i = 0; i < polygons.size(); ++i) {
            writer.handleBrush(brushes[i].get());
            writer.handlePolygonGraphic(polygons[i].get());
        }
    }
};

}  // namespace pcl5e_vector_page
