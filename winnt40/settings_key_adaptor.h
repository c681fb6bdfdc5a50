// A settings-key adaptor translates one key of the configuration-management
// library ("printing/Orientation") both ways: its import reads the key's
// option and writes the matching value into the settings tree, its export
// writes the option that matches the tree's value. Adaptors are made for one
// call and deleted after it; they borrow the bridge and the trees.
#pragma once

#include "platform/win32/windows_types.h"

#include <optional>
#include <span>
#include <string>

class GAttributeComposite;
class GConfiguration;
class GDMCBridge;
class GStringAttribute;
class GValueAttribute;
class MPersistent;

/// One row of an option table: a setting's value and the option naming it.
struct GOptionRow {
    SHORT value;
    const WCHAR* name;
};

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
    /// `item` as a value (string) setting, or null.
    static GValueAttribute* valueOf(MPersistent* item);
    static GStringAttribute* stringOf(MPersistent* item);
    /// The first row that `option` names, or null.
    static const GOptionRow* rowNamed(const std::u16string& option, std::span<const GOptionRow> rows);
    /// The first row carrying `value`, or null.
    static const GOptionRow* rowValued(SHORT value, std::span<const GOptionRow> rows);
    /// Writes the first row of `value` under `key`: the library's answer,
    /// 0 when no row carries the value.
    int32_t exportFirstRow(const std::u16string& key, SHORT value, std::span<const GOptionRow> rows);
    /// Writes the rows of `value` under `key` until the library accepts
    /// one: 1 when one was accepted.
    int exportUntilAccepted(const std::u16string& key, SHORT value, std::span<const GOptionRow> rows);
    /// When the library marks `key` locked ("TRUE" or "true"), adds `lockedId`
    /// to the locked settings (list 1102, with group 366). `strict` takes only
    /// an answer of 1 from the library, otherwise any non-zero answer.
    void recordLock(MPersistent* root, const std::u16string& key, size_t room, DWORD lockedId, bool strict);
    /// The narrow form of an option, cut to `room` bytes.
    std::string narrowOption(const std::u16string& option, size_t room);

    GDMCBridge* fBridge;  // borrowed from the exchange
};
