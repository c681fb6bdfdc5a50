// The base of every option-conflict rule. The sheet's context owns its rules
// and runs them after each change: `reset` once before the first pass of a
// loop, then `evaluate` in every pass with the ids written since the last
// one. A rule reads and writes settings through views it takes from the
// context when it runs, and publishes its verdict on a control as a lock
// level in the UI-private collection (setting_ids.h names the locks).
//
// Lock writes go through `setValue`, so raising or clearing an existing lock
// is a recorded change that wakes the next pass; creating a missing lock is
// not.
#pragma once

#include "platform/win32/windows_types.h"

#include <vector>

class GUIContext;

class GConstraint {
public:
    /// `context` is borrowed: the context owns the rule and outlives it.
    explicit GConstraint(GUIContext* context) : fContext(context) {}
    virtual ~GConstraint() = default;
    GConstraint(const GConstraint&) = delete;
    GConstraint& operator=(const GConstraint&) = delete;

    /// Forgets state kept for one loop; the base keeps none.
    virtual void reset() {}
    /// One pass: `changedIds` holds the ids written since the last pass,
    /// the last written first, duplicates kept; `initial` is 1 when the
    /// rule must recompute its locks whatever changed.
    virtual void evaluate(const std::vector<DWORD>& changedIds, int initial) = 0;
    /// A query no rule answers: 0.
    virtual int hook(DWORD) { return 0; }
    /// Raises the lock to `level`; a lock never goes down here. A missing
    /// lock is created holding `level`.
    virtual void raiseLock(const DWORD& lockId, SHORT level);
    /// Sets the lock to 0, creating a missing one.
    virtual void clearLock(const DWORD& lockId);
    /// 1 when a child of list 1102 of the edited settings holds `id` as its
    /// 16-bit value; 0 otherwise and without the list.
    virtual int isListed(const DWORD& id);

protected:
    GUIContext* context() const { return fContext; }

private:
    GUIContext* fContext;
};
