#include "framework/device/printer_instance.h"

#include "framework/core/persistent.h"
#include "framework/settings/value_attribute.h"

namespace {

constexpr DWORD kPrinterGroupId = 359;
constexpr DWORD kOptionsGroupId = 366;
constexpr DWORD kCompactStoreSettingId = 940;

}  // namespace

GPrinterInstance::~GPrinterInstance() = default;

void GPrinterInstance::setSettingsRoot(MPersistent* root) {
    fSettingsRoot.reset(root);
}

// Read from this printer's own settings on every call: printers of one
// process may differ, and the root may be replaced.
SHORT GPrinterInstance::compactStoreFlag() const {
    MPersistent* group = settingsRoot() ? settingsRoot()->findById(kPrinterGroupId) : nullptr;
    MPersistent* options = group ? group->findById(kOptionsGroupId) : nullptr;
    MPersistent* setting = options ? options->findById(kCompactStoreSettingId) : nullptr;
    if (!setting || !setting->isKindOf(GValueAttribute::kClassNumber))
        return 0;
    return static_cast<GValueAttribute*>(setting)->value() == 1 ? 1 : 0;
}
