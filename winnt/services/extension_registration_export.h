// The user-interface libraries' export for installing or removing a device
// extension for a printer named in 8-bit characters.
#pragma once

#include "platform/win32/windows_types.h"

extern "C" {
/// Installs (`remove` 0) or removes the extension in library `library` for
/// printer `printerName` through a per-printer session; answers the status,
/// or 1 when no session opens for the printer.
WORD ZQDrv_RegisterExtension(const char* printerName, DWORD unused, const char* library, DWORD remove);
}
