/*
 * Drives a text-entry dialog through its own controls and checks the button state, the end code
 * and the text it hands back. A script is queued before run() because run() returns only once the
 * dialog has ended; the script's captured locals carry what it saw out to the assertions. One
 * fixture supplies the library's resource file, the other overrides nothing, and there run()
 * answers 0.
 */
#include "ui/sheet/get_string_dialog.h"

#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "tests/support/resource_module_fixture.h"
#include "ui/sheet/window_text.h"

namespace {

class NameDialog : public ResourceModuleTest {
protected:
    std::string resourceFile() const override { return libraryResources(); }
};

HWND item(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

TEST_F(NameDialog, OkWaitsForSomethingBesideLeadingBlanks) {
    struct Case {
        std::u16string typed;
        bool okEnabled;
    };
    // Blanks and tabs alone keep OK disabled; a single letter enables it, whether blanks stand
    // before or after it.
    const Case cases[] = {
        {u"", false}, {u"   ", false}, {u" \t ", false}, {u" a", true}, {u"a ", true}, {u"Draft", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrowText(c.typed, CP_UTF8));
        bool enabledAtStart = true;
        // Both flags start at the opposite of what is expected, so a script that never ran fails
        // the test.
        bool enabledAfterTyping = !c.okEnabled;
        queueDialogScript([&](HWND dialog) {
            enabledAtStart = IsWindowEnabled(item(dialog, IDOK));
            typeText(item(dialog, GGetStringDialog::kEditControl), c.typed);
            enabledAfterTyping = IsWindowEnabled(item(dialog, IDOK));
            clickControl(item(dialog, IDCANCEL));
        });
        GGetStringDialog ask(nullptr, 12001, 0);
        EXPECT_EQ(ask.run(), IDCANCEL);
        EXPECT_FALSE(enabledAtStart);
        EXPECT_EQ(enabledAfterTyping, c.okEnabled);
        EXPECT_EQ(ask.text(), c.typed) << "the text comes back as typed, also after Cancel";
    }
}

TEST_F(NameDialog, PromptLimitAndTheTextAsTyped) {
    std::u16string prompt;
    queueDialogScript([&](HWND dialog) {
        prompt = windowText(item(dialog, GGetStringDialog::kPromptControl));
        typeText(item(dialog, GGetStringDialog::kEditControl), u"  Confidential");
        clickControl(item(dialog, IDOK));
    });
    GGetStringDialog ask(nullptr, 12001, 8);
    EXPECT_EQ(ask.run(), IDOK);
    EXPECT_EQ(prompt, u"Invalid DEVMODE structure");
    // The limit of 8 counts the leading blanks too: two blanks and "Confid" make 8 characters.
    EXPECT_EQ(ask.text(), u"  Confid");
}

TEST_F(NameDialog, MissingPromptLeavesTheTemplatesText) {
    // Starts as something other than the expected empty text, to prove the script read the
    // control.
    std::u16string prompt = u"unread";
    queueDialogScript([&](HWND dialog) {
        prompt = windowText(item(dialog, GGetStringDialog::kPromptControl));
        EndDialog(dialog, IDCANCEL);
    });
    GGetStringDialog ask(nullptr, 4, 0);
    EXPECT_EQ(ask.run(), IDCANCEL);
    EXPECT_EQ(prompt, u"");
    EXPECT_EQ(ask.text(), u"");
}

class NameDialogWithoutTemplate : public ResourceModuleTest {};

TEST_F(NameDialogWithoutTemplate, RunFailsWithZero) {
    GGetStringDialog ask(nullptr, 600, 0);
    EXPECT_EQ(ask.run(), 0);
    EXPECT_EQ(ask.text(), u"");
}

TEST(NameDialogProcedure, MessagesBeforeInitialisationAnswerZero) {
    // No window means no dialog object to reach, so even IDOK must be answered with 0.
    EXPECT_EQ(GGetStringDialog::GetStrDlgProc(nullptr, WM_COMMAND, IDOK, 0), 0);
    EXPECT_EQ(GGetStringDialog::GetStrDlgProc(nullptr, WM_INITDIALOG, 0, 0), 0);
}

}  // namespace
