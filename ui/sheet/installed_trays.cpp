/*
 * Finds the bin pool and the display-order list in the device description and lets
 * installedTraysInOrder do the walk. An empty optional means no context or no pool; an empty
 * vector means the walk found no tray.
 */
#include "ui/sheet/installed_trays.h"

#include "framework/device/installed_trays.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

std::optional<std::vector<const GTray*>> installedTrays(GUIContext* context) {
    if (!context)
        return std::nullopt;
    const GSettingsView device = context->deviceView();
    const GAttributeComposite* pool = device.findComposite(setting::paperHandlingPool);
    if (!pool)
        return std::nullopt;
    // Unlike the pool, the order list may be missing: null is passed on and the walk still runs.
    const MPersistent* order = device.collection() ? device.collection()->findById(setting::trayOrderList) : nullptr;
    const std::vector<GTray*> trays = installedTraysInOrder(*pool, order);
    return std::vector<const GTray*>(trays.begin(), trays.end());
}
