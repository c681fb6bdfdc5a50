/*
 * Drives the Basics page with simulated typing and clicks, then compares the stored settings with
 * what the controls show. Settings and device items that shape the page are put in place before it
 * opens; a change made behind an open page needs an explicit updateAll before the controls follow.
 * Tests that reopen the page for several cases destroy its window between rounds. A second fixture
 * builds on the first to open the modal About box, which a script queued beforehand must read and
 * close.
 */
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/user/ui_automation.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "tests/support/library_page.h"
#include "ui/pages/page_builders.h"
#include "ui/sheet/window_text.h"

namespace {

class BasicsPage : public LibraryPageTest {
protected:
    HWND openBasics() { return open(buildBasicsPage); }
    // IsWindowVisible also looks at the parent windows, so a true result needs the page itself to
    // be shown as well as the control.
    bool visible(int id) const { return IsWindowVisible(item(id)) != 0; }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != 0; }
    bool checked(int id) const { return IsDlgButtonChecked(fPage->window(), id) == BST_CHECKED; }
};

TEST_F(BasicsPage, TypedCopiesStayWithinTheRange) {
    struct Case {
        const char16_t* typed;
        int copies;
        const char* shown;
    };
    // The rows share one open page and depend on their order. Numbers out of range are pulled to
    // the nearest limit (0 gives 1, 1000 gives 999), while text that is refused leaves the number
    // of the row before, which is why the rows after "12" still expect 12. The twenty-digit text
    // counts as refused, not as a large number to cut down to 999.
    const Case cases[] = {
        {u"0", 1, "1"},       {u"1000", 999, "999"},         {u"12", 12, "12"},  {u"ab", 12, "12"},
        {u"-3", 12, "12"},    {u"+5", 12, "12"},             {u"", 12, "12"},
        {u"12345678901234567890", 12, "12"}, {u"7", 7, "7"},
    };
    ASSERT_NE(openBasics(), nullptr);
    EXPECT_EQ(text(1021), "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " after typing");
        ASSERT_TRUE(typeText(item(1021), c.typed));
        leaveEdit(1021);
        EXPECT_EQ(value(setting::copiesAsked), c.copies);
        EXPECT_EQ(text(1021), c.shown);
    }
}

TEST_F(BasicsPage, UpDownStepsAndStopsAtTheMaximum) {
    ASSERT_NE(openBasics(), nullptr);
    clickUpDown(item(1022), 1);
    EXPECT_EQ(value(setting::copiesAsked), 2);
    EXPECT_EQ(text(1021), "2");
    ASSERT_TRUE(typeText(item(1021), u"999"));
    // The edit has not been left, so 999 is still pending while the stored number is 2. Stepping
    // from the stored number would give 3 here.
    clickUpDown(item(1022), 1);
    EXPECT_EQ(value(setting::copiesAsked), 999)
        << "the typed number is taken over first, then the step stops at the top";
    // A step down gives 998 at once, which shows that the step beyond the top did not count on
    // past 999 unseen.
    clickUpDown(item(1022), -1);
    EXPECT_EQ(value(setting::copiesAsked), 998);
}

TEST_F(BasicsPage, OneCopyIsCalledCopyAndALockDisablesTheGroup) {
    ASSERT_NE(openBasics(), nullptr);
    EXPECT_TRUE(visible(1024));
    EXPECT_FALSE(visible(1023));
    ASSERT_TRUE(typeText(item(1021), u"2"));
    leaveEdit(1021);
    EXPECT_FALSE(visible(1024));
    EXPECT_TRUE(visible(1023));
    EXPECT_EQ(text(1023), "Copies");

    // The lock is written straight to the settings, so the page learns of it through updateAll.
    // The number is still 2 at this point, hence 1023 is the label to look for and 1024 is left
    // out of the loop.
    fContext->privateView().setValue(setting::copiesLock, 1);
    fPage->updateAll(1);
    for (const int id : {1021, 1022, 1023}) {
        EXPECT_TRUE(visible(id)) << id;
        EXPECT_FALSE(enabled(id)) << id;
    }
}

TEST_F(BasicsPage, WithoutACopiesRangeTheTypedNumberStands) {
    // Without the range the upper limit goes, so 1500 stands, but the lower bound of 1 does not
    // depend on it: 0 still becomes 1.
    ASSERT_TRUE(removeItem(device(), setting::copiesRange));
    ASSERT_NE(openBasics(), nullptr);
    // Deduction turns both literals into const char16_t*, so the two pairs have one type despite
    // their different lengths and can share an initializer list.
    for (const auto& [typed, copies] : {std::pair{u"1500", 1500}, std::pair{u"0", 1}}) {
        ASSERT_TRUE(typeText(item(1021), typed));
        leaveEdit(1021);
        EXPECT_EQ(value(setting::copiesAsked), copies);
    }
}

