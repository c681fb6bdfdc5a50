/*
 * Keeps the installed link in one atomic pointer, so threads can read or swap it without a lock.
 */
#include "framework/services/driver_server_link.h"

#include <atomic>

namespace {
std::atomic<GDriverServerLink*> gDriverServer{nullptr};
}  // namespace

GDriverServerLink* GDriverServerLink::current() {
    return gDriverServer.load();
}

void GDriverServerLink::setCurrent(GDriverServerLink* link) {
    gDriverServer.store(link);
}
