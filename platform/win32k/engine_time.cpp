#include "platform/win32k/engine_time.h"
#include "platform/win32k/engine_test_hooks.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>

namespace {

std::mutex gPinLock;
std::optional<ENG_TIME_FIELDS> gPinned;

ENG_TIME_FIELDS now() {
    const auto clock = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(clock);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return ENG_TIME_FIELDS{static_cast<USHORT>(local.tm_year + 1900), static_cast<USHORT>(local.tm_mon + 1),
                           static_cast<USHORT>(local.tm_mday),        static_cast<USHORT>(local.tm_hour),
                           static_cast<USHORT>(local.tm_min),         static_cast<USHORT>(local.tm_sec),
                           static_cast<USHORT>(milliseconds),         static_cast<USHORT>(local.tm_wday)};
}

}  // namespace

namespace win32k {

void pinLocalTime(const ENG_TIME_FIELDS& time) {
    std::lock_guard guard(gPinLock);
    gPinned = time;
}

void unpinLocalTime() {
    std::lock_guard guard(gPinLock);
    gPinned.reset();
}

}  // namespace win32k

extern "C" {

void EngQueryLocalTime(ENG_TIME_FIELDS* ptf) {
    if (!ptf)
        return;
    {
        std::lock_guard guard(gPinLock);
        if (gPinned) {
            *ptf = *gPinned;
            return;
        }
    }
    *ptf = now();
}

}  // extern "C"
