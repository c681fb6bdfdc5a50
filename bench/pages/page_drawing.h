#pragma once
// The drawing of one benchmark page, in device pixels of a Letter page at
// 600 dpi (origin at the top left, y down), as both the host's job script
// and the PostScript program draw it.

#include <cstdint>
#include <string>
#include <vector>

namespace pages {

inline constexpr int kPageWidth = 5100;
inline constexpr int kPageHeight = 6600;
inline constexpr int kDotsPerInch = 600;

struct Point {
    int x = 0;
    int y = 0;
};

enum class Face { kSans, kSerif, kSansMono, kSansBold };

struct TextLine {
    Point origin;  // baseline origin
    Face face = Face::kSans;
    int points = 10;
    std::string text;  // printable ASCII without quotes or backslashes
};

struct Segment {
    Point from;
    Point to;
    int width = 1;
};

struct Polygon {
    std::vector<Point> corners;
    int grey = 0;  // 0 black .. 100 white
};

// An 8-bit grey picture, top row first, placed over the box it names.
struct Picture {
    std::string file;  // the binary PGM's name beside the scripts
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> samples;
    Point topLeft;
    Point bottomRight;
};

struct PageDrawing {
    std::vector<TextLine> lines;
    std::vector<Segment> segments;
    std::vector<Polygon> polygons;
    std::vector<Picture> pictures;
};

}  // namespace pages
