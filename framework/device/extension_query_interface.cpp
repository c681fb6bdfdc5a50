// The graphics libraries' query function, in a file of its own: the
// user-interface library answers the same name with its own table, and
// must not link this one.
#include "framework/device/extension_interface.h"

namespace {

constexpr WORD kServiceVersion = 50;
constexpr WORD kUnavailable = 1;
constexpr WORD kRefused = 5;

}  // namespace

extern "C" WORD ZQDrv_QueryInterface(DWORD version, DriverServiceTable* table) {
    if (static_cast<WORD>(version) != kServiceVersion)
        return kRefused;
    if (!table)
        return kUnavailable;
    *table = {ZQDrv_GetValue, ZQDrv_GetExtSettings, ZQDrv_SetExtSettings};
    return 0;
}
