/*
 * Holds one process-wide value, atomic so that readers and writers need no lock.
 */
#include "winnt/fonts/extended_text_metrics.h"

#include <atomic>

namespace {
std::atomic<ULONG> gExtendedTextMetrics{0};
}  // namespace

ULONG extendedTextMetrics() {
    return gExtendedTextMetrics.load();
}

void setExtendedTextMetrics(ULONG value) {
    gExtendedTextMetrics.store(value);
}
