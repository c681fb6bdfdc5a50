/*
 * Holds name and value pairs in a vector and keeps each name unique, because add consults the same
 * linear, case-sensitive search that the lookups and updates by name use.
 */
#include "ui/sheet/named_value_list.h"

#include <algorithm>

int GNamedValueList::indexOf(const std::u16string& name) const {
    const auto at = std::find_if(fPairs.begin(), fPairs.end(), [&](const Pair& pair) { return pair.first == name; });
    return at == fPairs.end() ? -1 : static_cast<int>(at - fPairs.begin());
}

void GNamedValueList::add(const std::u16string& name, int value) {
    if (contains(name))
        return;
    // Front insertion shifts the listed pairs by one, so an index taken before an add is stale
    // after it: the pair at 0 moves to 1.
    fPairs.insert(fPairs.begin(), {name, value});
    fModified = 1;
}

int GNamedValueList::setValue(const std::u16string& name, int value) {
    const int index = indexOf(name);
    if (index < 0)
        return 0;
    fPairs[static_cast<size_t>(index)].second = value;
    fModified = 1;
    return 1;
}

int GNamedValueList::valueOf(const std::u16string& name) const {
    const int index = indexOf(name);
    // An unlisted name reads like a listed one holding 1; only contains tells them apart.
    return index < 0 ? 1 : fPairs[static_cast<size_t>(index)].second;
}

bool GNamedValueList::contains(const std::u16string& name) const {
    return indexOf(name) >= 0;
}

int GNamedValueList::itemAt(int index, std::u16string& name) const {
    if (index < 0 || index >= count()) {
        name.clear();
        return 0;
    }
    const Pair& pair = fPairs[static_cast<size_t>(index)];
    name = pair.first;
    return pair.second;
}
