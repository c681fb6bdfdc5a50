// Compares two paintings as a person would see them: both PNGs are decoded
// (by libpng, not by the code that painted them) and compared pixel by
// pixel. The answer says where they differ, so a failing picture test
// names the pixels instead of saying "not equal".
#pragma once

#include "platform/gdi/gdi_types.h"

#include <span>
#include <string>
#include <vector>

struct PictureDifference {
    /// Both decoded and of the same size; nothing else holds otherwise.
    bool comparable = false;
    size_t differing = 0;
    /// The smallest rectangle holding every differing pixel (right and
    /// bottom excluded); empty when none differs.
    RECT bounds{0, 0, 0, 0};
    /// Differing pixels outside every allowed rectangle, and the first of
    /// them.
    size_t outside = 0;
    POINT firstOutside{0, 0};

    /// One line for a failure message.
    std::string describe() const;
};

/// Where `after` differs from `before`, and how much of it lies outside
/// `allowed`.
PictureDifference comparePngs(std::span<const BYTE> before, std::span<const BYTE> after,
                              std::span<const RECT> allowed = {});
