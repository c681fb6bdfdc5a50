// The page tabs of the Paper page: "All Pages", or "First Page" and "Other
// Pages" (and a back-cover tab) when the first page differs, drawn by a
// GTabStrip. The selected tab (a UI-private item) decides which of the
// parallel size, tray and type settings the page shows. The arrow keys
// move between the tabs through a subclassed window procedure.
//
// The windows of the strips and the procedure they replaced are kept
// process-wide, under one lock, since several sheets may be open on
// different threads.
#pragma once

#include "ui/sheet/feature.h"
#include "ui/sheet/tab_strip.h"
#include "ui/sheet/wrapper.h"

class GDiffFirstTabsFeature : public GSettingFeature {
public:
    /// Creates the selected-tab item as 0 when it is missing and reads the
    /// tab count (919, 2 when absent).
    explicit GDiffFirstTabsFeature(GUIContext* context);

    /// Writes the UI-private selected tab.
    int setValue(SHORT value) override;
    /// 264 or the selected tab changed.
    int changed() override;
    SHORT tabCount() const { return fTabCount; }

private:
    SHORT fTabCount = 2;
};

class GDiffFirstTabsWrapper : public GWrapper {
public:
    /// Controls: the strip, the frame of the tab page.
    GDiffFirstTabsWrapper(std::unique_ptr<GDiffFirstTabsFeature> model, const GControlHelp* table);
    ~GDiffFirstTabsWrapper() override;

    /// Replaces the strip's window procedure: the arrow keys step through
    /// the tabs, without wrapping.
    static LRESULT TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void initialize() override;
    /// Shows the tabs when forced or when the model changed, and repaints.
    void update(int force) override;
    void showValue(int force) override;
    /// Writes the strip's selection to the model when it differs.
    void onCommand() override;
    void showState() override {}
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    GTabStrip& strip() { return fStrip; }

private:
    /// The first page's settings stand for every page again.
    void resetBackCover();

    GDiffFirstTabsFeature* fTabs;  // owned by the base
    GTabStrip fStrip;
    HWND fStripWindow = nullptr;
};
