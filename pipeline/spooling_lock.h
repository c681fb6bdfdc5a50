// The spooling lock: one process-wide lock that the spooling filters hold
// from a page's start to its end, and that a stored page holds while it
// reloads its device's font table. It is owned by the thread that took it
// and may be taken again by that thread (iterating a page inside a filter
// that holds it), so every release matches one take of the same thread.
#pragma once

class GSpoolingLock {
public:
    static void enter();
    static void leave();
};

/// Holds the spooling lock for one scope.
class GSpoolingLockGuard {
public:
    GSpoolingLockGuard() { GSpoolingLock::enter(); }
    ~GSpoolingLockGuard() { GSpoolingLock::leave(); }
    GSpoolingLockGuard(const GSpoolingLockGuard&) = delete;
    GSpoolingLockGuard& operator=(const GSpoolingLockGuard&) = delete;
};
