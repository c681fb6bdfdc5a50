#include "framework/settings/compact_graphics_records.h"

#include <atomic>

namespace {
std::atomic<const GCompactGraphicsRecords*> gInstalled{nullptr};
}  // namespace

void GCompactGraphicsRecords::install(const GCompactGraphicsRecords* records) {
    gInstalled.store(records);
}

const GCompactGraphicsRecords* GCompactGraphicsRecords::installed() {
    return gInstalled.load();
}
