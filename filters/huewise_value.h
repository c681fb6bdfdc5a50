// The colour-control choices of a job, read from the Huewise attribute (id
// 295) of a settings set. Each answers the choice's byte, or 0xFFFF (-1 as a
// signed 16-bit value) when the set has no attribute 295, the attribute is
// not of the kind read, or it does not answer for (kind, setting).
#pragma once

#include "platform/win32/windows_types.h"

class MPersistent;

constexpr WORD kNoHuewiseValue = 0xFFFF;

/// Setting 0 (colour map) or 1 (halftone) of object kind 0 to 2 of a plain
/// Huewise attribute.
WORD huewiseValue(int kind, int setting, const MPersistent* settings);
/// Setting 0 to 3 of kind 0 to 3 of an enhanced Huewise attribute.
WORD huewiseEnhancedValue(int kind, int setting, const MPersistent* settings);
