// The value an attribute had before one write: an owned deep copy, found by
// the copy's object id. An attribute written through a view over a
// collection outside the edited settings (the watermark being edited) keeps
// that collection as its home, so that undo puts it back there and not on
// the first attribute of that id in the edited settings.
#pragma once

#include "framework/core/persistent.h"

#include <memory>
#include <vector>

struct ChangeRecord {
    /// The copy, owned; taken over by the context when it restores the Quick
    /// Set pool from it.
    std::unique_ptr<MPersistent> copy;
    /// Borrowed; null for the edited settings, which `replaceSettings` may
    /// exchange.
    MPersistent* home = nullptr;

    DWORD id() const { return copy ? copy->objectId() : 0; }
};

/// Change records, newest first.
using ChangeList = std::vector<ChangeRecord>;
