// The copies group of the Basics page: the number of copies (setting 291)
// within the device's copies range (199), typed into an edit or stepped
// with its up-down control, and a label that says "Copy" or "Copies".
#pragma once

#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

class GCopiesFeature : public GRangeFeature {
public:
    explicit GCopiesFeature(GUIContext* context);
    /// The lock level of the copies lock.
    int state() override;
};

class GCopiesWrapper : public GWrapper {
public:
    /// Controls: the edit, the up-down, the "Copy" and the "Copies" labels.
    /// The range's bounds and step are read once, here.
    GCopiesWrapper(std::unique_ptr<GCopiesFeature> model, const GControlHelp* table);

    void initialize() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int force) override;
    /// Takes over a typed number; text that is no number writes nothing.
    void onCommand() override;
    void showState() override;
    /// Moves the copies by `delta` within the range, after taking over what
    /// was typed.
    virtual void stepBy(SHORT delta);

private:
    /// The number kept within the range; without a range only at least 1.
    SHORT bounded(int64_t copies) const;

    GCopiesFeature* fCopies;  // owned by the base
    SHORT fMaximum;
    SHORT fMinimum;
    SHORT fStep;
};
