// The kernel heap's lock: a flag taken with one interlocked exchange and
// given back with a plain store, as a kernel spin lock is. The heap takes it
// on every allocation and many releases; an engine semaphore there costs two
// locked operations and two calls into the engine per take, more than the
// pool's own allocation. A waiter spins on reads and yields its processor,
// so a holder that was preempted gets to run.
#pragma once

#include <atomic>

class KMSpinLock {
public:
    void acquire() {
        if (fHeld.exchange(true, std::memory_order_acquire))
            wait();
    }
    void release() { fHeld.store(false, std::memory_order_release); }

private:
    /// Returns once this thread has taken the flag.
    void wait();

    std::atomic<bool> fHeld{false};
};

/// Holds `lock` for the scope.
class KMSpinHold {
public:
    explicit KMSpinHold(KMSpinLock& lock) : fLock(lock) { fLock.acquire(); }
    ~KMSpinHold() { fLock.release(); }
    KMSpinHold(const KMSpinHold&) = delete;
    KMSpinHold& operator=(const KMSpinHold&) = delete;

private:
    KMSpinLock& fLock;
};
