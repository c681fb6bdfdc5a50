/*
 * Follows a property page from construction to a running sheet. The constructor fills a
 * PROPSHEETPAGEW and links the page into a host record, the open window passes its messages on to
 * a host callback, and a scripted sheet finally shows the page and has its settings written. The
 * first two tests drive the page directly. The last one reaches it through gTestPageRecord, which
 * must be set before the sheet function runs.
 */
#include "ui/sheet/property_page.h"

#include "platform/png/png_image.h"
#include "platform/user/control_messages.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "tests/support/kept_picture.h"
#include "tests/support/test_page.h"
#include "ui/sheet/resource_module.h"
#include "winnt40/ui_data.h"

namespace {

using PropertyPage = TestPageTest;

// The sheet function of the sheet test: it adds the test page's record.
PROPSHEETPAGEW* gTestPageRecord = nullptr;

// Only a failed add answers 0: a zero from pfnComPropSheet is turned into 0, and every reason
// other than INIT answers 1.
LONG addTestPage(PROPSHEETUI_INFO* info, LPARAM) {
    if (info->Reason == PROPSHEETUI_REASON_INIT)
        return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW,
                                     reinterpret_cast<LPARAM>(gTestPageRecord), 0) != 0
                   ? 1
                   : 0;
    return 1;
}

TEST_F(PropertyPage, FillsItsPageRecordAndFindsItselfThroughTheHostRecord) {
    const PROPSHEETPAGEW& record = fPage->record();
    EXPECT_EQ(record.dwFlags, PSP_RTLREADING | PSP_HASHELP);
    EXPECT_EQ(record.hInstance, resourceModule());
    EXPECT_EQ(record.pszTemplate, MAKEINTRESOURCEW(kTestPageDialog));
    EXPECT_EQ(record.pfnDlgProc, &PropertyPageProc);
    EXPECT_EQ(fPage->hostRecord().page, &fPage->page());

    PROPSHEETPAGEW plain{};
    GHostPageRecord host{};
    // The constructor finds the host record through lParam, and the page's destructor clears
    // host.page again, so both structures must outlive the page.
    plain.lParam = reinterpret_cast<LPARAM>(&host);
    {
        GPropertyPage withoutHelp(&plain, resourceModule(), 502, fContext.get(), 0, 0);
        EXPECT_EQ(plain.dwFlags, PSP_RTLREADING);
        EXPECT_EQ(host.page, &withoutHelp);
    }
    EXPECT_EQ(host.page, nullptr) << "a page that is gone is not found again";
    GPropertyPage withoutRecord(nullptr, resourceModule(), 502, fContext.get(), 1, 0);
    EXPECT_EQ(withoutRecord.page(), nullptr);
}

TEST_F(PropertyPage, HostHearsEveryMessageAfterThePageAndTheWindowForgetsThePage) {
    std::vector<UINT> heard;
    std::vector<size_t> logged;
    fContext->setHostCallback([&](HWND window, UINT message, WPARAM, LPARAM, GUIData* record) {
        EXPECT_EQ(window, fPage->window());
        EXPECT_EQ(record, fRecord);
        heard.push_back(message);
    });
    const HWND window = fPage->open();
    ASSERT_NE(window, nullptr);
    // DWL_USER holds the address of the page record, so the window handle alone leads back to the
    // page.
    EXPECT_EQ(GetWindowLongPtrW(window, DWL_USER), reinterpret_cast<LPARAM>(&fPage->record()));
    clickControl(fPage->item(101));
    EXPECT_EQ(heard, (std::vector<UINT>{WM_INITDIALOG, WM_COMMAND}));
    DestroyWindow(window);
    // Only the last message is compared, because destroying a window may send others before
    // WM_DESTROY.
    EXPECT_EQ(heard.back(), WM_DESTROY);
}

// The page as the property sheet shows it: the sheet's script selects it,
// clicks, paints and closes; the binders hear it all and the setting is
// written.
TEST_F(PropertyPage, RunsInsideThePropertySheet) {
    gTestPageRecord = &fPage->record();
    std::vector<RgbSurface> pictures;
    SheetScript script;
    script.steps = {SheetStep::selectPage(0), SheetStep::click(101), SheetStep::selectItem(102, 2),
                    SheetStep::paintPages(), SheetStep::ok()};
    script.paint = [&](int, const RgbSurface& picture) { pictures.push_back(picture); };
    queueSheetScript(std::move(script));
    DWORD result = 0;
    // The sheet is modal and plays the script inside this call, so the script has to be queued
    // first.
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, addTestPage, 0, &result), 0);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    EXPECT_EQ(value(kDuplexId), 1);
    EXPECT_EQ(value(kTrayId), 2);
    const BinderLog log = fPage->takeLog();
    // The log gives message numbers in hex: 0x111 is WM_COMMAND, and 0x4E further down is
    // WM_NOTIFY.
    EXPECT_NE(std::find(log.begin(), log.end(), "duplex 0x111"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "tray 0x111"), log.end());
    EXPECT_EQ(log.back(), "copies 0x4E") << "the last thing the binders hear is the page being left";
    ASSERT_EQ(pictures.size(), 1u);
    writePng(pictures[0], keptPicturePath("test-page-in-sheet"));
    EXPECT_EQ(fContext->level(), 0);
    takeSheetRecords();
}

}  // namespace
