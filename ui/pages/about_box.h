// The About box, reached from the Basics page's About button and from the
// banner at the bottom of every page: the driver's version, the printer's
// names and a line block for each installed device extension.
#pragma once

#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

#include <deque>
#include <string>

class GAboutFeature : public GFeature {
public:
    using GFeature::GFeature;

    /// Fills the extension lines from the edited settings and shows the
    /// resource module's dialog `dialogId` over `parent`.
    void runAboutBox(HWND parent, WORD dialogId);
    /// The dialog procedure; WM_INITDIALOG brings the feature (or null) in
    /// its LPARAM.
    static INT_PTR AboutBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    /// Five lines and a rule of hyphens for each extension with a name.
    void collectExtensionLines();
    std::deque<std::u16string>& lines() { return fLines; }

private:
    void initializeDialog(HWND window);
    std::u16string versionText();

    std::deque<std::u16string> fLines;
};

class GAboutButtonWrapper : public GWrapper {
public:
    GAboutButtonWrapper(std::unique_ptr<GAboutFeature> model, const GControlHelp* table);

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int) override {}
    void onCommand() override {}
    void showState() override;

private:
    GAboutFeature* fAbout;  // owned by the base
};

/// The banner is never hidden or disabled: it draws itself and opens the
/// About box when clicked.
class GBannerWrapper : public GWrapper {
public:
    GBannerWrapper(std::unique_ptr<GAboutFeature> model, const GControlHelp* table);

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int) override {}
    void onCommand() override {}
    void showState() override {}

private:
    GAboutFeature* fAbout;  // owned by the base
};
