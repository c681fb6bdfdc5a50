// The option-conflict rules about finishing, output and page layout: pages
// per sheet, % of normal size, fit to and booklet printing exclude one
// another; stapling and the destination bin follow the installed output
// accessory, the paper size and the paper type. Rules borrow their context;
// see GConstraint for when they run.
#pragma once

#include "ui/rules/rule_support.h"

class GPropertyPage;

/// The rules' verdicts on the layout features, first applying first.
namespace rules {
/// The first reason of a layout rule, 0 for none.
struct LayoutCheck {
    bool applies;
    SHORT reason;
};
SHORT firstReason(std::initializer_list<LayoutCheck> checks);
bool isBookletMaker(const std::string& accessory);
}  // namespace rules

class GPagesPerSheetConstraint : public GLockingConstraint {
public:
    /// `finishing` is borrowed (null: nothing is laid out); it lives as long
    /// as the context.
    GPagesPerSheetConstraint(GUIContext* context, GPropertyPage* finishing);
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;

private:
    /// Moves each of the Finishing page's pages-per-sheet controls to its
    /// offset from its anchor's top edge; a control already in place is left
    /// alone.
    void layOutFinishingPage();

    GPropertyPage* fFinishing;  // borrowed
};

class GScalingConstraint : public GLockingConstraint {
public:
    explicit GScalingConstraint(GUIContext* context);
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;
};

class GFitToConstraint : public GLockingConstraint {
public:
    explicit GFitToConstraint(GUIContext* context);
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;
};

class GBookletConstraint : public GLockingConstraint {
public:
    explicit GBookletConstraint(GUIContext* context);
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;

private:
    /// Raises the lock; a raised lock turns booklet printing off and duplex,
    /// when on, to the second binding.
    void lockAt(SHORT level);
};

class GStapleConstraint : public GLockingConstraint {
public:
    explicit GStapleConstraint(GUIContext* context);
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;

private:
    void keepBinInStep(const std::vector<DWORD>& changedIds);
    SHORT checkSize();
    SHORT checkTypes();
    void finish();
};

class GOutputBinConstraint : public GLockingConstraint {
public:
    explicit GOutputBinConstraint(GUIContext* context);
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;

    static bool typeRefused(SHORT bin, const std::string& type);
    static bool sizeRefused(SHORT bin, SHORT size, const std::string& accessory);

private:
    SHORT checkType(const std::vector<DWORD>& changedIds, int initial);
    SHORT checkSize(const std::string& accessory);
};
