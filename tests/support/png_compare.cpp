#include "tests/support/png_compare.h"

#include "platform/png/png_image.h"

#include <algorithm>
#include <optional>

namespace {

bool inside(const RECT& r, LONG x, LONG y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

PictureDifference comparePngs(std::span<const BYTE> before, std::span<const BYTE> after, std::span<const RECT> allowed) {
    PictureDifference result;
    const std::optional<RgbSurface> first = decodePng(before);
    const std::optional<RgbSurface> second = decodePng(after);
    if (!first || !second || first->width != second->width || first->height != second->height)
        return result;
    result.comparable = true;
    for (LONG y = 0; y < first->height; ++y) {
        for (LONG x = 0; x < first->width; ++x) {
            if (first->at(x, y) == second->at(x, y))
                continue;
            if (result.differing++ == 0)
                result.bounds = {x, y, x + 1, y + 1};
            result.bounds = {std::min(result.bounds.left, x), std::min(result.bounds.top, y),
                             std::max(result.bounds.right, x + 1), std::max(result.bounds.bottom, y + 1)};
            if (std::none_of(allowed.begin(), allowed.end(), [&](const RECT& r) { return inside(r, x, y); })) {
                if (result.outside++ == 0)
                    result.firstOutside = {x, y};
            }
        }
    }
    return result;
}

std::string PictureDifference::describe() const {
    if (!comparable)
        return "the pictures do not decode to one size";
    auto text = std::to_string(differing) + " pixels differ within (" + std::to_string(bounds.left) + ", " +
                std::to_string(bounds.top) + ")-(" + std::to_string(bounds.right) + ", " + std::to_string(bounds.bottom) +
                ")";
    if (outside)
        text += ", " + std::to_string(outside) + " outside the allowed areas, first at (" +
                std::to_string(firstOutside.x) + ", " + std::to_string(firstOutside.y) + ")";
    return text;
}
