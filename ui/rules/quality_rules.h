// The option-conflict rules that do not concern paper handling: TrueType as
// bitmaps against the layout features and page rasterisation, edge
// smoothing (Crispel) against the finest resolution, the auto-configuration
// status of the installed options, the user's permission to change printer
// settings, and job retention against the printer's hard disk. Rules borrow
// their context; see GConstraint for when they run.
#pragma once

#include "ui/rules/rule_support.h"

class GTrueTypeAsBitmapConstraint : public GLockingConstraint {
public:
    explicit GTrueTypeAsBitmapConstraint(GUIContext* context);
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;
};

class GCrispelConstraint : public GLockingConstraint {
public:
    explicit GCrispelConstraint(GUIContext* context);
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;
};

class GAutoConfigConstraint : public GConstraint {
public:
    explicit GAutoConfigConstraint(GUIContext* context) : GConstraint(context) {}
    void reset() override;
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;
};

class GPermissionConstraint : public GLockingConstraint {
public:
    explicit GPermissionConstraint(GUIContext* context);
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;
};

class GJobRetentionConstraint : public GConstraint {
public:
    explicit GJobRetentionConstraint(GUIContext* context) : GConstraint(context) {}
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;
};
