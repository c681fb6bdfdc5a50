// Two writers that read one stored composite at once and store it whole lose
// each other's changes. A writer instead stores what it changed: it puts its
// changes into the composite as stored now, read under the same lock as the
// store, and the children it left alone stay as another writer stored them.
// Children are matched by a key (a Quick Set's name, a setting's id), at the
// composite's first level.
#pragma once

#include <functional>
#include <optional>
#include <string>

class MPersistent;

/// The key `child` is known by, or none for a child that no merge touches.
using ChildKey = std::function<std::optional<std::string>(const MPersistent& child)>;

/// Changes `stored` as `mine` changed `asRead`, the composite as this writer
/// read it: every child of `asRead` that `mine` no longer holds leaves
/// `stored`, and every child of `mine` that `asRead` lacked or held
/// otherwise goes into `stored` (a copy, in place of the child of its key,
/// else appended). Nothing of `asRead` or `mine` is kept.
void applyChildChanges(MPersistent& stored, const MPersistent& asRead, const MPersistent& mine,
                       const ChildKey& keyOf);
