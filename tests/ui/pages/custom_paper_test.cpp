// User-defined paper sizes: the model over the session's forms and the
// Custom Paper Size dialog opened from the Paper page.
#include "framework/device/custom_media_size.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/registry_key.h"
#include "tests/support/library_page.h"
#include "ui/pages/custom_paper_dialog.h"
#include "ui/pages/custom_paper_feature.h"
#include "ui/pages/page_builders.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/window_text.h"

#include <functional>

namespace {

class CustomPaper : public LibraryPageTest {
protected:
    void SetUp() override {
        // The base class must run first, as the session and the context used below come from it.
        LibraryPageTest::SetUp();
        fSession->fAddedFormsBuiltIn = false;
        // Unit 1 stands for inches, so a typed 4 means 400 hundredths. Tests about millimetres set
        // 2 instead.
        fContext->settingsView().setValue(setting::paperSizeUnit, 1);
    }

    /// Opens the Paper page and runs `script` in the dialog its "Custom..."
    /// button opens; the script closes it.
    void runDialog(const std::function<void(HWND)>& script) {
        ASSERT_NE(open(buildPaperPage), nullptr);
        // The script must be queued before the click, which does not return until the script has
        // closed the dialog.
        queueDialogScript(script);
        ASSERT_TRUE(clickControl(item(2016)));
    }
    /// Saves a size of that name through the model, as the dialog would.
    SHORT saveSize(const std::string& name, DWORD width, DWORD height) {
        // The model lives for this call alone, yet later models find the size, so what was saved
        // does not depend on this object. Width and height are in hundredths of an inch: 400 by
        // 600 is a 4 by 6 inch photo. The returned code can be stored as the paper size.
        GCustomPaperFeature paper(fContext.get());
        paper.loadWorking(1);
        paper.setWorkingName(name);
        paper.setWidth(width);
        paper.setHeight(height);
        EXPECT_EQ(paper.saveWorking(), 1);
        return paper.workingCode();
    }
    int sizeCount() {
        GCustomPaperFeature paper(fContext.get());
        // The walk has to be restarted before the first nextSize, which returns false after the
        // last size. The count includes the unnamed custom size, so tests take a count beforehand
        // and compare the difference.
        paper.startSizes();
        std::string name;
        SHORT code = 0;
        int count = 0;
        while (paper.nextSize(name, code))
            ++count;
        return count;
    }
    static std::string textOf(HWND dialog, int id) {
        return narrowText(windowText(GetDlgItem(dialog, id)), CP_UTF8);
    }
    static std::u16string resourceText(HWND, WORD id) {
        // Expected message texts are loaded by their resource id, so the tests do not depend on
        // the wording.
        std::u16string text;
        loadString(id, text);
        return text;
    }
};

// The model installs Tray 1 and Tray 2, not Tray 3; its largest paper is
// 8.5 by 14 inches, 8.5 by 11 for the second pair. A tray the display-order
// list 1114 left out once counted as not installed here.
TEST_F(CustomPaper, TheLimitTrayCountsWhenInstalledWhateverTheDisplayOrder) {
    const struct Case {
        SHORT limitTray;
        DWORD maxHeight;
    } cases[] = {{1, 1400}, {2, 1400}, {3, 1100}};
    // The order list names tray 1 alone. Tray 2 is left out of it but installed, so it must still
    // allow 1400, the 14 inch paper; tray 3 is not installed and gets 1100.
    auto* order = new GAttributeComposite(1114);
    order->add(new GValueAttribute(1, 0));
    putItem(device(), order);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limitTray);
        putItem(edited(), new GValueAttribute(c.limitTray, 977));
        // A new model for each case, so the limit cannot be carried over from the tray before.
        EXPECT_EQ(GCustomPaperFeature(fContext.get()).maxHeight(), c.maxHeight);
    }
}

