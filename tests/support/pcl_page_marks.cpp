#include "tests/support/pcl_page_marks.h"

#include <algorithm>

namespace {

constexpr BYTE kWhite = 255;

}  // namespace

PageBox PageBox::meet(const PageBox& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
}

PageBox boxAround(std::initializer_list<PagePoint> points) {
    PageBox box{1e9, 1e9, -1e9, -1e9};
    for (const PagePoint& p : points)
        box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
    return {std::floor(box.left), std::floor(box.top), std::ceil(box.right), std::ceil(box.bottom)};
}

BYTE greyOfInk(double share) {
    return static_cast<BYTE>(std::lround(kWhite * (1 - std::clamp(share, 0.0, 1.0))));
}

// Ink takes the pattern, mixed with the page where a transparent pattern's
// white lets it through; an opaque source's white whitens. Another logical
// operation than the default acts on ink and white with a black pattern.
void markPixel(GreyPage& page, int x, int y, bool sourceInk, const Marking& marking) {
    if (x < marking.clip.left || x >= marking.clip.right || y < marking.clip.top || y >= marking.clip.bottom)
        return;
    if (!sourceInk && marking.sourceTransparent)
        return;
    BYTE& pixel = page.pixels[static_cast<size_t>(y) * static_cast<size_t>(page.width) + static_cast<size_t>(x)];
    if (marking.rop != kDefaultRop) {
        // The operation's truth table counts white as 1; the pattern is black.
        const int index = (sourceInk ? 0 : 2) | (pixel < 128 ? 0 : 1);
        pixel = (marking.rop >> index) & 1 ? kWhite : 0;
    } else if (!sourceInk) {
        pixel = kWhite;
    } else {
        pixel = marking.patternTransparent ? static_cast<BYTE>(pixel * marking.patternGrey / kWhite)
                                           : marking.patternGrey;
    }
}
