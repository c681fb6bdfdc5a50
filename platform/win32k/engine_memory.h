// The engine's memory pool. Blocks come 16-byte aligned; tests can make the
// pool refuse (engine_test_hooks.h).
#pragma once

#include "platform/win32/windows_types.h"

/// `EngAllocMem` flag: the block comes back zeroed.
constexpr ULONG FL_ZERO_MEMORY = 0x00000001;

extern "C" {

/// A block of `cjMemSize` bytes, or null when the pool refuses. The tag
/// names the owner in the engine's bookkeeping and is otherwise unused.
void* EngAllocMem(ULONG fl, ULONG cjMemSize, ULONG ulTag);
/// Releases a block of EngAllocMem; null is ignored.
void EngFreeMem(void* pv);

}  // extern "C"
