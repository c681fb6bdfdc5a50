/*
 * Drives the Quick Sets combo and its button on the basics page with typed text, selections and
 * clicks, then compares the page's mode with the button, the pool of sets and the settings. The
 * fixture gives the device a list of a name, an orientation and a copy count before it opens the
 * page. Typing, selecting or changing a setting moves the mode, and the mode decides whether a
 * press saves, renames or deletes. A press may raise a dialog or message box, so its script or
 * answer has to be queued before the click.
 */
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "tests/support/library_page.h"
#include "ui/pages/page_builders.h"
#include "ui/pages/quickset_feature.h"
#include "ui/pages/quickset_state.h"
#include "ui/sheet/get_string_dialog.h"
#include "ui/sheet/window_text.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int kCombo = 1011;
constexpr int kButton = 1012;
// The leading blank belongs to the name, and indexOf compares whole strings, so a search without
// it answers -1.
const std::u16string kFactory = u" Factory Defaults";

class QuicksetGroup : public LibraryPageTest {
protected:
    void SetUp() override {
        LibraryPageTest::SetUp();
        auto* list = new GAttributeComposite(setting::quicksetItemList);
        list->add(new GStringAttribute(RWCString(""), setting::quicksetName));
        list->add(new GValueAttribute(0, setting::orientation));
        list->add(new GValueAttribute(1, setting::copiesAsked));
        putItem(device(), list);
        ASSERT_NE(open(buildBasicsPage), nullptr);
    }

