#include "framework/settings/child_changes.h"

#include "framework/core/iterator.h"
#include "framework/core/persistent.h"

namespace {

MPersistent* childWithKey(const MPersistent& parent, const std::string& key, const ChildKey& keyOf) {
    const std::unique_ptr<MPersistentIterator> children = parent.createIterator();
    while (children->advance()) {
        if (keyOf(*children->current()) == key)
            return children->current();
    }
    return nullptr;
}

}  // namespace

void applyChildChanges(MPersistent& stored, const MPersistent& asRead, const MPersistent& mine,
                       const ChildKey& keyOf) {
    const std::unique_ptr<MPersistentIterator> read = asRead.createIterator();
    while (read->advance()) {
        const std::optional<std::string> key = keyOf(*read->current());
        if (!key || childWithKey(mine, *key, keyOf))
            continue;
        while (MPersistent* gone = childWithKey(stored, *key, keyOf))
            deleteIfUnheld(stored.remove(gone));
    }
    const std::unique_ptr<MPersistentIterator> kept = mine.createIterator();
    while (kept->advance()) {
        const MPersistent& child = *kept->current();
        const std::optional<std::string> key = keyOf(child);
        if (!key)
            continue;
        if (const MPersistent* before = childWithKey(asRead, *key, keyOf); before && !child.differs(before))
            continue;
        if (MPersistent* now = childWithKey(stored, *key, keyOf))
            stored.replace(now, &child);
        else
            stored.add(child.deepCopy());
    }
}
