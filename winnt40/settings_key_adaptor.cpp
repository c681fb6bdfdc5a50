#include "winnt40/settings_key_adaptor.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/value_attribute.h"
#include "winnt40/dmc_bridge.h"
#include "winnt40/dmc_buffer.h"

#include <algorithm>
#include <charconv>

namespace {

// The number conversions' buffers, as the library's callers size them.
constexpr size_t kNumberBytes = 64;

}  // namespace

MPersistent* GSettingsKeyAdaptor::findSetting(MPersistent* root, DWORD group, DWORD setting) {
    MPersistent* found = root ? root->findById(group) : nullptr;
    return found ? found->findById(setting) : nullptr;
}

GValueAttribute* GSettingsKeyAdaptor::findValue(MPersistent* root, DWORD group, DWORD setting) {
    MPersistent* found = findSetting(root, group, setting);
    return found && found->isKindOf(GValueAttribute::kClassNumber) ? static_cast<GValueAttribute*>(found) : nullptr;
}

std::optional<std::u16string> GSettingsKeyAdaptor::readOption(const std::u16string& key, size_t room) {
    GDMCBuffer option(room);
    if (!fBridge || !fBridge->setContext(key.c_str()))
        return std::nullopt;
    fBridge->get(nullptr, option.data());
    return option.text();
}

// Digits beyond 32 bits wrap instead of overflowing, as unsigned arithmetic
// does; only the low bits matter to the settings.
DWORD GSettingsKeyAdaptor::readNumber(const std::u16string& option) {
    char narrow[kNumberBytes];
    std::fill(narrow, narrow + kNumberBytes - 1, ' ');
    narrow[kNumberBytes - 1] = 0;
    fBridge->wideToChar(narrow, option.c_str());
    narrow[kNumberBytes - 1] = 0;
    const char* cursor = narrow;
    while (*cursor == ' ' || (*cursor >= '\t' && *cursor <= '\r'))
        ++cursor;
    const bool negative = *cursor == '-';
    if (*cursor == '-' || *cursor == '+')
        ++cursor;
    DWORD value = 0;
    for (; *cursor >= '0' && *cursor <= '9'; ++cursor)
        value = value * 10u + static_cast<DWORD>(*cursor - '0');
    return negative ? 0u - value : value;
}

int32_t GSettingsKeyAdaptor::exportNumber(const std::u16string& key, DWORD value) {
    char digits[kNumberBytes] = {};
    std::to_chars(digits, digits + kNumberBytes - 1, value);
    GDMCBuffer wide(kNumberBytes - 1);
    fBridge->charToWide(wide.data(), digits);
    return fBridge->setExport(key.c_str(), wide.text().c_str());
}

void GSettingsKeyAdaptor::addCopy(GAttributeComposite* imported, const MPersistent* setting) {
    if (imported && setting)
        imported->add(setting->deepCopy());
}