    int mode() { return fContext->registry().record<GQuicksetButtonRecord>().mode; }
    std::string button() { return text(kButton); }
    bool buttonEnabled() { return IsWindowEnabled(item(kButton)) != 0; }
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        const int count = static_cast<int>(SendMessageW(item(kCombo), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // CB_GETLBTEXT is given no buffer size, so a name in these tests has to fit in 63
            // characters and the terminator.
            WCHAR buffer[64] = {};
            SendMessageW(item(kCombo), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            names.push_back(narrowText(buffer, CP_UTF8));
        }
        return names;
    }
    int indexOf(const std::string& name) {
        const auto names = listed();
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? -1 : static_cast<int>(at - names.begin());
    }
    void landscape() { ASSERT_TRUE(clickControl(item(1032))); }
    void portrait() { ASSERT_TRUE(clickControl(item(1031))); }
    /// Answers the name dialog with `name` (OK) or cancels it (null).
    void answerName(const char16_t* name) {
        // The script holds the pointer, not a copy of the text, so the name must live until the
        // dialog opens; string literals do.
        queueDialogScript([name](HWND dialog) {
            if (name) {
                typeText(GetDlgItem(dialog, GGetStringDialog::kEditControl), name);
                clickControl(GetDlgItem(dialog, IDOK));
            } else {
                clickControl(GetDlgItem(dialog, IDCANCEL));
            }
        });
    }
    /// Types the name and presses the button: a set saved under it.
    void saveAs(const char16_t* name) {
        // Saves only from the factory entry or an untitled set, where typing leads to mode 4. Over
        // a saved set the same typing leads to mode 3, and the press renames that set instead.
        ASSERT_TRUE(typeText(item(kCombo), name));
        ASSERT_TRUE(clickControl(item(kButton)));
    }
    std::u16string currentName() {
        std::u16string name;
        fContext->settingsView().getString(setting::quicksetName, name);
        return name;
    }
    bool exists(const std::u16string& name) {
        return GQuicksetFeature::findByName(name, fContext->quicksetPool(nullptr)) != nullptr;
    }
};

TEST_F(QuicksetGroup, FirstOpenShowsTheFactoryEntryWithDeleteDisabled) {
    EXPECT_EQ(listed(), std::vector<std::string>{" Factory Defaults"});
    EXPECT_EQ(text(kCombo), " Factory Defaults");
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(button(), "Delete");
    EXPECT_FALSE(buttonEnabled());
    EXPECT_EQ(value(setting::quicksetUnsaved), 0);
    // The answer packs DC_HASDEFID above the id of the default button; 1 is IDOK, so Enter stays
    // with OK and not with the Quick Sets button.
    EXPECT_EQ(SendMessageW(fPage->window(), DM_GETDEFID, 0, 0), MAKELPARAM(1, DC_HASDEFID));
}

TEST_F(QuicksetGroup, ModesFollowWhatTheUserDoes) {
    struct Case {
        const char* what;
        std::function<void()> start;
        std::function<void()> action;
        int mode;
        const char* button;
        int unsaved;
    };
    // The lambdas look up the controls when they run, so they act on the page the loop has just
    // opened. For example, saveAs(u"Mine") ends in mode 1, and typing "Mine 2" over it then gives
    // mode 3 with Rename.
    const Case cases[] = {
        {"typing into the factory entry", [] {}, [&] { typeText(item(kCombo), u"Mine"); }, 4, "Save", 1},
        {"typing over a saved name", [&] { saveAs(u"Mine"); }, [&] { typeText(item(kCombo), u"Mine 2"); }, 3,
         "Rename", 1},
        {"changing a setting after saving", [&] { saveAs(u"Mine"); }, [&] { landscape(); }, 2, "Save", 1},
        {"changing a setting of the factory entry", [] {}, [&] { landscape(); }, 2, "Save", 1},
        {"choosing a saved set", [&] { saveAs(u"Mine"); },
         [&] { selectItem(item(kCombo), indexOf("Mine")); }, 1, "Delete", 0},
        {"choosing the factory entry", [&] { saveAs(u"Mine"); },
         [&] { selectItem(item(kCombo), indexOf(" Factory Defaults")); }, 0, "Delete", 0},
        {"saving an untitled set", [&] { landscape(); },
         [&] {
             answerName(u"Named");
             clickControl(item(kButton));
         },
         1, "Delete", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window goes before its page object, and both before the context they work on is
        // remade.
        DestroyWindow(fPage->window());
        fPage.reset();
        fContext->revertAll();
        remakeContext();
        // Stored sets outlive a remade context. Without this a "Mine" from an earlier case would
        // still be in the pool, and the next save would ask whether to replace it.
        fContext->quicksetPool(nullptr)->clear();
        ASSERT_NE(open(buildBasicsPage), nullptr);
        // Portrait makes a later landscape() a real change. The factory entry is chosen after it,
        // so the case starts in mode 0 even if the click counted as a change.
        portrait();
        selectItem(item(kCombo), indexOf(" Factory Defaults"));
        c.start();
        c.action();
        EXPECT_EQ(mode(), c.mode);
        EXPECT_EQ(button(), c.button);
        EXPECT_EQ(value(setting::quicksetUnsaved), c.unsaved);
        EXPECT_EQ(buttonEnabled(), c.mode != 0);
        if (c.mode == 2) {
            EXPECT_EQ(text(kCombo), "Untitled");
        }
    }
}

TEST_F(QuicksetGroup, SavingUntitledAsksForANameAndCancelChangesNothing) {
    landscape();
    ASSERT_EQ(mode(), 2);
    const std::unique_ptr<MPersistent> before(fContext->quicksetPool(nullptr)->deepCopy());
    answerName(nullptr);
    ASSERT_TRUE(clickControl(item(kButton)));
    EXPECT_TRUE(fContext->quicksetPool(nullptr)->equalContents(before.get()));
    EXPECT_EQ(mode(), 2);
    // Only blanks count as no name as well.
    ASSERT_TRUE(typeText(item(kCombo), u"   "));
    // The two leading blanks are kept in the stored name, although a name of blanks alone counts
    // as none.
    answerName(u"  Wide");
    ASSERT_TRUE(clickControl(item(kButton)));
    EXPECT_TRUE(exists(u"  Wide"));
    EXPECT_EQ(currentName(), u"  Wide");
    EXPECT_EQ(text(kCombo), "  Wide");
    EXPECT_EQ(mode(), 1);
}

TEST_F(QuicksetGroup, ReplacingAsksAndTheFactoryEntryIsRefused) {
    saveAs(u"Mine");
    landscape();
    ASSERT_TRUE(typeText(item(kCombo), u"Mine"));
    queueMessageBoxAnswer(IDNO);
    ASSERT_TRUE(clickControl(item(kButton)));
    auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"A Quick Set with that name already exists.  \nDo you want to replace it with the current "
                             u"settings?");
    // The low byte holds the buttons and the icon: 0x20 for the question and 0x04 for Yes and No
    // give 0x24. Flags above it, such as the default button, are left out.
    EXPECT_EQ(boxes[0].type & 0xFF, MB_ICONQUESTION | MB_YESNO);
    EXPECT_EQ(fContext->quicksetPool(nullptr)->entries(), 2u);
    ASSERT_TRUE(typeText(item(kCombo), kFactory));
    queueMessageBoxAnswer(IDOK);
    ASSERT_TRUE(clickControl(item(kButton)));
    boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type & 0xFF, MB_ICONERROR);
    EXPECT_EQ(boxes[0].caption, u"Quick Sets");
    EXPECT_EQ(GetFocus(), item(kCombo));
    EXPECT_EQ(fContext->quicksetPool(nullptr)->entries(), 2u);
    ASSERT_TRUE(typeText(item(kCombo), u"Mine"));
    queueMessageBoxAnswer(IDYES);
    ASSERT_TRUE(clickControl(item(kButton)));
    takeMessageBoxes();
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(value(setting::orientation), 90);
    // Switching away and back shows that 90 was stored in "Mine"; the check before the switch
    // alone could be met by the page's current setting.
    ASSERT_TRUE(selectItem(item(kCombo), indexOf(" Factory Defaults")));
    EXPECT_EQ(value(setting::orientation), 0);
    ASSERT_TRUE(selectItem(item(kCombo), indexOf("Mine")));
    EXPECT_EQ(value(setting::orientation), 90);
}

