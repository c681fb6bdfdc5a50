// How the page filters read a job's settings from a document or page state
// (or a printer's configuration): by attribute id, anywhere below the state;
// a missing state, setting or a setting of another kind reads as absent.
#pragma once

#include "framework/core/persistent.h"
#include "framework/device/media.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"

#include <optional>

/// Setting `id` below `state` (null allowed), or null.
inline MPersistent* settingIn(const MPersistent* state, DWORD id) {
    return state ? state->findById(id) : nullptr;
}

/// The 16-bit value of a value setting, or none.
inline std::optional<SHORT> settingValue(const MPersistent* setting) {
    if (setting && setting->isKindOf(GValueAttribute::kClassNumber))
        return static_cast<const GValueAttribute*>(setting)->value();
    return std::nullopt;
}

/// The 16-bit value of value setting `id` below `state`, or none.
inline std::optional<SHORT> settingValue(const MPersistent* state, DWORD id) {
    return settingValue(settingIn(state, id));
}

/// Value setting `id` below `state` itself, for a filter that changes it;
/// null when absent or of another kind.
inline GValueAttribute* valueIn(const MPersistent* state, DWORD id) {
    MPersistent* found = settingIn(state, id);
    return found && found->isKindOf(GValueAttribute::kClassNumber) ? static_cast<GValueAttribute*>(found) : nullptr;
}

inline GStringAttribute* stringIn(const MPersistent* state, DWORD id) {
    MPersistent* found = settingIn(state, id);
    return found && found->isKindOf(GStringAttribute::kClassNumber) ? static_cast<GStringAttribute*>(found)
                                                                    : nullptr;
}

inline GMedia* mediaIn(const MPersistent* state, DWORD id) {
    return asMedia(settingIn(state, id));
}
