#pragma once

// Builds the association lists a writer's configuration holds: 16-bit keys
// mapped to settings objects.

#include "framework/settings/association.h"
#include "framework/settings/value_attribute.h"

#include <initializer_list>
#include <utility>

/// An association list `id` from 16-bit keys to `values`.
inline MAssociationList* mapOf(DWORD id, std::initializer_list<std::pair<SHORT, MPersistent*>> entries) {
    auto* list = new MAssociationList(id);
    for (auto [key, value] : entries)
        list->insert(new MPersistentAssociation(new GValueAttribute(key, 0), value, 0));
    return list;
}
