/*
 * Takes one extra load of a module and hands it to a watchdog thread that later gives it back.
 * Callers only mark activity, report documents or begin a hold; the thread alone ends it. The
 * semaphore starts free with a count of one and guards the shared fields, so private steps such as
 * `beginHold` rely on their caller having taken it.
 */
#include "winnt40/module_keeper.h"

#include "platform/win32/image_name.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/semaphore.h"
#include "platform/win32/threads.h"

namespace {

constexpr size_t kWatchdogStack = 4096;

}  // namespace

GModuleKeeper::GModuleKeeper(DWORD interval)
    : fSemaphore(CreateSemaphoreW(nullptr, 1, 1, nullptr)), fInterval(interval ? interval : kDefaultInterval) {}

GModuleKeeper::~GModuleKeeper() {
    if (fSemaphore)
        CloseHandle(fSemaphore);
}

bool GModuleKeeper::take() {
    return WaitForSingleObject(fSemaphore, INFINITE) == WAIT_OBJECT_0;
}

void GModuleKeeper::give() {
    ReleaseSemaphore(fSemaphore, 1, nullptr);
}

int GModuleKeeper::touch() {
    if (!take())
        return 0;
    fActivity = 1;
    give();
    return 1;
}

int GModuleKeeper::startHold(HMODULE module) {
    if (!take())
        return 0;
    // A cut path comes back as long as the buffer and is refused. The stored path is also what
    // `setDocumentActive` loads from later.
    const DWORD length = GetModuleFileNameA(module, fModulePath.data(), fModulePath.size());
    const int answer = !fHeld && length > 0 && length < fModulePath.size() ? beginHold() : 0;
    give();
    return answer;
}

int GModuleKeeper::setDocumentActive(int flag) {
    if (!take())
        return 0;
    fDocumentOpen = flag;
    const int answer = flag && !fHeld ? beginHold() : 1;
    give();
    return answer;
}

int GModuleKeeper::beginHold() {
    if (fHeld)
        return 0;
    fHeld = LoadLibraryA(fModulePath.data());
    if (!fHeld)
        return 0;
    // GetCurrentThread gives a pseudo handle that would mean the watchdog itself when used there,
    // so a real one is made.
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &fHolderThread, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        fHolderThread = nullptr;
    // The caller still holds the semaphore, so the new thread blocks in `take` until the fields
    // are set.
    HANDLE thread = CreateThread(nullptr, kWatchdogStack, &GModuleKeeper::watchdog, this, 0, nullptr);
    if (!thread) {
        FreeLibrary(fHeld);
        fHeld = nullptr;
        if (fHolderThread)
            CloseHandle(fHolderThread);
        fHolderThread = nullptr;
        return 0;
    }
    // Nothing waits for the watchdog: its handle is not kept.
    CloseHandle(thread);
    return 1;
}

DWORD GModuleKeeper::watchdog(void* keeper) {
    auto& self = *static_cast<GModuleKeeper*>(keeper);
    bool held = self.take();
    if (held)
        self.watch(held);
    HMODULE module = self.fHeld;
    self.fHeld = nullptr;
    // The duplicated handle of the thread that began the hold ends with it.
    if (self.fHolderThread)
        CloseHandle(self.fHolderThread);
    self.fHolderThread = nullptr;
    if (held)
        self.give();
    // Freeing and then returning could return into unmapped code; this call does both from the
    // system's side.
    FreeLibraryAndExitThread(module, 0);
}

void GModuleKeeper::watch(bool& held) {
    for (;;) {
        HANDLE holder = fHolderThread;
        const DWORD interval = fInterval;
        give();
        if (!holder) {
            Sleep(interval);
        } else if (WaitForSingleObject(holder, interval) != WAIT_TIMEOUT) {
            held = take();
            return;
        }
        held = take();
        if (!held)
            return;
        // After a `touch` the first wake reads 1 and leaves 0, the second reads 0 and ends the
        // watch, unless a document is open.
        const LONG activity = fActivity;
        fActivity = activity - 1;
        if (activity == 0 && !fDocumentOpen)
            return;
    }
}

GModuleKeeper& moduleKeeper() {
    static GModuleKeeper keeper(GModuleKeeper::kDefaultInterval);
    return keeper;
}
