// The table of DDI functions the graphics module hands the engine, in the
// order the engine receives it.
#pragma once

#include "platform/gdi/driver_enable.h"

constexpr ULONG kDdiTableCount = 28;

/// The table; the engine reads it and never writes it.
DRVFN* ddiTable();
