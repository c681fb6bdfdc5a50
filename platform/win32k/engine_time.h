// The engine's local time, broken into fields.
#pragma once

#include "platform/win32/windows_types.h"

struct ENG_TIME_FIELDS {
    USHORT usYear;
    USHORT usMonth;
    USHORT usDay;
    USHORT usHour;
    USHORT usMinute;
    USHORT usSecond;
    USHORT usMilliseconds;
    USHORT usWeekday;
};

extern "C" {

/// The local time now, or the time a test pinned (engine_test_hooks.h).
void EngQueryLocalTime(ENG_TIME_FIELDS* ptf);

}  // extern "C"