TEST_F(CustomPaper, ASizeIsStoredUprightUnderItsFormsCode) {
    GCustomPaperFeature paper(fContext.get());
    paper.loadWorking(1);
    paper.setWorkingName("Wide");
    // Entered lying on its side, 1100 wide and 850 high, the size must be saved as 850 by 1100.
    paper.setHeight(850);
    paper.setWidth(1100);
    ASSERT_EQ(paper.saveWorking(), 1);
    const GCustomMediaSize* saved = paper.findByName("wide");
    ASSERT_NE(saved, nullptr) << "names are found without regard to case";
    EXPECT_EQ(saved->sizeInUnit(kUnitHundredthsOfInch), (GULongPair{850, 1100}));
    // Codes start after 0x3FFF with the form's position counted from one, so the third form gets
    // 0x4002.
    EXPECT_EQ(saved->code(), 0x3FFF + 3) << "the third form";
    EXPECT_EQ(paper.workingCode(), saved->code());
    EXPECT_EQ(paper.isWorkingSaved(), 1);
    EXPECT_EQ(fContext->customPaperModel(), nullptr) << "no page has installed a model yet";
    EXPECT_EQ(paper.sizeFor(saved->code()), saved);
    EXPECT_EQ(paper.sizeNamed("Wide"), saved);
    // The two lookups differ on purpose in this test: findByName above accepts "wide" for "Wide",
    // sizeNamed does not.
    EXPECT_EQ(paper.sizeNamed("wide"), nullptr) << "the context's lookup is exact";
    EXPECT_EQ(paper.nameFor(saved->code()), "Wide");
    EXPECT_EQ(paper.nameFor(1), "") << "a built-in paper is no user-defined size";
}

TEST_F(CustomPaper, TheNameButtonSavesRefusesAndReplaces) {
    const int unnamed = sizeCount();  // the DEVMODE's own custom size
    saveSize("Photo", 400, 600);
    // The rows build on each other. "Photo" exists from the start, so refusing "A4", keeping
    // "Photo" and replacing it all leave one named size; "Card" then makes two. An answer of 0
    // means that no message box is expected.
    const struct Case {
        const char* name;
        int answer;
        WORD message;
        int sizesAfter;
    } cases[] = {
        {"A4", IDOK, 11007, 1},      // a built-in form's name
        {"photo", IDNO, 11008, 1},   // asked, kept
        {"Photo", IDYES, 11008, 1},  // asked, replaced
        {"Card", 0, 0, 2},           // a new size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer)
            queueMessageBoxAnswer(c.answer);
        runDialog([&](HWND dialog) {
            typeText(GetDlgItem(dialog, 2050), widenText(c.name, CP_UTF8));
            clickControl(GetDlgItem(dialog, 2051));
            // Only the refusal of a built-in name is checked for resetting the name field.
            if (c.message == 11007) {
                EXPECT_EQ(textOf(dialog, 2050), "Untitled");
            }
            // Ends the dialog as cancelled, yet "Card" still counts afterwards: the button saves
            // at once and not when the dialog closes.
            EndDialog(dialog, IDCANCEL);
        });
        // Taking the boxes also empties the record, so each round sees its own alone.
        const std::vector<MessageBoxRecord> boxes = takeMessageBoxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, resourceText(nullptr, c.message));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(sizeCount() - unnamed, c.sizesAfter);
        DestroyWindow(fPage->window());
    }
}

TEST_F(CustomPaper, RenamingOntoAnExistingNameKeepsBoth) {
    saveSize("Photo", 400, 600);
    const SHORT card = saveSize("Card", 500, 700);
    // Making the size current before opening is what loads it into the dialog; the button then
    // offers "Delete" until another name is typed.
    fContext->settingsView().setValue(setting::paperSize, card);
    queueMessageBoxAnswer(IDOK);
    runDialog([&](HWND dialog) {
        EXPECT_EQ(textOf(dialog, 2051), "Delete");
        typeText(GetDlgItem(dialog, 2050), u"Photo");
        EXPECT_EQ(textOf(dialog, 2051), "Rename");
        clickControl(GetDlgItem(dialog, 2051));
        EndDialog(dialog, IDCANCEL);
    });
    // The clash brings up one message, and both sizes must survive it. Losing "Card" would mean
    // that the old name was dropped before the new one had been accepted.
    const std::vector<MessageBoxRecord> boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, resourceText(nullptr, 11009));
    GCustomPaperFeature paper(fContext.get());
    EXPECT_NE(paper.findByName("Photo"), nullptr);
    EXPECT_NE(paper.findByName("Card"), nullptr);
}

TEST_F(CustomPaper, RenamingRegistersTheNewNameAndDropsTheOld) {
    const SHORT card = saveSize("Card", 500, 700);
    fContext->settingsView().setValue(setting::paperSize, card);
    runDialog([&](HWND dialog) {
        typeText(GetDlgItem(dialog, 2050), u"Postcard");
        clickControl(GetDlgItem(dialog, 2051));
        // With the new name saved, the text matches an existing size again, so the button returns
        // from "Rename" to "Delete".
        EXPECT_EQ(textOf(dialog, 2051), "Delete");
        EndDialog(dialog, IDCANCEL);
    });
    EXPECT_TRUE(takeMessageBoxes().empty());
    GCustomPaperFeature paper(fContext.get());
    EXPECT_EQ(paper.findByName("Card"), nullptr);
    const GCustomMediaSize* renamed = paper.findByName("Postcard");
    ASSERT_NE(renamed, nullptr);
    // Renaming changes the name alone: the 500 by 700 given to "Card" must be found under
    // "Postcard".
    EXPECT_EQ(renamed->sizeInUnit(kUnitHundredthsOfInch), (GULongPair{500, 700}));
}

