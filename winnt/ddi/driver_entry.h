// The graphics module's exports, through which the engine enables and
// disables the driver and asks what kind of driver it is. Enabling installs
// the platform services, the memory reserve, the driver server and the
// "Basic Spooler" provider and hands out the DDI table; disabling releases
// the server's devices and takes the provider and the reserve away again.
// Each export runs in the DDI frame. The kernel-mode module starts its
// kernel runtime first thing in the enable and stops it last thing in the
// disable, and does not answer the user-mode query.
#pragma once

#include "platform/gdi/ddi_functions.h"

#define PD_DDI_EXPORT __attribute__((visibility("default")))

extern "C" {

/// TRUE only when every step of the enable completed. Refuses an engine
/// older than DDI_DRIVER_VERSION_NT4 and a record smaller than its own
/// size, writing nothing.
PD_DDI_EXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
PD_DDI_EXPORT void DrvDisableDriver();
#ifndef PD_KERNEL
/// Mode DRVQUERY_USERMODE only: the DWORD 1 (the driver runs in user mode)
/// into a buffer of at least 4 bytes; `*pcbNeeded` is 4 either way.
PD_DDI_EXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, void* pBuffer, DWORD cbBuf, DWORD* pcbNeeded);
#endif

}  // extern "C"
