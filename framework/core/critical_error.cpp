#include "framework/core/critical_error.h"

#include "framework/services/driver_server_link.h"

#include <atomic>
#include <cstdlib>

namespace {

void defaultReporter(int kind, DWORD, const char*, int, const char*) {
    if (kind == kCriticalShutDown) {
        if (GDriverServerLink* server = GDriverServerLink::current())
            server->setShuttingDown();
    }
    if (kind == kCriticalEnd || kind == kCriticalShutDown)
        std::abort();
}

std::atomic<GCriticalErrorReporter> gReporter{&defaultReporter};

}  // namespace

void reportCriticalError(int kind, DWORD errorId, const char* source, int line, const char* message) {
    gReporter.load()(kind, errorId, source, line, message);
}

GCriticalErrorReporter setCriticalErrorReporter(GCriticalErrorReporter reporter) {
    return gReporter.exchange(reporter ? reporter : &defaultReporter);
}
