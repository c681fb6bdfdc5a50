/*
 * Brings the layer up in order of need, the exit list, heap, thread-local storage and files before
 * the caller's initialisers, and runs the exit list first when stopping.
 */
#include "kernel/runtime.h"

#include "kernel/exit_list.h"
#include "kernel/file_system.h"
#include "kernel/heap.h"
#include "kernel/native_file.h"
#include "kernel/thread_local_storage.h"

int KMRuntimeStart(const KMInitialiser* initialisers, std::size_t count) {
    if (!KMExitListStart())
        return 0;
    if (!KMHeapStart()) {
        KMExitListStop();
        return 0;
    }
    if (!KMThreadLocalStart()) {
        KMRuntimeStop();
        return 0;
    }
    KMFileBindingStart();
    KMFileSystemStart();
    for (std::size_t i = 0; i < count; ++i) {
        if (initialisers[i])
            initialisers[i]();
    }
    return 1;
}

int KMRuntimeStop() {
    // Exit handlers run while the heap and exit list still stand.
    KMExitListRun();
    KMHeapStop();
    KMExitListStop();
    return 1;
}
