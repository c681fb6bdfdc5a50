// The table of DDI functions the graphics module hands the engine, in the
// order the engine receives it.
#pragma once

#include "platform/gdi/driver_enable.h"

// The kernel-mode engine has neither the ROP stretch nor the per-band query.
#ifdef PD_KERNEL
constexpr ULONG kDdiTableCount = 26;
#else
constexpr ULONG kDdiTableCount = 28;
#endif

/// The table; the engine reads it and never writes it.
DRVFN* ddiTable();
