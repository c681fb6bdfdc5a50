#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "tests/support/library_page.h"
#include "ui/pages/page_builders.h"
#include "ui/sheet/combo_control.h"

#include <iostream>

namespace {

class PaperPage : public LibraryPageTest {
protected:
    HWND openPaper() { return open(buildPaperPage); }
    std::vector<std::pair<std::string, LPARAM>> items(int id) {
        GComboControl list;
        list.bind(fPage->window(), static_cast<WORD>(id));
        std::vector<std::pair<std::string, LPARAM>> out;
        for (int i = 0; i < list.count(); ++i) {
            list.select(i);
            std::string text;
            list.selectedText(text);
            out.emplace_back(text, list.itemData(i));
        }
        return out;
    }
};

TEST_F(PaperPage, Probe) {
    ASSERT_NE(openPaper(), nullptr);
    for (int id : {2015, 2018, 2020})
        for (auto& [t, d] : items(id))
            std::cout << id << " " << t << " " << d << "\n";
    std::cout << "text " << text(2014) << " 260=" << value(260) << " 258=" << value(258) << " 921=" << value(921)
              << " 919=" << value(919) << "\n";
}

}  // namespace
