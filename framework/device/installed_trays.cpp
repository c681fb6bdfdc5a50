/*
 * Walks the pool once to collect borrowed tray pointers, then, when a display order is given,
 * moves them code by code into a second list. Trays left over are appended, so reordering neither
 * loses nor repeats one.
 */
#include "framework/device/installed_trays.h"

#include "framework/core/iterator.h"
#include "framework/core/persistent.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/value_attribute.h"

#include <algorithm>
#include <optional>

namespace {

void addTraysOf(const MPersistent& device, std::vector<GTray*>& trays) {
    const auto* handler = dynamic_cast<const GPaperHandlingDevice*>(&device);
    if (!handler || !handler->isActive() || handler->deviceType() != GPaperHandlingDevice::kInputDevice)
        return;
    const auto items = handler->createIterator();
    while (items->advance())
        if (auto* tray = dynamic_cast<GTray*>(items->current()))
            trays.push_back(tray);
}

// Empty, not 0, for a null entry or one of another class, so the caller skips it instead of
// matching trays whose id is 0.
std::optional<SHORT> trayCodeOf(const MPersistent* entry) {
    if (entry && entry->isKindOf(GValueAttribute::kClassNumber))
        return static_cast<const GValueAttribute*>(entry)->value();
    if (entry && entry->isKindOf(GRangeAttribute::kClassNumber))
        return static_cast<const GRangeAttribute*>(entry)->value();
    return std::nullopt;
}

/// Each entry of the list takes the trays of its code not yet taken, so a
/// code listed twice shows its trays once.
std::vector<GTray*> inListOrder(const MPersistent& order, std::vector<GTray*> trays) {
    std::vector<GTray*> ordered;
    const auto entries = order.createIterator();
    // An order list that yields no iterator names no tray, and pool order stands.
    while (entries && entries->advance()) {
        const std::optional<SHORT> code = trayCodeOf(entries->current());
        if (!code)
            continue;
        // The stable partition keeps pool order on both sides. For ids 1, 2, 1, 3 and code 1 it
        // gives 1, 1 and then 2, 3; the first two move to the result and 2, 3 wait for later
        // codes.
        const auto rest = std::stable_partition(trays.begin(), trays.end(),
                                                [&](const GTray* tray) { return tray->trayId() == *code; });
        ordered.insert(ordered.end(), trays.begin(), rest);
        trays.erase(trays.begin(), rest);
    }
    ordered.insert(ordered.end(), trays.begin(), trays.end());
    return ordered;
}

}  // namespace

std::vector<GTray*> installedTraysInOrder(const MPersistent& pool, const MPersistent* order) {
    std::vector<GTray*> trays;
    const auto devices = pool.createIterator();
    while (devices && devices->advance())
        addTraysOf(*devices->current(), trays);
    return order ? inListOrder(*order, std::move(trays)) : trays;
}
