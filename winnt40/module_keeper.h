// Keeps the user-interface library loaded while it may still be needed.
// The spooler frees the library as soon as a call returns, yet a document
// in progress or a burst of calls will want it again at once: a hold loads
// the library once more and a watchdog thread gives that load back after a
// quiet period.
//
// Each export marks the library active. The watchdog wakes every interval
// and counts the activity down; once an interval passes without a call and
// no document is open (about two intervals after the last call), or once
// the thread that began the hold ends, it frees the extra load and ends
// itself in the same step, so that the unload it may cause never runs under
// its own code.
//
// Threads: every field is guarded by the keeper's semaphore; the watchdog
// lets go of it while it waits. One keeper per process.
#pragma once

#include "platform/win32/module_loader.h"
#include "platform/win32/windows_types.h"

#include <array>

class GModuleKeeper {
public:
    static constexpr DWORD kDefaultInterval = 500;

    /// `interval` in milliseconds between the watchdog's checks; 0 gives
    /// the default.
    explicit GModuleKeeper(DWORD interval);
    /// Closes the semaphore; runs when the library unloads.
    ~GModuleKeeper();
    GModuleKeeper(const GModuleKeeper&) = delete;
    GModuleKeeper& operator=(const GModuleKeeper&) = delete;

    /// Marks the library active; 0 when the semaphore cannot be taken.
    int touch();
    /// Begins a hold on `module` unless one is active; 1 when it began.
    int startHold(HMODULE module);
    /// Records whether a document is open; an opening document begins a
    /// hold when none is active. 0 when the semaphore cannot be taken or a
    /// needed hold cannot begin.
    int setDocumentActive(int flag);

private:
    /// The caller holds the semaphore.
    int beginHold();
    static DWORD watchdog(void* keeper);
    /// The watchdog's loop; answers with the semaphore held or not, as
    /// `held` tells.
    void watch(bool& held);
    bool take();
    void give();

    std::array<char, 260> fModulePath{};
    HMODULE fHeld = nullptr;
    HANDLE fSemaphore;
    LONG fActivity = 0;
    int fDocumentOpen = 0;
    HANDLE fHolderThread = nullptr;
    const DWORD fInterval;
};

/// The process's keeper, made on first use with the default interval.
GModuleKeeper& moduleKeeper();
