/*
 * Replays one writer's edits on a composite that may have changed since it was read. The first
 * pass takes out what the writer removed, the second puts in what it added or altered, both judged
 * by comparing `mine` with `asRead`.
 */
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
                       const ChildKey& keyOf, const EntryKeys& entryKeysOf) {
    const std::unique_ptr<MPersistentIterator> read = asRead.createIterator();
    while (read->advance()) {
        const std::optional<std::string> key = keyOf(*read->current());
        if (!key || childWithKey(mine, *key, keyOf))
            continue;
        // Loops because several stored children may share the key; all of them go.
        while (MPersistent* gone = childWithKey(stored, *key, keyOf))
            deleteIfUnheld(stored.remove(gone));
    }
    const std::unique_ptr<MPersistentIterator> kept = mine.createIterator();
    while (kept->advance()) {
        const MPersistent& child = *kept->current();
        const std::optional<std::string> key = keyOf(child);
        if (!key)
            continue;
        const MPersistent* before = childWithKey(asRead, *key, keyOf);
        // Unchanged here, so the stored child stays as it is, even if another writer changed or
        // removed it.
        if (before && !child.differs(before))
            continue;
        MPersistent* now = childWithKey(stored, *key, keyOf);
        const ChildKey entryKeyOf = entryKeysOf ? entryKeysOf(child) : ChildKey();
        // The nested call passes no `entryKeysOf`, so entries are replaced whole and the merge
        // goes no deeper.
        if (now && before && entryKeyOf && now->asComposite() && before->asComposite())
            applyChildChanges(*now, *before, child, entryKeyOf);
        else if (now)
            stored.replace(now, &child);
        else
            stored.add(child.deepCopy());
    }
}
