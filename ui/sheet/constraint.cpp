/*
 * Gives the conflict rules their shared lock writes in the UI-private collection and a lookup in
 * the edited settings' list.
 */
#include "ui/sheet/constraint.h"

#include "framework/core/iterator.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "ui/sheet/ui_context.h"
#include "winnt/services/setting_values.h"

void GConstraint::raiseLock(const DWORD& lockId, SHORT level) {
    GSettingsView locks = fContext->privateView();
    const GValueAttribute* lock = locks.findValue(lockId);
    // A lock at 2 asked for level 1 is not written, so no change is recorded and no further pass
    // is woken.
    if (!locks.exists(lockId) || (lock && lock->value() < level))
        locks.setValue(lockId, level);
}

void GConstraint::clearLock(const DWORD& lockId) {
    fContext->privateView().setValue(lockId, 0);
}

int GConstraint::isListed(const DWORD& id) {
    const GAttributeComposite* list = fContext->settingsView().findComposite(setting::lockedSettingsList);
    const auto entries = list ? list->createIterator() : nullptr;
    while (entries && entries->advance()) {
        // A child without a 16-bit value is skipped.
        const std::optional<SHORT> value = settings::valueOfItem(entries->current());
        if (value && static_cast<LONG>(*value) == static_cast<LONG>(id))
            return 1;
    }
    return 0;
}
