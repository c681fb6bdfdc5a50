// A settings-key adaptor translates one key of the configuration-management
// library ("printing/Orientation") both ways: its import reads the key's
// option and writes the matching value into the settings tree, its export
// writes the option that matches the tree's value. Adaptors are made for one
// call and deleted after it; they borrow the bridge and the trees.
#pragma once

#include "platform/win32/windows_types.h"

#include <optional>
#include <string>

class GAttributeComposite;
class GConfiguration;
class GDMCBridge;
class GValueAttribute;
class MPersistent;

class GSettingsKeyAdaptor {
public:
    explicit GSettingsKeyAdaptor(GDMCBridge* bridge) : fBridge(bridge) {}
    virtual ~GSettingsKeyAdaptor() = default;
    GSettingsKeyAdaptor(const GSettingsKeyAdaptor&) = delete;
    GSettingsKeyAdaptor& operator=(const GSettingsKeyAdaptor&) = delete;

    /// 1 when an option was taken over into the tree; what was taken goes
    /// into `imported` (may be null) as the key's kind says.
    virtual int importValue(MPersistent* root, GAttributeComposite* imported) = 0;
    /// 1 when an option was written.
    virtual int exportValue(MPersistent* root) = 0;

protected:
    /// The value setting `setting` inside group `group` of the tree, or null.
    static GValueAttribute* findValue(MPersistent* root, DWORD group, DWORD setting);
    /// The setting `setting` of any class inside group `group`, or null.
    static MPersistent* findSetting(MPersistent* root, DWORD group, DWORD setting);
    /// The option of `key` read into a prepared buffer of `room` characters;
    /// none when the library refuses the key.
    std::optional<std::u16string> readOption(const std::u16string& key, size_t room);
    /// The option read as a decimal number (leading blanks, a sign, digits
    /// up to the first other character; no digits give 0), modulo 2^32.
    DWORD readNumber(const std::u16string& option);
    /// Writes `value` in decimal digits under `key`; the library's answer.
    int32_t exportNumber(const std::u16string& key, DWORD value);
    /// Adds a deep copy of `setting` to `imported`.
    static void addCopy(GAttributeComposite* imported, const MPersistent* setting);

    GDMCBridge* fBridge;  // borrowed from the exchange
};
