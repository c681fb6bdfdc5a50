/*
 * Shared steps from which the key adaptors build their imports and exports. On import the option
 * text comes in through the bridge and is turned into a number or a table row, and a setting is
 * looked up in two steps, group first and then id. On export a value becomes a row's name or
 * decimal digits and goes out through the bridge. Absent items come back as null, none or 0, so a
 * caller can test the result alone. The helpers share no state but the borrowed bridge.
 */
#include "winnt40/settings_key_adaptor.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "winnt40/dmc_bridge.h"
#include "winnt40/dmc_buffer.h"
#include "winnt40/match_option_name.h"

#include <algorithm>
#include <charconv>
#include <vector>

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
    // The key reaches the library through the context, so this must succeed before the read below,
    // which passes no key of its own.
    if (!fBridge || !fBridge->setContext(key.c_str()))
        return std::nullopt;
    fBridge->get(nullptr, option.data());
    return option.text();
}

// Digits beyond 32 bits wrap instead of overflowing, as unsigned arithmetic
// does; only the low bits matter to the settings.
DWORD GSettingsKeyAdaptor::readNumber(const std::u16string& option) {
    char narrow[kNumberBytes];
    // Blanks with a final null make a valid string that reads as 0 should the conversion write
    // nothing. The null is set again afterwards in case the conversion filled the last byte.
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
    // "-1" gives 0 - 1 = 0xFFFFFFFF, whose low 16 bits are -1 as a SHORT; "12 pt" stops at the
    // blank and gives 12.
    return negative ? 0u - value : value;
}

int32_t GSettingsKeyAdaptor::exportNumber(const std::u16string& key, DWORD value) {
    // `to_chars` writes no terminator; the zeroed array supplies it. The ten digits of the largest
    // DWORD fit easily.
    char digits[kNumberBytes] = {};
    std::to_chars(digits, digits + kNumberBytes - 1, value);
    GDMCBuffer wide(kNumberBytes - 1);
    fBridge->charToWide(wide.data(), digits);
    return fBridge->setExport(key.c_str(), wide.text().c_str());
}

void GSettingsKeyAdaptor::addCopy(GAttributeComposite* imported, const MPersistent* setting) {
    // The copy keeps `imported` independent of the tree, so neither one holds an object of the
    // other.
    if (imported && setting)
        imported->add(setting->deepCopy());
}

GValueAttribute* GSettingsKeyAdaptor::valueOf(MPersistent* item) {
    return item && item->isKindOf(GValueAttribute::kClassNumber) ? static_cast<GValueAttribute*>(item) : nullptr;
}

GStringAttribute* GSettingsKeyAdaptor::stringOf(MPersistent* item) {
    return item && item->isKindOf(GStringAttribute::kClassNumber) ? static_cast<GStringAttribute*>(item) : nullptr;
}

const GOptionRow* GSettingsKeyAdaptor::rowNamed(const std::u16string& option, std::span<const GOptionRow> rows) {
    for (const GOptionRow& row : rows) {
        if (matchOptionName(option.c_str(), row.name))
            return &row;
    }
    return nullptr;
}

const GOptionRow* GSettingsKeyAdaptor::rowValued(SHORT value, std::span<const GOptionRow> rows) {
    for (const GOptionRow& row : rows) {
        if (row.value == value)
            return &row;
    }
    return nullptr;
}

// Offers one name only: if the library refuses it, later rows with the same value are not tried,
// unlike in `exportUntilAccepted`.
int32_t GSettingsKeyAdaptor::exportFirstRow(const std::u16string& key, SHORT value, std::span<const GOptionRow> rows) {
    const GOptionRow* row = rowValued(value, rows);
    return row && fBridge ? fBridge->setExport(key.c_str(), row->name) : 0;
}

int GSettingsKeyAdaptor::exportUntilAccepted(const std::u16string& key, SHORT value, std::span<const GOptionRow> rows) {
    // Several rows may carry the same value under different names; table order decides which is
    // offered first.
    for (const GOptionRow& row : rows) {
        if (row.value == value && fBridge && fBridge->setExport(key.c_str(), row.name))
            return 1;
    }
    return 0;
}

void GSettingsKeyAdaptor::recordLock(MPersistent* root, const std::u16string& key, size_t room, DWORD lockedId,
                                     bool strict) {
    GDMCBuffer buffer(room);
    const int32_t answer = fBridge ? fBridge->getNamedFeatureAttribute(key.c_str(), u"lock", buffer.data()) : 0;
    // An answer of 2, for example, passes when `strict` is false and is ignored when it is true.
    if (strict ? answer != 1 : answer == 0)
        return;
    const std::u16string text = buffer.text();
    if (text != u"TRUE" && text != u"true")
        return;
    // The model keeps the list beside group 366 rather than inside it: any
    // list 1102 of the tree serves once the group is there.
    MPersistent* locked =
        root && root->findById(setting::printerOptionsGroup) ? root->findById(setting::lockedSettingsList) : nullptr;
    if (locked)
        locked->add(new GValueAttribute(static_cast<SHORT>(lockedId), 0));
}

std::string GSettingsKeyAdaptor::narrowOption(const std::u16string& option, size_t room) {
    // The byte beyond `room` is kept for the terminator, set before and after the conversion so
    // that text filling the buffer still ends.
    std::vector<char> narrow(room + 1, ' ');
    narrow[room] = 0;
    fBridge->wideToChar(narrow.data(), option.c_str());
    narrow[room] = 0;
    return std::string(narrow.data());
}
