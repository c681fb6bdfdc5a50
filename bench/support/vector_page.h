// The vector page of the PCL 5e benchmarks: 4,000 stroked segments of width
// 3 in 8 greys (a new grey every 500) and 800 filled polygons of 3 to 8
// sides, each in its own grey, described once so that each benchmark can
// draw the same page its own way.
#pragma once

#include "platform/win32/windows_types.h"

#include <vector>

struct VectorPagePoint {
    SHORT x;
    SHORT y;
};

struct VectorPage {
    static constexpr int kSegments = 4000;
    static constexpr int kPolygons = 800;
    static constexpr SHORT kPenWidth = 3;

    /// The pen grey of segment `i`.
    static BYTE segmentGrey(int i) { return static_cast<BYTE>(i / 500 % 8 * 32); }
    /// The fill grey of polygon `i`.
    static BYTE polygonGrey(int i) { return static_cast<BYTE>(i * 7 % 251 + 2); }

    static std::vector<VectorPagePoint> segment(int i) {
        return {{static_cast<SHORT>(i % 4800), static_cast<SHORT>(i / 4 % 6000)},
                {static_cast<SHORT>(i % 4800 + 150), static_cast<SHORT>(i / 4 % 6000 + 90)}};
    }
    static std::vector<VectorPagePoint> polygon(int i) {
        std::vector<VectorPagePoint> points;
        for (int s = 0; s < 3 + i % 6; ++s)
            points.push_back({static_cast<SHORT>(i * 5 % 4500 + s * 40), static_cast<SHORT>(i * 7 % 6000 + s * s * 9)});
        return points;
    }
};
