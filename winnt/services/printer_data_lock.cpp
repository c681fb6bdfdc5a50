/*
 * Takes the lock in the constructor and gives it back in the destructor, so the scope of the
 * object is the span of the hold. The kernel build ignores the printer handle; the user-mode build
 * asks the spooler for the printer's name and waits on a mutex named after it. When no lock was
 * taken fHeld stays false, and callers must test that before they touch the data.
 */
#include "winnt/services/printer_data_lock.h"

#ifdef PD_KERNEL

namespace {

/// Made at the first use and deleted when the module unloads.
class ModuleSemaphore {
public:
    ModuleSemaphore() : fHandle(EngCreateSemaphore()) {}
    ~ModuleSemaphore() {
        if (fHandle)
            EngDeleteSemaphore(fHandle);
    }
    ModuleSemaphore(const ModuleSemaphore&) = delete;
    ModuleSemaphore& operator=(const ModuleSemaphore&) = delete;

    HSEMAPHORE handle() const { return fHandle; }

private:
    HSEMAPHORE fHandle;
};

HSEMAPHORE printerDataSemaphore() {
    static ModuleSemaphore semaphore;
    return semaphore.handle();
}

}  // namespace

GPrinterDataLock::GPrinterDataLock(HANDLE) : fSemaphore(printerDataSemaphore()) {
    if (fSemaphore)
        EngAcquireSemaphore(fSemaphore);
    // Acquiring reports no result, so having a semaphore at all decides whether the lock counts as
    // held.
    fHeld = fSemaphore != nullptr;
}

GPrinterDataLock::~GPrinterDataLock() {
    if (fHeld)
        EngReleaseSemaphore(fSemaphore);
}

#else

#include "platform/win32/mutex.h"
#include "winnt/services/spooler_calls.h"

#include <string>
#include <vector>

namespace {

/// The printer's name, which names its printer-data mutex. Level 4 holds
/// the names alone, so a first try with room for a long name mostly does.
std::u16string printerName(HANDLE printer) {
    constexpr DWORD kFirstRoom = 512;
    std::vector<BYTE> info(kFirstRoom);
    DWORD needed = 0;
    if (!spoolerGetPrinter(printer, 4, info.data(), kFirstRoom, &needed)) {
        // Failing although 512 bytes were enough means the cause is not the room, so a second try
        // is pointless. Had 700 been needed, the buffer would grow to 700 and the call be
        // repeated.
        if (needed <= kFirstRoom)
            return {};
        info.resize(needed);
        if (!spoolerGetPrinter(printer, 4, info.data(), needed, &needed))
            return {};
    }
    const WCHAR* text = reinterpret_cast<const PRINTER_INFO_4W*>(info.data())->pPrinterName;
    // The name points into `info`, so it is copied before that buffer goes.
    return text ? std::u16string(text) : std::u16string();
}

}  // namespace

GPrinterDataLock::GPrinterDataLock(HANDLE printer) {
    const std::u16string owner = printerName(printer);
    if (owner.empty())
        return;
    // A printer called "Office" gets the mutex "PrinterData:Office". It is created unowned, so
    // creating and opening it both go on to the same wait.
    fMutex = CreateMutexW(nullptr, FALSE, (u"PrinterData:" + owner).c_str());
    fHeld = fMutex && WaitForSingleObject(fMutex, INFINITE) == WAIT_OBJECT_0;
}

GPrinterDataLock::~GPrinterDataLock() {
    if (fHeld)
        ReleaseMutex(fMutex);
    // Closed after the release, which still needs the handle.
    if (fMutex)
        CloseHandle(fMutex);
}

#endif
