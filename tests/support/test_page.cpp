#include "tests/support/test_page.h"

#include "framework/settings/range_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "tests/support/build_paths.h"
#include "ui/sheet/combo_control.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/window_text.h"

#include <charconv>
#include <cstdio>

namespace {

std::string hex(UINT message) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", message);
    return text;
}

constexpr GControlHelp kDuplexControls[] = {{101, 3001}, {0, 0}};
constexpr GControlHelp kTrayControls[] = {{102, 3002}, {103, 3002}, {0, 0}};
constexpr GControlHelp kCopiesControls[] = {{104, kNoHelp}, {105, kNoHelp}, {0, 0}};

class TrayBinder : public LoggingBinder {
public:
    TrayBinder(BinderLog& log, GUIContext* context)
        : LoggingBinder("tray", log, std::make_unique<LockedFeature<GSettingFeature>>(context, kTrayLock, kTrayId),
                        kTrayControls) {}
    void initialize() override {
        fCombo.bind(window(), 102);
        fCombo.clear();
        fCombo.addItem(u"Upper", 0);
        fCombo.addItem(u"Lower", 1);
        fCombo.addItem(u"Manual", 2);
    }
    void showValue(int) override { fCombo.selectByData(setting().value()); }
    void onCommand() override {
        if (const LPARAM data = fCombo.selectedData(); data >= 0)
            setting().setValue(static_cast<SHORT>(data));
    }

protected:
    bool wants(UINT message, WPARAM wParam) const override {
        return message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE;
    }

private:
    GComboControl fCombo;
};

class CopiesBinder : public LoggingBinder {
public:
    CopiesBinder(BinderLog& log, GUIContext* context)
        : LoggingBinder("copies", log,
                        std::make_unique<LockedFeature<GRangeFeature>>(context, kCopiesLock, kCopiesId, kCopiesRangeId),
                        kCopiesControls) {}
    void showState() override {
        LoggingBinder::showState();
        if (model()->state() == GFeature::kDisabled)
            setting().setValue(1);
    }
    void showValue(int) override {
        fShowing = true;
        setWindowTextIfChanged(window(), 104, widenText(std::to_string(setting().value()), CP_UTF8));
        fShowing = false;
    }
    void onCommand() override {
        auto& range = static_cast<GRangeFeature&>(setting());
        const std::string text = narrowText(windowText(GetDlgItem(window(), 104)), CP_UTF8);
        int copies = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), copies).ec != std::errc())
            return;
        copies = std::max<int>(range.minimum(), std::min<int>(range.maximum(), copies));
        setting().setValue(static_cast<SHORT>(copies));
    }

protected:
    /// Not the change its own showing made.
    bool wants(UINT message, WPARAM wParam) const override {
        return !fShowing && message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE;
    }

private:
    bool fShowing = false;
};

}  // namespace

void CheckBoxBinder::showValue(int) {
    CheckDlgButton(window(), controlId(0), setting().value() ? BST_CHECKED : BST_UNCHECKED);
}

void CheckBoxBinder::onCommand() {
    setting().setValue(IsDlgButtonChecked(window(), controlId(0)) == BST_CHECKED ? 1 : 0);
}

void LoggingBinder::update(int force) {
    log("update " + std::to_string(force));
    GWrapper::update(force);
}

bool LoggingBinder::wants(UINT message, WPARAM wParam) const {
    return message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED;
}

LRESULT LoggingBinder::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    log(hex(message));
    if (!wants(message, wParam))
        return 0;
    onCommand();
    return 1;
}

TestPage::TestPage(GUIContext& context) {
    fRecord.dwSize = sizeof fRecord;
    fRecord.lParam = reinterpret_cast<LPARAM>(&fHost);
    fPage = std::make_unique<GPropertyPage>(&fRecord, resourceModule(), kTestPageDialog, &context, 1,
                                            kTestPageHelpBase);
    for (GWrapper* binder : std::initializer_list<GWrapper*>{new CheckBoxBinder("duplex", fLog, &context, kDuplexId, kDuplexLock, kDuplexControls),
                                                             new TrayBinder(fLog, &context),
                                                             new CopiesBinder(fLog, &context)}) {
        fPage->addWrapper(binder);
        fBinders.push_back(binder);
    }
}

TestPage::~TestPage() {
    if (IsWindow(window()))
        DestroyWindow(window());
}

HWND TestPage::open() {
    return CreateDialogParamW(fRecord.hInstance, fRecord.pszTemplate, nullptr, fRecord.pfnDlgProc,
                              reinterpret_cast<LPARAM>(&fRecord));
}

HWND TestPage::item(int id) const {
    return GetDlgItem(fPage->window(), id);
}

std::string TestPageTest::resourceFile() const {
    return std::string(kSheetDataDir) + "/page.rc";
}

void TestPageTest::SetUp() {
    SheetTest::SetUp();
    resetUserState();
    ASSERT_TRUE(loadResourceModule(widenText(resourceFile(), CP_UTF8)));
    putItem(edited(), new GValueAttribute(0, kDuplexId));
    putItem(edited(), new GValueAttribute(1, kTrayId));
    putItem(edited(), new GValueAttribute(1, kCopiesId));
    putItem(device(), new GRangeAttribute(1, 99, 1, 1, kCopiesRangeId));
    fPage = std::make_unique<TestPage>(*fContext);
}

void TestPageTest::TearDown() {
    fPage.reset();
    EXPECT_EQ(takeUiFaults(), std::vector<std::string>{});
    resetUserState();
    freeResourceModule();
    SheetTest::TearDown();
}

int TestPageTest::value(DWORD id) const {
    int out = 0;
    fContext->settingsView().getValue(id, &out);
    return out;
}
