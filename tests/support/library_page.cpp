#include "tests/support/library_page.h"

#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "tests/support/build_paths.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/window_text.h"

void LibraryPageTest::SetUp() {
    SheetTest::SetUp();
    resetUserState();
    ASSERT_TRUE(loadResourceModule(widenText(kUiResourceFile, CP_UTF8)));
}

void LibraryPageTest::TearDown() {
    if (fPage && IsWindow(fPage->window()))
        DestroyWindow(fPage->window());
    fPage.reset();
    EXPECT_EQ(takeUiFaults(), std::vector<std::string>{});
    resetUserState();
    freeResourceModule();
    SheetTest::TearDown();
}

HWND LibraryPageTest::open(const PageBuilder& build) {
    fSheetPage = {};
    fSheetPage.dwSize = sizeof fSheetPage;
    fSheetPage.lParam = reinterpret_cast<LPARAM>(&fHost);
    fPage = build(&fSheetPage, fContext.get(), 1);
    return CreateDialogParamW(fSheetPage.hInstance, fSheetPage.pszTemplate, nullptr, fSheetPage.pfnDlgProc,
                              reinterpret_cast<LPARAM>(&fSheetPage));
}

HWND LibraryPageTest::item(int id) const {
    return GetDlgItem(fPage->window(), id);
}

int LibraryPageTest::value(DWORD id) const {
    int out = 0;
    fContext->settingsView().getValue(id, &out);
    return out;
}

std::string LibraryPageTest::text(int id) const {
    return narrowText(windowText(item(id)), CP_UTF8);
}

void LibraryPageTest::leaveEdit(int id) {
    SendMessageW(fPage->window(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(item(id)));
}
