// The library's `ZQDrv_QueryInterface` hands device-extension add-ons the
// table of the property sheets' services; the graphics libraries' table of
// the same name is not linked here.
#include "winnt40/extension_ui_manager.h"

extern "C" __attribute__((visibility("default"))) WORD ZQDrv_QueryInterface(DWORD version, UIQueryTable* table) {
    return uiQueryInterface(version, table);
}
