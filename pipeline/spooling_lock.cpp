/*
 * Backs the process-wide spooling lock with one recursive mutex, built on first use.
 */
#include "pipeline/spooling_lock.h"

#include <mutex>

namespace {

std::recursive_mutex& spoolingMutex() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

void GSpoolingLock::enter() {
    spoolingMutex().lock();
}

void GSpoolingLock::leave() {
    spoolingMutex().unlock();
}
