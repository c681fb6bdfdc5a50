#include "ui/sheet/installed_trays.h"

#include "framework/core/iterator.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"
#include "winnt/services/setting_values.h"

#include <algorithm>

namespace {

void addTraysOf(const MPersistent& device, std::vector<const GTray*>& trays) {
    const auto* handler = dynamic_cast<const GPaperHandlingDevice*>(&device);
    if (!handler || !handler->isActive() || handler->deviceType() != GPaperHandlingDevice::kInputDevice)
        return;
    const auto items = handler->createIterator();
    while (items->advance())
        if (const auto* tray = dynamic_cast<const GTray*>(items->current()))
            trays.push_back(tray);
}

/// Each entry of the list takes the trays of its code not yet taken, so a
/// code listed twice shows its trays once.
std::vector<const GTray*> inListOrder(const MPersistent& order, std::vector<const GTray*> trays) {
    std::vector<const GTray*> ordered;
    const auto entries = order.createIterator();
    while (entries && entries->advance()) {
        const std::optional<SHORT> code = settings::valueOfItem(entries->current());
        if (!code)
            continue;
        const auto rest = std::stable_partition(trays.begin(), trays.end(),
                                                [&](const GTray* tray) { return tray->trayId() == *code; });
        ordered.insert(ordered.end(), trays.begin(), rest);
        trays.erase(trays.begin(), rest);
    }
    ordered.insert(ordered.end(), trays.begin(), trays.end());
    return ordered;
}

}  // namespace

std::optional<std::vector<const GTray*>> installedTrays(GUIContext* context) {
    if (!context)
        return std::nullopt;
    const GSettingsView device = context->deviceView();
    const GAttributeComposite* pool = device.findComposite(setting::paperHandlingPool);
    if (!pool)
        return std::nullopt;
    std::vector<const GTray*> trays;
    const auto devices = pool->createIterator();
    while (devices->advance())
        addTraysOf(*devices->current(), trays);
    const MPersistent* order = device.collection() ? device.collection()->findById(setting::trayOrderList) : nullptr;
    return order ? inListOrder(*order, std::move(trays)) : trays;
}
