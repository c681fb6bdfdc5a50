// Start and stop of the kernel layer: what a compiler's runtime library does
// for a user-mode program. Start comes before anything else of the library
// runs or allocates; stop comes last and reports the heap.
#pragma once

#include <cstddef>

using KMInitialiser = void (*)();

/// Creates the layer's semaphores, empties the exit list and the live-block
/// list, runs the layer's own initialisers (the new handler's semaphore,
/// thread-local storage, the binding of the native file calls, the kit's
/// files on the layer's streams), then every
/// non-null entry of `initialisers` in order. Answers 1, or 0 when the
/// engine refuses a semaphore (nothing is then started).
int KMRuntimeStart(const KMInitialiser* initialisers, std::size_t count);
/// Runs the exit list (the last registered first), writes the heap report
/// and the leak list, forgets the live blocks and deletes the semaphores.
/// Answers 1.
int KMRuntimeStop();
