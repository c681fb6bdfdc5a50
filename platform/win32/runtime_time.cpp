/*
 * Builds the time record from the host's clock, or from a pinned second, and converts times to
 * local time through the host's zone.
 */
#include "platform/win32/runtime_time.h"

#include <sys/time.h>

#include <atomic>

namespace {

std::atomic<bool> gRuntimeTimePinned{false};
std::atomic<int64_t> gPinnedSeconds{0};

}  // namespace

bool runtimeLocalTime(int64_t time, std::tm* local) {
    if (time < 0)
        return false;
    const time_t seconds = static_cast<time_t>(time);
    return ::localtime_r(&seconds, local) != nullptr;
}

void currentTimeRecord(TimeRecord* record) {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    const bool pinned = gRuntimeTimePinned.load();
    *record = TimeRecord{pinned ? gPinnedSeconds.load() : static_cast<int64_t>(now.tv_sec),
                         static_cast<WORD>(pinned ? 0 : now.tv_usec / 1000), 0, 0};
    ::tzset();
    // The host gives seconds west of UTC, set by the tzset call: 18000 becomes 300 minutes.
    record->timezone = static_cast<SHORT>(::timezone / 60);
    std::tm local{};
    if (runtimeLocalTime(record->time, &local))
        record->dstflag = local.tm_isdst > 0 ? 1 : 0;
}

void pinRuntimeTime(int64_t seconds) {
    // Stored before the flag, so a thread that sees the flag also finds the seconds.
    gPinnedSeconds = seconds;
    gRuntimeTimePinned = true;
}

void unpinRuntimeTime() {
    gRuntimeTimePinned = false;
}
