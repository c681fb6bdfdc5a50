// The fill level of a tray or an output bin, given in sheets or in percent of
// its capacity. A capacity or level of -1 means the printer did not report it.
#pragma once

#include "platform/win32/windows_types.h"

#include <optional>

/// The level to store for `value`, or nothing when it is refused: in sheets
/// the level stays below the capacity; in percent the capacity must be known
/// and positive and the value at most 100, so 100 percent is the full
/// capacity. The product is taken in 64 bits: a large capacity cannot
/// overflow it.
inline std::optional<LONG> sheetLevel(LONG capacity, LONG value, BOOL isPercent) {
    if (!isPercent) {
        if (capacity <= value)
            return std::nullopt;
        return value;
    }
    if (capacity <= 0 || value > 100)
        return std::nullopt;
    return static_cast<LONG>(std::int64_t{capacity} * value / 100);
}
