// The framework's lock, and the holder in which a unit keeps one. Locks are
// made by the platform services (`GOSFactory::newLock`); a unit creates its
// lock on first use through `GOSFactory::ensureLock` and owns it through the
// holder. A lock is not recursive: a second `lock` from the thread that holds
// it waits for ever.
#pragma once

#include <atomic>

class GLock {
public:
    virtual ~GLock() = default;
    /// 0 when released; -2 when the release failed.
    virtual int unlock() = 0;
    /// 0 when taken; another value when the lock could not be taken.
    virtual int lock() = 0;
};

/// Owns at most one lock. It is read without a lock by every user and filled
/// once under the process-wide lock, hence atomic.
class GLockHolder {
public:
    GLockHolder() = default;
    GLockHolder(const GLockHolder&) = delete;
    GLockHolder& operator=(const GLockHolder&) = delete;
    ~GLockHolder() { reset(); }

    GLock* get() const { return fLock.load(std::memory_order_acquire); }
    /// Takes ownership of `lock` (null allowed).
    void adopt(GLock* lock) { fLock.store(lock, std::memory_order_release); }
    /// Deletes the held lock.
    void reset() { delete fLock.exchange(nullptr, std::memory_order_acq_rel); }

private:
    std::atomic<GLock*> fLock{nullptr};
};
