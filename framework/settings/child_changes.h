// Two writers that read one stored composite at once and store it whole lose
// each other's changes. A writer instead stores what it changed: it puts its
// changes into the composite as stored now, read under the same lock as the
// store, and the children it left alone stay as another writer stored them.
// Children are matched by a key (a Quick Set's name, a setting's id), at the
// composite's first level; a child that is itself a list (the watermark
// records) is merged the same way, entry by entry, by the entries' own key.
#pragma once

#include <functional>
#include <optional>
#include <string>

class MPersistent;

/// The key `child` is known by, or none for a child that no merge touches.
using ChildKey = std::function<std::optional<std::string>(const MPersistent& child)>;
/// For a child that is a list, the key its entries are known by; an empty
/// function for a child that is one value.
using EntryKeys = std::function<ChildKey(const MPersistent& child)>;

/// Changes `stored` as `mine` changed `asRead`, the composite as this writer
/// read it: every child of `asRead` that `mine` no longer holds leaves
/// `stored`, and every child of `mine` that `asRead` lacked or held
/// otherwise goes into `stored` (a copy, in place of the child of its key,
/// else appended). A changed child that `entryKeysOf` names a list, held by
/// `asRead` and `stored` alike, has its entries' changes put into the
/// stored list instead. Nothing of `asRead` or `mine` is kept.
void applyChildChanges(MPersistent& stored, const MPersistent& asRead, const MPersistent& mine,
                       const ChildKey& keyOf, const EntryKeys& entryKeysOf = {});