TEST_F(QuicksetGroup, NamesDifferingInCaseAreDifferentSets) {
    saveAs(u"Mine");
    ASSERT_TRUE(selectItem(item(kCombo), indexOf(" Factory Defaults")));
    landscape();
    saveAs(u"mine");
    EXPECT_EQ(takeMessageBoxes().size(), 0u);
    EXPECT_EQ(listed(), (std::vector<std::string>{" Factory Defaults", "Mine", "mine"}));
}

TEST_F(QuicksetGroup, RenameAndDeleteAskTheirQuestions) {
    saveAs(u"Mine");
    landscape();
    saveAs(u"Other");
    ASSERT_EQ(currentName(), u"Other");
    ASSERT_TRUE(typeText(item(kCombo), u"Mine"));
    ASSERT_EQ(mode(), 3);
    // The new name is already in use, so the rename asks first; No leaves "Other" as it was.
    queueMessageBoxAnswer(IDNO);
    ASSERT_TRUE(clickControl(item(kButton)));
    EXPECT_EQ(takeMessageBoxes().size(), 1u);
    EXPECT_TRUE(exists(u"Other"));
    ASSERT_TRUE(typeText(item(kCombo), u"Renamed"));
    ASSERT_TRUE(clickControl(item(kButton)));
    EXPECT_FALSE(exists(u"Other"));
    EXPECT_TRUE(exists(u"Renamed"));
    EXPECT_EQ(currentName(), u"Renamed");
    EXPECT_EQ(mode(), 1);

    // The rename ended in mode 1, so the same button now deletes.
    queueMessageBoxAnswer(IDCANCEL);
    ASSERT_TRUE(clickControl(item(kButton)));
    auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Are you sure you want to delete the selected item?");
    EXPECT_EQ(boxes[0].caption, u"Warning");
    EXPECT_TRUE(exists(u"Renamed"));
    queueMessageBoxAnswer(IDOK);
    ASSERT_TRUE(clickControl(item(kButton)));
    takeMessageBoxes();
    EXPECT_FALSE(exists(u"Renamed"));
    // Deleting the current set leads to the untitled mode, not back to the factory entry.
    EXPECT_EQ(mode(), 2);
    EXPECT_EQ(text(kCombo), "Untitled");
    EXPECT_EQ(indexOf("Renamed"), -1);
}

TEST_F(QuicksetGroup, ThePermissionLockKeepsTheButtonDisabledInEveryMode) {
    fContext->privateView().setValue(setting::permissionLock, 1);
    fPage->updateAll(1);
    // Mode 0 disables the button anyway. Modes 2 and 4 below carry the test, since without the
    // lock both enable it.
    EXPECT_FALSE(buttonEnabled());
    landscape();
    EXPECT_EQ(mode(), 2);
    EXPECT_FALSE(buttonEnabled());
    ASSERT_TRUE(typeText(item(kCombo), u"Mine"));
    EXPECT_EQ(mode(), 4);
    EXPECT_FALSE(buttonEnabled());
    EXPECT_EQ(SendMessageW(fPage->window(), DM_GETDEFID, 0, 0), MAKELPARAM(1, DC_HASDEFID));
}

TEST_F(QuicksetGroup, ClosingStoresTheSetsWithoutTheFactoryEntryForTheNextSheet) {
    landscape();
    saveAs(u"Draft 2-up");
    // A deep copy, so that the set can still be compared once the page is closed and the context
    // remade.
    const std::unique_ptr<MPersistent> saved(
        GQuicksetFeature::findByName(u"Draft 2-up", fContext->quicksetPool(nullptr))->deepCopy());
    DestroyWindow(fPage->window());
    fPage.reset();
    remakeContext();
    // One entry: the factory entry is not stored. Opening the page adds it again behind the loaded
    // set, hence the changed order below.
    EXPECT_EQ(fContext->quicksetPool(nullptr)->entries(), 1u);
    ASSERT_NE(open(buildBasicsPage), nullptr);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Draft 2-up", " Factory Defaults"}));
    EXPECT_TRUE(GQuicksetFeature::findByName(u"Draft 2-up", fContext->quicksetPool(nullptr))->equalContents(saved.get()));
}

}  // namespace
