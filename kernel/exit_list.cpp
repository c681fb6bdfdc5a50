/*
 * Keeps a stack of function pointers from gStart up to gNextFree, with gEnd marking its capacity.
 * One semaphore guards registering and running; start must come first and stop last, as neither
 * holds it.
 */
#include "kernel/exit_list.h"

#include "kernel/semaphore.h"
#include "platform/win32k/engine_memory.h"

#include <cstring>

namespace {

constexpr ULONG kPoolTag = 0x79626744;
constexpr std::size_t kGrowth = 32;

HSEMAPHORE gSemaphore = nullptr;
KMExitFunction* gStart = nullptr;
KMExitFunction* gNextFree = nullptr;
KMExitFunction* gEnd = nullptr;

bool grow() {
    const std::size_t used = static_cast<std::size_t>(gNextFree - gStart);
    auto* table = static_cast<KMExitFunction*>(
        EngAllocMem(0, static_cast<ULONG>((used + kGrowth) * sizeof(KMExitFunction)), kPoolTag));
    if (!table)
        return false;
    if (used)
        std::memcpy(table, gStart, used * sizeof(KMExitFunction));
    EngFreeMem(gStart);
    gStart = table;
    gNextFree = table + used;
    // A full table of 32 becomes one of 64, with entries 32 to 63 free.
    gEnd = gNextFree + kGrowth;
    return true;
}

}  // namespace

int KMAtExit(KMExitFunction function) {
    if (!gSemaphore)
        return -1;
    KMSemaphoreHold hold(gSemaphore);
    // Both pointers are null after a start, so the first registration allocates the table.
    if (gNextFree == gEnd && !grow())
        return -1;
    *gNextFree++ = function;
    return 0;
}

bool KMExitListStart() {
    gStart = gNextFree = gEnd = nullptr;
    return KMSemaphoreCreate(gSemaphore);
}

void KMExitListRun() {
    if (!gSemaphore)
        return;
    KMSemaphoreHold hold(gSemaphore);
    while (gNextFree != gStart) {
        // Taken off before the call, so a second run does not call it again.
        const KMExitFunction function = *--gNextFree;
        if (function)
            function();
    }
}

void KMExitListStop() {
    EngFreeMem(gStart);
    gStart = gNextFree = gEnd = nullptr;
    KMSemaphoreDelete(gSemaphore);
}
