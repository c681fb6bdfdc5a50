/*
 * Waits on plain reads, then retries the exchange, which one waiter wins.
 */
#include "kernel/spin_lock.h"

#include <thread>

void KMSpinLock::wait() {
    do {
        while (fHeld.load(std::memory_order_relaxed))
            std::this_thread::yield();
    } while (fHeld.exchange(true, std::memory_order_acquire));
}
