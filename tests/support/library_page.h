// One of the library's own property-sheet pages, built by its page builder
// over a sheet fixture's context with the library's resource file as the
// resource module, and opened as the sheet opens it.
#pragma once

#include "tests/support/sheet_fixture.h"
#include "ui/sheet/property_page.h"

#include <functional>
#include <memory>
#include <string>

using PageBuilder = std::function<std::unique_ptr<GPropertyPage>(PROPSHEETPAGEW*, GUIContext*, int)>;

class LibraryPageTest : public SheetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Builds the page with `build` and opens its window.
    HWND open(const PageBuilder& build);
    HWND item(int id) const;
    /// The 16-bit value of a setting of the edited settings (0 when absent).
    int value(DWORD id) const;
    /// The item's text as UTF-8.
    std::string text(int id) const;
    /// The edit loses the focus, as when the user tabs away.
    void leaveEdit(int id);

    PROPSHEETPAGEW fSheetPage{};
    GHostPageRecord fHost{};
    std::unique_ptr<GPropertyPage> fPage;
};