TEST_F(BasicsPage, OrientationClicksKeepTheBindingOnItsEdge) {
    struct Case {
        const char* name;
        SHORT from;
        int button;
        int degrees;
        int binding;
    };
    // Turning between portrait and landscape swaps the binding between 1 and 2 (180 to 90, 270 to
    // 0); a half turn, or a click on the button already selected, leaves it at 1. Buttons 1031 and
    // 1032 also drop the rotation: from 180, landscape gives 90 and not 270. Button 1033 adds the
    // half turn, so 90 becomes 270 and 0 becomes 180.
    const Case cases[] = {
        {"landscape from portrait rotated", 180, 1032, 90, 2},
        {"rotated in landscape", 90, 1033, 270, 1},
        {"portrait from landscape rotated", 270, 1031, 0, 2},
        {"the selected button", 90, 1032, 90, 1},
        {"rotated in portrait", 0, 1033, 180, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fContext->settingsView().setValue(setting::orientation, c.from);
        // Every round starts from binding 1, so a 2 afterwards can come only from the click.
        fContext->settingsView().setValue(setting::duplex, 1);
        ASSERT_NE(openBasics(), nullptr);
        ASSERT_TRUE(clickControl(item(c.button)));
        EXPECT_EQ(value(setting::orientation), c.degrees);
        EXPECT_EQ(value(setting::duplex), c.binding);
        // At 270 degrees both 1032 and 1033 are checked: rotation is a separate mark beside the
        // choice of orientation.
        EXPECT_EQ(checked(1032), c.degrees == 90 || c.degrees == 270);
        EXPECT_EQ(checked(1033), c.degrees == 180 || c.degrees == 270);
        DestroyWindow(fPage->window());
    }
}

TEST_F(BasicsPage, WithoutRotatedMediaPortraitCannotBeRotated) {
    ASSERT_TRUE(removeItem(device(), setting::mediaPool));
    fContext->settingsView().setValue(setting::orientation, 0);
    ASSERT_NE(openBasics(), nullptr);
    EXPECT_TRUE(checked(1031));
    EXPECT_FALSE(enabled(1033));
    // The missing media pool blocks rotation for portrait alone; choosing landscape enables 1033
    // again on the same open page.
    ASSERT_TRUE(clickControl(item(1032)));
    EXPECT_EQ(value(setting::orientation), 90);
    EXPECT_TRUE(enabled(1033));
}

TEST_F(BasicsPage, ReadOnlySheetGreysTheGroups) {
    fRecord->accessFlags = 1;
    ASSERT_NE(openBasics(), nullptr);
    for (const int id : {1021, 1022, 1031, 1032, 1033, 1050}) {
        EXPECT_TRUE(visible(id)) << id;
        EXPECT_FALSE(enabled(id)) << id;
    }
    // Typing into the disabled edit has to fail, and the number of copies has to stay at its
    // initial 1.
    EXPECT_FALSE(typeText(item(1021), u"5"));
    EXPECT_EQ(value(setting::copiesAsked), 1);
}

TEST_F(BasicsPage, TipShowsOnlyAReasonItCanTell) {
    struct Case {
        DWORD access;
        SHORT lock;
        SHORT reason;
        bool shown;
    };
    // The lock value alone does not decide. Reason 5109 shows the tip with lock 1 but not with
    // lock 0, whereas 5302 shows it with lock 0. Reason 0 and reason 11902 keep it hidden even
    // under a lock, and access flag 1 hides it for a reason that otherwise shows.
    const Case cases[] = {
        {1, 1, 5109, false}, {0, 1, 5109, true}, {0, 1, 11902, false}, {0, 0, 5302, true},
        {0, 2, 0, false},    {0, 1, 0, false},   {0, 2, 5399, true},   {0, 0, 5109, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.access << " " << c.lock << " " << c.reason);
        fRecord->accessFlags = c.access;
        fContext->privateView().setValue(setting::permissionLock, c.lock);
        fContext->privateView().setValue(setting::permissionReason, c.reason);
        ASSERT_NE(openBasics(), nullptr);
        EXPECT_EQ(visible(1013), c.shown);
        DestroyWindow(fPage->window());
    }
}

TEST_F(BasicsPage, ClickedTipExplainsTheLock) {
    fContext->privateView().setValue(setting::permissionLock, 1);
    fContext->privateView().setValue(setting::permissionReason, 5109);
    ASSERT_NE(openBasics(), nullptr);
    // The message box is modal, so its answer must be waiting before the click that raises it.
    queueMessageBoxAnswer(IDOK);
    ASSERT_TRUE(clickControl(item(1013)));
    const std::vector<MessageBoxRecord> boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Feature Tip");
    EXPECT_EQ(boxes[0].text, u"To use this feature, set \"Pages Per Sheet\" to 1 (see \"Finishing\" tab).");
    // The mask 0xF0 keeps the icon bits of the box type; 0x40 among them is MB_ICONINFORMATION.
    // The button bits are left unchecked.
    EXPECT_EQ(boxes[0].type & 0xF0, 0x40u);
}

}  // namespace