TEST_F(CustomPaper, DeletingTheCurrentSizeFallsBackToTheDefaultPaper) {
    const int unnamed = sizeCount();
    const SHORT photo = saveSize("Photo", 400, 600);
    fContext->settingsView().setValue(setting::paperSize, photo);
    queueMessageBoxAnswer(IDOK);
    runDialog([&](HWND dialog) {
        EXPECT_EQ(textOf(dialog, 2050), "Photo");
        clickControl(GetDlgItem(dialog, 2051));
        EXPECT_EQ(textOf(dialog, 2050), "Untitled");
        EndDialog(dialog, IDCANCEL);
    });
    ASSERT_EQ(takeMessageBoxes().size(), 1u) << "asked before deleting";
    // The fallback is read from the defaults and not written here as a number, so the test holds
    // for whatever default paper the model has.
    int fallback = 0;
    fContext->defaultsView().getValue(setting::paperSize, &fallback);
    EXPECT_EQ(value(setting::paperSize), fallback);
    EXPECT_EQ(sizeCount(), unnamed);
}

TEST_F(CustomPaper, CloseMakesTheSavedSizeThePaperSize) {
    runDialog([&](HWND dialog) {
        typeText(GetDlgItem(dialog, 2050), u"Photo 4x6");
        typeText(GetDlgItem(dialog, 11411), u"4");
        // The dialog takes over a typed length when the edit loses focus. The script sends that
        // notification itself, with no control handle in lParam, so the handler has to go by the
        // id and the code.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(11411, EN_KILLFOCUS), 0);
        typeText(GetDlgItem(dialog, 11421), u"6");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(11421, EN_KILLFOCUS), 0);
        clickControl(GetDlgItem(dialog, 2051));
        // Button 8 (IDCLOSE) ends the dialog here, so the script calls no EndDialog. This way out
        // also makes the saved size the current paper.
        clickControl(GetDlgItem(dialog, 8));
    });
    GCustomPaperFeature paper(fContext.get());
    const GCustomMediaSize* photo = paper.findByName("Photo 4x6");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->sizeInUnit(kUnitHundredthsOfInch), (GULongPair{400, 600}));
    EXPECT_EQ(value(setting::paperSize), photo->code());
    EXPECT_EQ(text(2014), "4 by 6 inches");
}

TEST_F(CustomPaper, LengthsAreReadFromTheLeadingNumberOfTheText) {
    const struct Case {
        const char* text;
        LONG unit;
        char separator;
        std::optional<std::int64_t> length;
    } cases[] = {
        {"8,5", kUnitHundredthsOfInch, ',', 850},
        {"8.5", kUnitHundredthsOfInch, ',', 850},
        {"8.55", kUnitHundredthsOfInch, '.', 855},
        {".5", kUnitHundredthsOfInch, '.', 50},
        {"8.5.5", kUnitHundredthsOfInch, '.', 850},
        {"210", kUnitMicrometres, '.', 210000},
        {"152", kUnitMicrometres, '.', 152000},
        {" 210 ", kUnitMicrometres, '.', 210000},
        {"101.6", kUnitMicrometres, '.', 101000},  // the whole millimetres
        {"152.4", kUnitMicrometres, '.', 152000},
        {"101,6", kUnitMicrometres, ',', 101000},  // a decimal comma
        {"8.5.5", kUnitMicrometres, '.', 8000},
        {"12abc", kUnitMicrometres, '.', 12000},
        {"123456789012", kUnitMicrometres, '.', 123456789012000},  // no 32-bit wrap
        {"5000000", kUnitMicrometres, '.', 5000000000},
        {"99999999999999999", kUnitMicrometres, '.', 9999999999999000},
        {"abc", kUnitHundredthsOfInch, '.', std::nullopt},
        {".", kUnitHundredthsOfInch, '.', std::nullopt},
        {"-5", kUnitHundredthsOfInch, '.', std::nullopt},
        {"-3", kUnitMicrometres, '.', std::nullopt},
        {"+3", kUnitMicrometres, '.', std::nullopt},
        {"", kUnitMicrometres, '.', std::nullopt},
        {"   ", kUnitMicrometres, '.', std::nullopt},
        {"mm 210", kUnitMicrometres, '.', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GCustomLengthWrapper::parseLength(c.text, c.unit, c.separator), c.length);
    }
    EXPECT_EQ(GCustomLengthWrapper::formatLength(850, kUnitHundredthsOfInch, ','), "8,50");
    EXPECT_EQ(GCustomLengthWrapper::formatLength(1105, kUnitHundredthsOfInch, '.'), "11.05");
    // Formatting rounds where parsing cuts: 209600 micrometres are 209.6 mm and show as 210.
    // Inches keep both decimals, so 850 shows as 8,50.
    EXPECT_EQ(GCustomLengthWrapper::formatLength(209600, kUnitMicrometres, '.'), "210");
}

