// The memory reserve: a block kept aside while the driver runs, and the new
// handler the allocator calls when the heap is exhausted. The handler first
// gives the reserve back and asks the driver server to free what it caches;
// when the server frees nothing, or the reserve is already gone, the process
// is stopped through the critical-error reporter (error 101). Each module
// installs the reserve at start and removes it at its end. In the
// kernel-mode module the handler is the kernel heap's, and a server that
// frees nothing is only marked as shutting down before a new reserve is
// tried for; without a reserve the allocation fails as in user mode.
#pragma once

#include "platform/win32/windows_types.h"

/// Installs the handler (once, keeping the one installed before) and a
/// reserve of `size` bytes (1024 when 0 and none was given before), replacing
/// an earlier reserve. Answers false, installing nothing, when there are no
/// platform services yet.
bool installMemoryReserve(DWORD size);

/// Puts back the handler installed before the first install, frees the
/// reserve and its lock.
void removeMemoryReserve();
