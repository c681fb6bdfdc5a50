// Reading and writing single settings of a settings tree by id: the 16-bit
// value of a value or range setting, and the text of a string setting.
// Every function takes a null tree as one without the setting.
#pragma once

#include "platform/win32/windows_types.h"

#include <optional>
#include <string>

class MPersistent;

namespace settings {

/// The 16-bit value of the value or range setting `id` found in `tree`.
std::optional<SHORT> value(const MPersistent* tree, DWORD id);
SHORT valueOr(const MPersistent* tree, DWORD id, SHORT fallback);
/// The value of the item itself, when it is a value or range setting.
std::optional<SHORT> valueOfItem(const MPersistent* item);
/// Sets a value setting, or a range setting clamped into its range; answers
/// whether the setting was there.
bool setValue(MPersistent* tree, DWORD id, SHORT value);
/// The text of the string setting `id`.
std::optional<std::string> text(const MPersistent* tree, DWORD id);
bool setText(MPersistent* tree, DWORD id, const std::string& text);
/// Whether `tree` holds a setting with that id.
bool has(const MPersistent* tree, DWORD id);
/// The setting `id` of `tree` when its class number is exactly
/// `classNumber` (a derived class does not count), else null.
MPersistent* ofClass(const MPersistent* tree, DWORD id, WORD classNumber);
template <class Setting>
Setting* find(const MPersistent* tree, DWORD id) {
    return static_cast<Setting*>(ofClass(tree, id, Setting::kClassNumber));
}

}  // namespace settings
