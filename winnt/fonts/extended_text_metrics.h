// The answer to the extended-text-metrics query, kept for the process:
// each successful PDEV enable records what its writer answered, and the
// engine's font-management query without a surface reads it.
#pragma once

#include "platform/win32/windows_types.h"

ULONG extendedTextMetrics();
void setExtendedTextMetrics(ULONG value);
