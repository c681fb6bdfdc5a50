// Lines of a path as the engine draws them. A cosmetic line is one pixel
// wide: from each point it steps along its major axis one pixel at a time,
// its end pixel left to the next line; its style counts in pixels. A
// geometric line is the outline of its width around the path, with its
// joins and caps, filled by the non-zero rule; its style is in pixels too.
#pragma once

#include "platform/gdi/path_flattening.h"
#include "platform/gdi/span_filler.h"

/// A line's style: lengths taken in turn, drawn and left out alternately
/// (an odd count repeats with the roles swapped), from the start of each
/// figure. No lengths: a solid line.
struct LineStyle {
    std::vector<double> lengths;
    bool gapFirst = false;  ///< LA_STARTGAP

    bool isSolid() const { return lengths.empty(); }
    bool isDrawn(size_t index) const { return (index % 2 == 0) != gapFirst; }
    double period() const;
};

/// The style of the line attributes (LA_ALTERNATE: one pixel on, one off);
/// FALSE for a negative or non-finite length or a missing style array.
bool readLineStyle(const LINEATTRS& attributes, LineStyle& style);

/// Draws the figures as cosmetic lines through `filler`.
void drawCosmeticLines(const std::vector<Polyline>& figures, const LineStyle& style, SpanFiller& filler);

/// The polygons whose union (non-zero rule) is the geometric line of the
/// figures: those parts of it that can reach `reach`, dashed by `style`.
std::vector<std::vector<PointD>> geometricOutline(const std::vector<Polyline>& figures,
                                                  const LINEATTRS& attributes, const LineStyle& style,
                                                  const RECTL& reach);
