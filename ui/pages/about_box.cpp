#include "ui/pages/about_box.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/display_string.h"
#include "framework/settings/setting_ids.h"
#include "platform/gdi/dc_drawing.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "ui/sheet/bitmap_drawing.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"
#include "winnt40/display_string_loader.h"

namespace {

constexpr SHORT kDisplayStringClass = 787;

constexpr WORD kAboutDialog = 11520;
constexpr int kVersionLine = 11521;
constexpr int kExtensionList = 11522;
constexpr int kModelLine = 11523;
constexpr int kPersonalityLine = 11524;
constexpr int kBanner = 11525;
constexpr int kNoteLine = 11526;
constexpr int kLogo = 11527;
constexpr int kAboutButton = 1050;

constexpr int kBannerFocusWidth = 40;

std::u16string displayText(const GSettingsView& view, DWORD id) {
    const auto* attribute =
        dynamic_cast<const GDisplayStringAttribute*>(view.findOfClass(id, kDisplayStringClass));
    return attribute ? GDisplayStringLoader(resourceModule()).text(attribute->displayString()) : std::u16string();
}

std::string childString(MPersistent* child, DWORD id) {
    std::string text;
    GSettingsView(child, nullptr, true).getString(id, text);
    return text;
}

}  // namespace

void GAboutFeature::runAboutBox(HWND parent, WORD dialogId) {
    collectExtensionLines();
    DialogBoxParamW(resourceModule(), MAKEINTRESOURCEW(dialogId), parent, AboutBoxProc,
                    reinterpret_cast<LPARAM>(this));
}

// The lines are built as strings of any length: extension texts come from
// add-ons and are not trusted to fit a buffer.
void GAboutFeature::collectExtensionLines() {
    fLines.clear();
    GAttributeComposite* extensions =
        context() ? context()->settingsView().findComposite(setting::extensionList) : nullptr;
    if (!extensions)
        return;
    const auto add = [&](const std::string& line) { fLines.push_back(widenText(line, 1252)); };
    extensions->apply([&](const GCountedPtr& slot) {
        MPersistent* child = slot.get();
        const std::string key = childString(child, setting::extensionKey);
        if (key.empty())
            return;
        add(key + "   " + childString(child, setting::extensionVersion));
        add("   " + childString(child, setting::extensionName));
        add("   Extension support: " + childString(child, setting::extensionSupport));
        add("   " + childString(child, setting::extensionNote));
        add(std::string(70, '-'));
    });
}

INT_PTR GAboutFeature::AboutBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(window, DWL_USER, lParam);
        auto* about = reinterpret_cast<GAboutFeature*>(lParam);
        if (about) {
            about->initializeDialog(window);
        } else {
            const std::u16string version = resourceString(11015) + resourceString(11016) + u" " + resourceString(11017);
            SetDlgItemTextW(window, kVersionLine, version.c_str());
            EnableWindow(GetDlgItem(window, kExtensionList), FALSE);
        }
        return 1;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const HWND logo = GetDlgItem(window, kLogo);
        if (logo && item && (item->itemAction & ODA_DRAWENTIRE))
            drawBitmap(logo, 11255, 11256, 0, 2);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(window, LOWORD(wParam));
            return 1;
        }
        return 0;
    default: return 0;
    }
}

std::u16string GAboutFeature::versionText() {
    std::u16string build = resourceString(11017);
    int installable = 0;
    if (context())
        context()->deviceView().getValue(setting::extensionsInstallable, &installable);
    if (installable == 1)
        build += u" (ZEZ 2.0)";
    return resourceString(11015) + resourceString(11016) + u" " + build;
}

void GAboutFeature::initializeDialog(HWND window) {
    SetDlgItemTextW(window, kVersionLine, versionText().c_str());
    if (const std::u16string note = resourceString(11019); !note.empty())
        SetDlgItemTextW(window, kNoteLine, note.c_str());
    if (context()) {
        const GSettingsView edited = context()->settingsView();
        const std::u16string model =
            displayText(edited, setting::modelName) + displayText(edited, setting::modelNameSuffix);
        SetDlgItemTextW(window, kModelLine, model.c_str());
        std::u16string personality = displayText(edited, setting::personalityDisplayName);
        if (const std::u16string suffix = resourceString(13620); !suffix.empty())
            personality += u" - " + suffix;
        SetDlgItemTextW(window, kPersonalityLine, personality.c_str());
    }
    for (; !fLines.empty(); fLines.pop_front())
        SendDlgItemMessageW(window, kExtensionList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fLines.front().c_str()));
}

GAboutButtonWrapper::GAboutButtonWrapper(std::unique_ptr<GAboutFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fAbout(static_cast<GAboutFeature*>(GWrapper::model())) {}

LRESULT GAboutButtonWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) == kAboutButton && HIWORD(wParam) == 0) {
        fAbout->runAboutBox(window(), kAboutDialog);
        SetFocus(GetDlgItem(window(), kAboutButton));
    }
    return 0;
}

void GAboutButtonWrapper::showState() {
    setState(static_cast<SHORT>(fAbout->state()));
}

GBannerWrapper::GBannerWrapper(std::unique_ptr<GAboutFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fAbout(static_cast<GAboutFeature*>(GWrapper::model())) {}

LRESULT GBannerWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != kBanner)
        return 0;
    if (message == WM_DRAWITEM && lParam) {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.itemAction & ODA_DRAWENTIRE)
            drawBitmap(item.hwndItem, 11251, 11252, 1, 1);
        if (item.itemState & ODS_FOCUS) {
            const RECT focus{item.rcItem.left, item.rcItem.top, item.rcItem.left + kBannerFocusWidth,
                             item.rcItem.bottom};
            DrawFocusRect(item.hDC, &focus);
        }
    } else if (message == WM_COMMAND && HIWORD(wParam) == 0) {
        fAbout->runAboutBox(window(), kAboutDialog);
    }
    return 0;
}
