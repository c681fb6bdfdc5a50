#include "platform/win32k/engine_time.h"
#include "platform/win32k/engine_test_hooks.h"

#include "platform/win32/local_time.h"

#include <mutex>
#include <optional>

namespace {

std::mutex gPinLock;
std::optional<ENG_TIME_FIELDS> gPinned;

// The engine and the user-mode platform read one clock, so a clock pinned
// for the whole print subsystem holds in the kernel-mode module too.
ENG_TIME_FIELDS now() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return ENG_TIME_FIELDS{local.wYear,   local.wMonth,  local.wDay,          local.wHour,
                           local.wMinute, local.wSecond, local.wMilliseconds, local.wDayOfWeek};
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
