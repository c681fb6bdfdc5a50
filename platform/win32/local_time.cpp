/*
 * Answers the local time and time zone, from a pinned clock when one is set and from the host
 * otherwise. pinClock and unpinClock change one optional under a mutex, and both readers work on a
 * copy of it, so a single call does not mix two clocks.
 */
#include "platform/win32/local_time.h"

#include <sys/time.h>

#include <ctime>
#include <mutex>
#include <optional>

namespace {

std::mutex gClockLock;
std::optional<PinnedClock> gPinned;

std::optional<PinnedClock> pinned() {
    std::lock_guard guard(gClockLock);
    return gPinned;
}

struct HostNow {
    std::tm fields;
    WORD milliseconds;
};

HostNow hostNow() {
    timeval now {};
    ::gettimeofday(&now, nullptr);
    HostNow result {};
    const time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &result.fields);
    // Cuts rather than rounds: 999999 microseconds give 999, so the field stays below 1000.
    result.milliseconds = static_cast<WORD>(now.tv_usec / 1000);
    return result;
}

}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
    if (const auto clock = pinned()) {
        *time = clock->local;
        return;
    }
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    const HostNow now = hostNow();
    *time = SYSTEMTIME{static_cast<WORD>(now.fields.tm_year + 1900), static_cast<WORD>(now.fields.tm_mon + 1),
                       static_cast<WORD>(now.fields.tm_wday),        static_cast<WORD>(now.fields.tm_mday),
                       static_cast<WORD>(now.fields.tm_hour),        static_cast<WORD>(now.fields.tm_min),
                       static_cast<WORD>(now.fields.tm_sec),         now.milliseconds};
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone) {
    *zone = TIME_ZONE_INFORMATION{};
    if (const auto clock = pinned()) {
        zone->Bias = clock->bias;
        zone->DaylightBias = clock->daylightBias;
        return clock->daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
    }
    // The host knows only the offset now in force; an hour of it is the
    // daylight part while daylight saving is on.
    const HostNow now = hostNow();
    // tm_gmtoff is seconds east of UTC while the bias is minutes to add to reach UTC, hence the
    // sign: 7200 gives -120.
    const LONG effective = static_cast<LONG>(-now.fields.tm_gmtoff / 60);
    if (now.fields.tm_isdst > 0) {
        zone->DaylightBias = -60;
        // Bias leaves the daylight hour out, so that both parts add up to the offset in force:
        // -120 splits into -60 and -60.
        zone->Bias = effective + 60;
        return TIME_ZONE_ID_DAYLIGHT;
    }
    zone->Bias = effective;
    return TIME_ZONE_ID_STANDARD;
}

void pinClock(const PinnedClock& clock) {
    std::lock_guard guard(gClockLock);
    gPinned = clock;
}

void unpinClock() {
    std::lock_guard guard(gClockLock);
    gPinned.reset();
}
