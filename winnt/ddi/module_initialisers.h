// What the kernel-mode module runs at runtime start, in the place of a
// user-mode library's static constructors: the module defines the list, the
// driver entry hands it to the kernel runtime before anything else runs.
#pragma once

#include "kernel/runtime.h"

#include <cstddef>

/// The module's initialisers, in order; `count` receives their number.
const KMInitialiser* moduleInitialisers(std::size_t& count);
