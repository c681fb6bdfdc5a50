// The "% of Normal Size" group of the Effects tab: the page scaling (269)
// within the device's range (200), typed into an edit or moved with a
// scroll bar. While the document is printed on another paper (270) the
// edit shows the percentage that fitting gives instead.
#pragma once

#include "platform/user/window_messages.h"
#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

class GScalingFeature : public GRangeFeature {
public:
    explicit GScalingFeature(GUIContext* context);
    /// The lock level of the scaling lock.
    int state() override;
    /// 1 when 269, 270, 271 or 272 was written in this pass.
    int changed() override;
    /// The percentage fitting the document (260) onto the target (272)
    /// gives with Scale to Fit (271); 100 without it or without either
    /// paper.
    SHORT fitPercentage();
};

class GScalingWrapper : public GWrapper {
public:
    /// What the scroll bar gets when the group initializes; null: nothing.
    using ScrollBarHook = void (*)(HWND bar);
    /// Set once, when a library that hooks the bar loads.
    static void setScrollBarHook(ScrollBarHook hook);

    /// Controls: the edit, the label, the scroll bar. The range's bounds
    /// and step are read once, here.
    GScalingWrapper(std::unique_ptr<GScalingFeature> model, const GControlHelp* table);

    void initialize() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int force) override;
    /// Takes over a typed number; anything else writes nothing.
    void onCommand() override;
    void showState() override;
    /// A page of ten steps stops the thumb one page short of the maximum:
    /// a value past that last stop stands for the maximum.
    virtual void snapToMaximum(SHORT& value);

    SHORT page() const { return fPage; }

private:
    void scroll(UINT code, WORD thumb);
    SHORT bounded(int value) const;

    GScalingFeature* fScaling;  // owned by the base
    SHORT fMaximum;
    SHORT fMinimum;
    SHORT fStep;
    SHORT fPage;
};
