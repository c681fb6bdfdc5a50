#pragma once

// Marks on a grey page as a monochrome PCL printer's print model combines
// them, for the test-side page painter: a source pixel (a character's, a
// raster's) takes the pattern where it is ink and, when opaque, whitens
// where it is white; patterns are painted as the grey they average to.

#include "tests/support/grey_page.h"

#include <cmath>
#include <initializer_list>

struct PagePoint {
    double x = 0;
    double y = 0;
};

inline PagePoint operator+(PagePoint a, PagePoint b) { return {a.x + b.x, a.y + b.y}; }
inline PagePoint operator-(PagePoint a, PagePoint b) { return {a.x - b.x, a.y - b.y}; }
inline PagePoint operator*(double k, PagePoint a) { return {k * a.x, k * a.y}; }
inline double dot(PagePoint a, PagePoint b) { return a.x * b.x + a.y * b.y; }

/// A rectangle of device pixels, its right and bottom edges excluded.
struct PageBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    PageBox meet(const PageBox& other) const;
};

/// The smallest box of whole pixels that holds the points.
PageBox boxAround(std::initializer_list<PagePoint> points);

/// The logical operation a printer starts with: ink where the source or
/// the pattern has it.
constexpr int kDefaultRop = 252;

/// How a mark combines with the page: the grey its pattern averages to (0
/// solid, 255 white), whether white pattern and source pixels leave the
/// page alone, the logical operation and the clip.
struct Marking {
    BYTE patternGrey = 0;
    bool patternTransparent = true;
    bool sourceTransparent = true;
    int rop = kDefaultRop;
    PageBox clip;
};

/// Where a character's reference point (or an image's first pixel's
/// corner) lies and which ways its baseline (along) and its rows (down)
/// run, in device pixels.
struct Placement {
    PagePoint at;
    PagePoint along{1, 0};
    PagePoint down{0, 1};
};

/// The grey a pattern with this share of ink averages to.
BYTE greyOfInk(double share);

/// Combines one source pixel with the page pixel (x, y), when the clip
/// holds it.
void markPixel(GreyPage& page, int x, int y, bool sourceInk, const Marking& marking);

/// Paints a grid of one-bit pixels, each `scale` device pixels wide, whose
/// first pixel's corner is `placement.at`: each device pixel takes the grid
/// pixel under its centre. `ink(column, row)` answers a grid pixel.
template <typename Ink>
void paintGrid(GreyPage& page, int columns, int rows, double scale, const Placement& placement, const Ink& ink,
               const Marking& marking) {
    const Placement& p = placement;
    const PagePoint across = (scale * columns) * p.along, downwards = (scale * rows) * p.down;
    const PageBox box = boxAround({p.at, p.at + across, p.at + downwards, p.at + across + downwards})
                            .meet(marking.clip)
                            .meet({0, 0, static_cast<double>(page.width), static_cast<double>(page.height)});
    for (int y = static_cast<int>(box.top); y < box.bottom; ++y) {
        for (int x = static_cast<int>(box.left); x < box.right; ++x) {
            const PagePoint centre = PagePoint{x + 0.5, y + 0.5} - p.at;
            const int column = static_cast<int>(std::floor(dot(centre, p.along) / scale));
            const int row = static_cast<int>(std::floor(dot(centre, p.down) / scale));
            if (column >= 0 && row >= 0 && column < columns && row < rows)
                markPixel(page, x, y, ink(column, row), marking);
        }
    }
}
