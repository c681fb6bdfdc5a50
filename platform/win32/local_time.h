// The platform's local time and time zone. Tests can pin both: the stand-in
// then answers the pinned values instead of the host's clock and zone.
#pragma once

#include "platform/win32/windows_types.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

/// Minutes to add to local time to reach UTC: Bias plus StandardBias or,
/// while daylight saving is in force, DaylightBias.
struct TIME_ZONE_INFORMATION {
    LONG Bias;
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

void GetLocalTime(SYSTEMTIME* time);
/// Fills the zone and answers whether standard or daylight time is in force.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone);

/// A fixed local time and zone for tests: `bias` in minutes as the platform
/// counts it (UTC minus local), with daylight saving moving the zone by
/// `daylightBias` when `daylight` is set.
struct PinnedClock {
    SYSTEMTIME local;
    LONG bias;
    bool daylight;
    LONG daylightBias;
};

void pinClock(const PinnedClock& clock);
/// Back to the host's clock and zone.
void unpinClock();
