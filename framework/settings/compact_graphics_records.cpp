/*
 * Holds the one shared pointer to the installed graphics records, atomic so that threads can
 * install and fetch it without a lock.
 */
#include "framework/settings/compact_graphics_records.h"

#include <atomic>

namespace {
std::atomic<const GCompactGraphicsRecords*> gCompactGraphicsRecordsInstalled{nullptr};
}  // namespace

void GCompactGraphicsRecords::install(const GCompactGraphicsRecords* records) {
    gCompactGraphicsRecordsInstalled.store(records);
}

const GCompactGraphicsRecords* GCompactGraphicsRecords::installed() {
    return gCompactGraphicsRecordsInstalled.load();
}
