// The page's value types: a point and a rectangle in device pixels, signed
// 16-bit each, as every display-list coordinate is, and a pair of scale
// factors.
#pragma once

#include "framework/core/real.h"
#include "platform/win32/windows_types.h"

#include <algorithm>

struct GPoint {
    SHORT x = 0;
    SHORT y = 0;

    bool operator==(const GPoint& other) const = default;
};

/// Left, top, right, bottom, in that order. Empty when it has no width or no
/// height.
struct GRect {
    SHORT left = 0;
    SHORT top = 0;
    SHORT right = 0;
    SHORT bottom = 0;

    bool operator==(const GRect& other) const = default;

    bool isEmpty() const { return left == right || top == bottom; }
    /// No area to draw in: empty, or turned over (its right edge left of its
    /// left edge, or its bottom above its top). isEmpty, by contrast, takes
    /// a turned-over rectangle, such as a mirrored image's destination, for
    /// one that is not empty.
    bool hasNoArea() const { return right <= left || bottom <= top; }

    /// The part both share: the larger left and top, the smaller right and
    /// bottom; (0, 0, 0, 0) when nothing is left.
    GRect intersection(const GRect& other) const {
        const GRect common{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                           std::min(bottom, other.bottom)};
        if (common.left >= common.right || common.top >= common.bottom)
            return GRect{};
        return common;
    }

    /// Widens the rectangle to hold `other` as well.
    void unite(const GRect& other) {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }

    /// Widens the rectangle to hold `point` as well.
    void unite(const GPoint& point) { unite(GRect{point.x, point.y, point.x, point.y}); }
};

/// x and y scale factors; (1, 1) means no scaling.
struct GScaleFactors {
    real x = 1.0f;
    real y = 1.0f;

    bool operator==(const GScaleFactors& other) const = default;
};