namespace {

// Holds copies of the texts, because the dialog's controls are gone by the time the test compares
// them.
struct AboutBox {
    std::string version;
    std::string model;
    std::string personality;
    std::vector<std::string> lines;
    bool listEnabled = false;
};

class AboutBoxTest : public BasicsPage {
protected:
    /// Opens the About box from the button and reads it.
    AboutBox readAboutBox(int control) {
        AboutBox seen;
        // The script runs inside the click below, so capturing the local result by reference is
        // sound. It has to be queued first, since the click does not return while the dialog is
        // open.
        queueDialogScript([&](HWND dialog) {
            seen.version = narrowText(windowText(GetDlgItem(dialog, 11521)), CP_UTF8);
            seen.model = narrowText(windowText(GetDlgItem(dialog, 11523)), CP_UTF8);
            seen.personality = narrowText(windowText(GetDlgItem(dialog, 11524)), CP_UTF8);
            const HWND list = GetDlgItem(dialog, 11522);
            seen.listEnabled = IsWindowEnabled(list) != 0;
            const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                // LB_GETTEXT takes no buffer length, so the array must exceed the longest line.
                // The longest one tested here has 306 characters.
                WCHAR line[512] = {};
                SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
                seen.lines.push_back(narrowText(line, CP_UTF8));
            }
            EndDialog(dialog, IDOK);
        });
        clickControl(item(control));
        return seen;
    }
    void addExtension(DWORD id, const char* key) {
        GAttributeComposite* extensions = fContext->settingsView().findComposite(setting::extensionList);
        // A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_NE(extensions, nullptr);
        auto* extension = new GAttributeComposite(id);
        extension->add(new GStringAttribute(key, setting::extensionKey));
        extension->add(new GStringAttribute("2.1", setting::extensionVersion));
        extension->add(new GStringAttribute("Stamp", setting::extensionName));
        extension->add(new GStringAttribute("full", setting::extensionSupport));
        extension->add(new GStringAttribute("a note", setting::extensionNote));
        extensions->add(extension);
    }
};

TEST_F(AboutBoxTest, VersionLineNamesTheBuildAndExtensionSupport) {
    ASSERT_NE(openBasics(), nullptr);
    EXPECT_EQ(readAboutBox(1050).version, "Version 4.19.X710.3 Build 2026.12 (ZEZ 2.0)");
    // Changing the device item with the page still open is enough: the next About box drops the
    // "(ZEZ 2.0)" part.
    putItem(device(), new GValueAttribute(0, setting::extensionsInstallable));
    EXPECT_EQ(readAboutBox(11525).version, "Version 4.19.X710.3 Build 2026.12") << "the banner opens it too";
}

// The model printer names itself: its model and suffix on the product
// line, its personality on the next.
TEST_F(AboutBoxTest, TheModelAndThePersonalityAreNamed) {
    ASSERT_NE(openBasics(), nullptr);
    const AboutBox box = readAboutBox(1050);
    EXPECT_EQ(box.model, "PD Laser");
    EXPECT_EQ(box.personality, "PCL 5e - Driver Settings");
}

TEST_F(AboutBoxTest, EachNamedExtensionAddsFiveLinesAndARule) {
    // The extension with an empty key adds no lines, so the list holds just the five entries of
    // "Stamper": four texts and a rule of 70 hyphens.
    addExtension(0x7A01, "");
    addExtension(0x7A02, "Stamper");
    ASSERT_NE(openBasics(), nullptr);
    const AboutBox box = readAboutBox(1050);
    EXPECT_TRUE(box.listEnabled);
    const std::vector<std::string> expected{"Stamper   2.1", "   Stamp", "   Extension support: full", "   a note",
                                            std::string(70, '-')};
    EXPECT_EQ(box.lines, expected);
    EXPECT_EQ(readAboutBox(1050).lines, expected) << "the lines are made afresh each time";
}

TEST_F(AboutBoxTest, LongExtensionTextsAreKeptWhole) {
    addExtension(0x7A03, std::string(300, 'k').c_str());
    ASSERT_NE(openBasics(), nullptr);
    const AboutBox box = readAboutBox(1050);
    ASSERT_EQ(box.lines.size(), 5u);
    // The first line is the key, three spaces and "2.1": 300 + 3 + 3 characters.
    EXPECT_EQ(box.lines[0].size(), 300u + 6u);
}

}  // namespace
