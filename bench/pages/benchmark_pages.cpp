/*
 * Builds three page drawings in pixels, one of text, one of vectors and one of a grey picture, and
 * hands each back by value. Each builder makes its own generator with a fixed seed, so no page
 * depends on another or on the order they are built in. Within a page the random values come from
 * that one generator in turn, so a draw added, dropped or moved changes the values drawn after it.
 */
#include "bench/pages/benchmark_pages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "bench/pages/seeded_random.h"

namespace pages {
namespace {

constexpr int kLeftMargin = 300;
// The last line sits at 600 + 59 * 100 = 6500, so more lines or a wider pitch would run off a page
// 6600 pixels high.
constexpr int kTextLines = 60;
constexpr int kLineCharacters = 90;
constexpr int kLinePitch = 100;  // 12 pt at 600 dpi

constexpr std::array<std::string_view, 32> kWords = {
    "printer", "page",    "driver",   "toner",  "paper",   "job",     "font",   "glyph",
    "raster",  "vector",  "stroke",   "fill",   "grey",    "halftone", "spool", "queue",
    "tray",    "duplex",  "margin",   "letter", "report",  "quarter", "sales",  "figure",
    "the",     "of",      "and",      "to",     "with",    "between", "under",  "over"};

// Adds words until the text has at least 90 characters and cuts it there, so the last word may be
// broken: 88 characters plus a space and "printer" make 96, of which only the "p" stays.
std::string sentence(SeededRandom& random) {
    std::string text;
    while (text.size() < kLineCharacters) {
        if (!text.empty())
            text += ' ';
        text += kWords[static_cast<size_t>(random.between(0, static_cast<int>(kWords.size()) - 1))];
    }
    text.resize(kLineCharacters);
    return text;
}

Point anywhere(SeededRandom& random) {
    // Braces evaluate from left to right, so x is drawn before y with every compiler; arguments of
    // a function call could be drawn in either order.
    return {random.between(0, kPageWidth - 1), random.between(0, kPageHeight - 1)};
}

// A smooth blob the picture lays over its background.
struct Blob {
    double x, y, radius, depth;
};

std::uint8_t clampSample(double value) {
    // The clamp comes first because converting a double outside the target type's range is
    // undefined; the cast then drops the fraction.
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

}  // namespace

PageDrawing textPage() {
    SeededRandom random(1);
    PageDrawing page;
    page.lines.push_back({{kLeftMargin, 400}, Face::kSansBold, 14, "Quarterly figures of the office printers"});
    constexpr std::array<Face, 3> faces = {Face::kSans, Face::kSerif, Face::kSansMono};
    for (int i = 0; i < kTextLines; ++i)
        page.lines.push_back({{kLeftMargin, 600 + i * kLinePitch}, faces[static_cast<size_t>(i % 3)], 10,
                              sentence(random)});
    return page;
}

PageDrawing vectorsPage() {
    SeededRandom random(2);
    PageDrawing page;
    for (int i = 0; i < 4000; ++i) {
        const Point from = anywhere(random);
        const Point to = {std::clamp(from.x + random.between(-600, 600), 0, kPageWidth - 1),
                          std::clamp(from.y + random.between(-600, 600), 0, kPageHeight - 1)};
        page.segments.push_back({from, to, random.between(2, 12)});
    }
    for (int i = 0; i < 800; ++i) {
        const Point centre = anywhere(random);
        Polygon polygon;
        polygon.grey = random.between(0, 100);
        // The corners are scattered about the centre in no order, so an outline may cross itself.
        const int sides = random.between(3, 8);
        for (int side = 0; side < sides; ++side)
            polygon.corners.push_back({std::clamp(centre.x + random.between(-250, 250), 0, kPageWidth - 1),
                                       std::clamp(centre.y + random.between(-250, 250), 0, kPageHeight - 1)});
        page.polygons.push_back(std::move(polygon));
    }
    return page;
}

PageDrawing imagePage() {
    SeededRandom random(3);
    PageDrawing page;
    std::vector<Blob> blobs;
    for (int i = 0; i < 12; ++i)
        blobs.push_back({static_cast<double>(random.between(0, kPageWidth)),
                         static_cast<double>(random.between(0, kPageHeight)),
                         static_cast<double>(random.between(300, 1400)),
                         static_cast<double>(random.between(-120, 120))});

    // A gentle wave as the background: separable, so one table per axis.
    std::vector<double> across(kPageWidth), down(kPageHeight);
    for (int x = 0; x < kPageWidth; ++x)
        across[static_cast<size_t>(x)] = 40.0 * std::sin(x / 700.0);
    for (int y = 0; y < kPageHeight; ++y)
        down[static_cast<size_t>(y)] = 40.0 * std::cos(y / 900.0);

    Picture picture{"image.pgm", kPageWidth, kPageHeight, {}, {0, 0}, {kPageWidth, kPageHeight}};
    picture.samples.resize(static_cast<size_t>(kPageWidth) * kPageHeight);
    auto* sample = picture.samples.data();
    for (int y = 0; y < kPageHeight; ++y) {
        for (int x = 0; x < kPageWidth; ++x) {
            double value = 150.0 + across[static_cast<size_t>(x)] + down[static_cast<size_t>(y)];
            for (const Blob& blob : blobs) {
                const double dx = x - blob.x, dy = y - blob.y;
                // Squared distance as a share of the squared radius; squaring 1 - d2 lets the blob
                // fade out without a rim. At half the radius d2 is 0.25 and the weight 0.5625, so
                // a depth of 120 adds 67.5.
                const double d2 = (dx * dx + dy * dy) / (blob.radius * blob.radius);
                if (d2 < 1.0)
                    value += blob.depth * (1.0 - d2) * (1.0 - d2);
            }
            *sample++ = clampSample(value + random.between(-12, 12));
        }
    }
    page.pictures.push_back(std::move(picture));
    return page;
}

}  // namespace pages
