// The C runtime's clock as a program on the platform sees it: the current
// time record (seconds since 1970 in UTC, the zone's standard offset in
// minutes west of UTC and whether daylight saving is in force now) and the
// conversion of a time to local time. The zone is the host's, as the
// environment variable TZ names it. Tests can pin the time; the zone they
// set through TZ.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstdint>
#include <ctime>

struct TimeRecord {
    int64_t time;
    WORD millitm;
    SHORT timezone;  ///< standard time's minutes west of UTC
    SHORT dstflag;   ///< non-zero while daylight saving is in force
};

/// The current time record.
void currentTimeRecord(TimeRecord* record);
/// `time` as local time; false, as on the platform, for a time before
/// 1970 or one the host cannot convert.
bool runtimeLocalTime(int64_t time, std::tm* local);

/// From now on the current time is `seconds` since 1970, UTC.
void pinRuntimeTime(int64_t seconds);
void unpinRuntimeTime();