TEST_F(CustomPaper, MillimetresTypedWithDecimalsSaveTheirWholeMillimetres) {
    fContext->settingsView().setValue(setting::paperSizeUnit, 2);
    runDialog([&](HWND dialog) {
        typeText(GetDlgItem(dialog, 2050), u"Photo decimal");
        typeText(GetDlgItem(dialog, 11411), u"101.6");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(11411, EN_KILLFOCUS), 0);
        // Once the edit is left it shows the 101 that was taken over, so the user sees the length
        // that will be saved.
        EXPECT_EQ(textOf(dialog, 11411), "101");
        typeText(GetDlgItem(dialog, 11421), u"152.4");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(11421, EN_KILLFOCUS), 0);
        EXPECT_EQ(textOf(dialog, 11421), "152");
        typeText(GetDlgItem(dialog, 11421), u"-3");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(11421, EN_KILLFOCUS), 0);
        EXPECT_EQ(textOf(dialog, 11421), "152") << "no leading number keeps the old size";
        clickControl(GetDlgItem(dialog, 2051));
        clickControl(GetDlgItem(dialog, 8));
    });
    GCustomPaperFeature paper(fContext.get());
    const GCustomMediaSize* photo = paper.findByName("Photo decimal");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->sizeInUnit(kUnitMicrometres), (GULongPair{101000, 152000}));
    EXPECT_EQ(value(setting::paperSize), photo->code());
    EXPECT_EQ(text(2014), "101 by 152 mm.");
}

TEST_F(CustomPaper, HeightStepsByATenthAndStaysWithinTheLimits) {
    // The decimal sign must be in the registry before the dialog opens; the comma in all the inch
    // texts below comes from it.
    RegistryKey::create(u"Control Panel\\International", HKEY_CURRENT_USER)->setString(u"sDecimal", u",");
    runDialog([&](HWND dialog) {
        const HWND edit = GetDlgItem(dialog, 11421);
        // Types a height, reports the loss of focus and returns what the edit then shows, which
        // may be a corrected value.
        const auto enter = [&](const char16_t* text) {
            typeText(edit, text);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(11421, EN_KILLFOCUS), 0);
            return textOf(dialog, 11421);
        };
        EXPECT_EQ(enter(u"8,55"), "8,55");
        // Both steps fit cutting 8,55 to the tenth below, 8,50, and then moving by one tenth: up
        // gives 8,60 and down gives 8,40, not 8,50 or 8,45.
        clickUpDown(GetDlgItem(dialog, 11422), 1);
        EXPECT_EQ(textOf(dialog, 11421), "8,60");
        // Entered again so that the step down starts from the same height as the step up.
        enter(u"8,55");
        clickUpDown(GetDlgItem(dialog, 11422), -1);
        EXPECT_EQ(textOf(dialog, 11421), "8,40");
        EXPECT_EQ(enter(u"99"), "14,00") << "the largest paper's height";
        // Text without a number keeps the height in force, here the 14,00 to which 99 was limited.
        EXPECT_EQ(enter(u"abc"), "14,00");
        EXPECT_EQ(enter(u"1"), "5,00") << "the smallest paper's height";
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 11431)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 11433)));
        // The button switches to millimetres and then offers the way back, so its text names
        // inches. Of the two unit labels, 11433 takes the place of 11431.
        clickControl(GetDlgItem(dialog, 2052));
        EXPECT_EQ(textOf(dialog, 2052), "&Use Inches");
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 11433)));
        EXPECT_EQ(enter(u"210"), "210");
        // A second model made while the dialog is still open already reads 210 mm as 210000
        // micrometres, so the height has reached the shared settings by then.
        GCustomPaperFeature paper(fContext.get());
        EXPECT_EQ(paper.height(), 210000u);
        EndDialog(dialog, IDCANCEL);
    });
    // The chosen unit stays stored although the dialog was ended with IDCANCEL.
    EXPECT_EQ(value(setting::paperSizeUnit), 2);
}

}  // namespace
