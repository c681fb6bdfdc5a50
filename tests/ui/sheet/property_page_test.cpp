#include "ui/sheet/property_page.h"

#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "tests/support/test_page.h"
#include "ui/sheet/resource_module.h"
#include "winnt40/ui_data.h"

namespace {

using PropertyPage = TestPageTest;

TEST_F(PropertyPage, FillsItsPageRecordAndFindsItselfThroughTheHostRecord) {
    const PROPSHEETPAGEW& record = fPage->record();
    EXPECT_EQ(record.dwFlags, PSP_RTLREADING | PSP_HASHELP);
    EXPECT_EQ(record.hInstance, resourceModule());
    EXPECT_EQ(record.pszTemplate, MAKEINTRESOURCEW(kTestPageDialog));
    EXPECT_EQ(record.pfnDlgProc, &PropertyPageProc);
    EXPECT_EQ(fPage->hostRecord().page, &fPage->page());

    PROPSHEETPAGEW plain{};
    GHostPageRecord host{};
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
    EXPECT_EQ(GetWindowLongPtrW(window, DWL_USER), reinterpret_cast<LPARAM>(&fPage->record()));
    clickControl(fPage->item(101));
    EXPECT_EQ(heard, (std::vector<UINT>{WM_INITDIALOG, WM_COMMAND}));
    DestroyWindow(window);
    EXPECT_EQ(heard.back(), WM_DESTROY);
}

}  // namespace
