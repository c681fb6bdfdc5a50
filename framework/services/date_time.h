// A calendar date and time as the platform services answer it: eight 16-bit
// fields, the seventh always 0.
#pragma once

#include "platform/win32/windows_types.h"

struct GDateTime {
    WORD year = 0;
    WORD month = 0;  // 1 to 12
    WORD day = 0;
    WORD hour = 0;
    WORD minute = 0;
    WORD second = 0;
    WORD reserved = 0;
    WORD dayOfWeek = 0;  // 0 is Sunday

    friend bool operator==(const GDateTime&, const GDateTime&) = default;
};
