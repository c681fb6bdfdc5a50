// The lock a printer's data blocks are read and written under, so that no
// reader sees a block half replaced. In user mode it is a named mutex of the
// printer, shared with every process that opens it; the kernel engine has no
// named objects, so the kernel-mode module holds one engine semaphore of its
// own for every printer.
#pragma once

#include "platform/win32/windows_types.h"

#ifdef PD_KERNEL
#include "platform/win32k/engine_semaphore.h"
#endif

/// Holds the printer's lock while it lives; false when it could not be taken.
class GPrinterDataLock {
public:
    explicit GPrinterDataLock(HANDLE printer);
    ~GPrinterDataLock();
    GPrinterDataLock(const GPrinterDataLock&) = delete;
    GPrinterDataLock& operator=(const GPrinterDataLock&) = delete;

    explicit operator bool() const { return fHeld; }

private:
#ifdef PD_KERNEL
    HSEMAPHORE fSemaphore = nullptr;   // the module's, borrowed
#else
    HANDLE fMutex = nullptr;
#endif
    bool fHeld = false;
};
