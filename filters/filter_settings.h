// Reading the settings a filter decides by: a setting found by attribute id
// anywhere below a settings set (a document or page state, a printer's
// configuration), seen as the kind the filter expects. A set that is null,
// or a setting of another kind, answers null.
#pragma once

#include "framework/device/media.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"

inline GValueAttribute* valueIn(const MPersistent* set, DWORD id) {
    MPersistent* found = set ? set->findById(id) : nullptr;
    return found && found->isKindOf(GValueAttribute::kClassNumber) ? static_cast<GValueAttribute*>(found) : nullptr;
}

inline GStringAttribute* stringIn(const MPersistent* set, DWORD id) {
    MPersistent* found = set ? set->findById(id) : nullptr;
    return found && found->isKindOf(GStringAttribute::kClassNumber) ? static_cast<GStringAttribute*>(found)
                                                                    : nullptr;
}

inline GMedia* mediaIn(const MPersistent* set, DWORD id) {
    return set ? asMedia(set->findById(id)) : nullptr;
}
