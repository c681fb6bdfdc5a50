#pragma once

// A printer font's code table covering Latin-1, and the key maps that tie a
// printer font's keys to its name and code table.

#include "framework/settings/association.h"
#include "framework/settings/persistable_long.h"
#include "framework/settings/string_attribute.h"
#include "platform/win32/windows_types.h"

#include <string>
#include <vector>

/// The text of a code table: little-endian words, the first the length.
/// The ranges cover printable ASCII and the upper half of Latin-1; the last
/// segment ends at 0xFFFF as in a character map.
inline std::string latinCodeTable() {
    const std::vector<WORD> ends{0x7E, 0xFF, 0xFFFF};
    const std::vector<WORD> starts{0x20, 0xA0, 0xFFFF};
    std::vector<WORD> words{0, static_cast<WORD>(2 * ends.size()), 4, 1, 2};
    words.insert(words.end(), ends.begin(), ends.end());
    words.push_back(0);
    words.insert(words.end(), starts.begin(), starts.end());
    words[0] = static_cast<WORD>(words.size());
    std::string text;
    for (const WORD word : words) {
        text.push_back(static_cast<char>(word & 0xFF));
        text.push_back(static_cast<char>(word >> 8));
    }
    return text;
}

/// A key map holding `text` under `key`.
inline MAssociationList* keyMap(DWORD key, const std::string& text) {
    auto* map = new MAssociationList(0);
    map->insert(new MPersistentAssociation(new GPersistableULong(key), new GStringAttribute(RWCString(text), 0), 0));
    return map;
}
