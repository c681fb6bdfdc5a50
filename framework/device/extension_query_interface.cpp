// The graphics libraries' query function, in a file of its own: the
// user-interface library answers the same name with its own table, and
// must not link this one.
#include "framework/device/extension_interface.h"

namespace {

constexpr WORD kServiceVersion = 50;

}  // namespace

extern "C" WORD ZQDrv_QueryInterface(DWORD version, DriverServiceTable* table) {
    if (static_cast<WORD>(version) != kServiceVersion)
        return kExtensionRefused;
    if (!table)
        return kExtensionUnavailable;
    *table = {ZQDrv_GetValue, ZQDrv_GetExtSettings, ZQDrv_SetExtSettings};
    return 0;
}
