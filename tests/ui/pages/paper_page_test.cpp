// The Paper page: its page tabs, the paper size with the large-paper rule
// and its "Size is:" text, the source tray and the media type.
#include "framework/device/custom_media_size.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/painter.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/registry_key.h"
#include "tests/support/library_page.h"
#include "ui/pages/custom_paper_feature.h"
#include "ui/pages/media_type.h"
#include "ui/pages/page_builders.h"
#include "ui/pages/paper_size.h"
#include "ui/pages/paper_source.h"
#include "ui/sheet/combo_control.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"

namespace {

// Opens the Paper page and gives the tests ways to read and drive its combos and its owner-drawn
// tab strip. Document settings are reached through the settings view, while the selected tab is
// kept in the private view. Some tests use the size, source and media type features directly and
// open no page.
class PaperPage : public LibraryPageTest {
protected:
    HWND openPaper() { return open(buildPaperPage); }
    std::string selected(int id) {
        GComboControl list;
        list.bind(fPage->window(), static_cast<WORD>(id));
        std::string out;
        list.selectedText(out);
        return out;
    }
    // CB_FINDSTRINGEXACT compares whole entries without regard to case, and -1 starts the search
    // at the top. A missing text gives a negative index and so false.
    bool choose(int id, const char16_t* text) {
        const LRESULT index =
            SendMessageW(item(id), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        return index >= 0 && selectItem(item(id), static_cast<int>(index));
    }
    // Gives -1 when the setting is missing, since getValue then leaves the preset value in place.
    int privateValue(DWORD id) {
        int out = -1;
        fContext->privateView().getValue(id, &out);
        return out;
    }
    /// The strip is painted, which writes its selection.
    void paintTabs() {
        // Builds the request Windows would send the parent of an owner-drawn control, so that the
        // strip is drawn at once without waiting for a paint message.
        DRAWITEMSTRUCT draw{};
        draw.CtlID = 2010;
        draw.hwndItem = item(2010);
        draw.hDC = GetDC(draw.hwndItem);
        GetClientRect(draw.hwndItem, &draw.rcItem);
        SendMessageW(fPage->window(), WM_DRAWITEM, 2010, reinterpret_cast<LPARAM>(&draw));
        ReleaseDC(draw.hwndItem, draw.hDC);
    }
    // The key goes to the strip first; painting afterwards stores the new selection, which
    // privateValue can then read.
    void pressKey(WPARAM key) {
        SendMessageW(item(2010), WM_KEYDOWN, key, 0);
        paintTabs();
    }
    /// A user-defined size in the paper list, found through a model the
    /// context holds for the test.
    SHORT addCustomSize(const char* name, DWORD width, DWORD height, SHORT code) {
        GSettingsView view = fContext->settingsView();
        // Width and height are in hundredths of an inch, so 1100 by 1700 is 11 by 17 inches.
        view.paperList()->add(new GCustomMediaSize(code, RWCString(name), kUnitHundredthsOfInch, width, height,
                                                   static_cast<DWORD>(code)));
        return code;
    }
    // Writes the user's regional settings, where sDecimal holds the decimal separator and iMeasure
    // the measuring system, "1" meaning US units.
    static void setProfile(const char16_t* key, const char16_t* value) {
        RegistryKey::create(u"Control Panel\\International", HKEY_CURRENT_USER)->setString(key, value);
    }
};

TEST_F(PaperPage, OneTabChoosesTheTrayOfEveryPage) {
    ASSERT_NE(openPaper(), nullptr);
    EXPECT_EQ(privateValue(setting::selectedPageTab), 0);
    pressKey(VK_RIGHT);
    EXPECT_EQ(privateValue(setting::selectedPageTab), 0) << "All Pages is the only tab";
    // With a single tab the choice applies to the whole document, so one selection must write all
    // three tray settings.
    ASSERT_TRUE(choose(2020, u"Tray 2"));
    EXPECT_EQ(value(setting::paperSource), 2);
    EXPECT_EQ(value(setting::otherPagesPaperSource), 2);
    EXPECT_EQ(value(setting::backCoverTray), 2);
}

// The model installs Tray 1 and Tray 2. The list once showed only the
// trays the display-order list 1114 named, as often as it named them.
TEST_F(PaperPage, SourceListShowsEachInstalledTrayOnceInDisplayOrder) {
    // The order list sorts the trays and does not limit them: {2} still shows tray 1 after it, {1,
    // 1, 2} shows tray 1 once, and an empty list gives 1, 2.
    const struct Case {
        std::vector<SHORT> order;
        std::vector<LRESULT> shown;
    } cases[] = {{{2, 1}, {2, 1}}, {{2}, {2, 1}}, {{1, 1, 2}, {1, 2}}, {{}, {1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.order));
        auto* list = new GAttributeComposite(1114);
        for (const SHORT code : c.order)
            list->add(new GValueAttribute(code, 0));
        putItem(device(), list);
        ASSERT_NE(openPaper(), nullptr);
        std::vector<LRESULT> shown;
        const LRESULT count = SendMessageW(item(2020), CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            shown.push_back(SendMessageW(item(2020), CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        EXPECT_EQ(shown, c.shown);
        // Each row gets a page of its own, because the tray list is filled when the page opens.
        DestroyWindow(fPage->window());
    }
}

TEST_F(PaperPage, ArrowKeysStepThroughTheTabsWithoutWrapping) {
    // Without the item there are two tabs, so the last is 1, just as with a count of 2. Four
    // presses are more than the tabs need: if the strip wrapped, three tabs would end at 1 instead
    // of 2 and two tabs at 0 instead of 1.
    const struct Case {
        int tabCount;  // 919; 0 leaves it out
        int lastTab;
    } cases[] = {{0, 1}, {2, 1}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabCount);
        removeItem(device(), setting::pageTabCount);
        if (c.tabCount)
            putItem(device(), new GValueAttribute(static_cast<SHORT>(c.tabCount), setting::pageTabCount));
        fContext->settingsView().setValue(setting::differentFirstPage, 1);
        ASSERT_NE(openPaper(), nullptr);
        // Without this answer the dialog manager would use the arrow keys to move the focus, and
        // they would not reach the strip.
        EXPECT_EQ(SendMessageW(item(2010), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
        for (int press = 0; press < 4; ++press)
            pressKey(VK_RIGHT);
        EXPECT_EQ(privateValue(setting::selectedPageTab), c.lastTab);
        for (int press = 0; press < 4; ++press)
            pressKey(VK_LEFT);
        EXPECT_EQ(privateValue(setting::selectedPageTab), 0);
        DestroyWindow(fPage->window());
    }
}

TEST_F(PaperPage, OtherPagesTabShowsTheOtherPagesTrayAndType) {
    GSettingsView view = fContext->settingsView();
    view.setValue(setting::differentFirstPage, 1);
    view.setValue(setting::otherPagesPaperSource, 2);
    // The settings hold internal names; the combo shows labels, "Plain Paper" for "Plain".
    view.setString(setting::mediaType, std::string("Plain"));
    view.setString(setting::otherPagesMediaType, std::string("Heavy"));
    ASSERT_NE(openPaper(), nullptr);
    EXPECT_TRUE(IsWindowVisible(item(2015)));
    EXPECT_EQ(selected(2020), "Tray 1");
    EXPECT_EQ(selected(2018), "Plain Paper");
    pressKey(VK_RIGHT);
    ASSERT_EQ(privateValue(setting::selectedPageTab), 1);
    EXPECT_FALSE(IsWindowVisible(item(2015))) << "the size belongs to the first page";
    EXPECT_FALSE(IsWindowVisible(item(2016)));
    EXPECT_EQ(selected(2020), "Tray 2");
    EXPECT_EQ(selected(2018), "Heavy Paper");
    // On the second tab the tray choice goes to the other pages' setting, and the first page keeps
    // its own.
    ASSERT_TRUE(choose(2020, u"Tray 1"));
    EXPECT_EQ(value(setting::otherPagesPaperSource), 1);
    EXPECT_EQ(value(setting::paperSource), 1);
    // Changed while the second tab is showing. Going back must fill the combo from the setting,
    // with no updateAll in between.
    view.setValue(setting::paperSource, 2);
    pressKey(VK_LEFT);
    EXPECT_EQ(selected(2020), "Tray 2");
}

TEST_F(PaperPage, SizeListIsLimitedToThePrintersPaperUnlessScalingIsAllowed) {
    for (const auto& [allow, check] : {std::pair{0, 1}, std::pair{1, 0}}) {
        fContext->settingsView().setValue(setting::largePaperAllowed, static_cast<SHORT>(allow));
        ASSERT_NE(openPaper(), nullptr);
        // Both rows list two sizes, so the recorded flag is what shows whether the forms were to
        // be checked against the printer's limits.
        EXPECT_EQ(fSession->fLastCheck, check) << allow;
        EXPECT_EQ(SendMessageW(item(2015), CB_GETCOUNT, 0, 0), 2);
        DestroyWindow(fPage->window());
    }
}

TEST_F(PaperPage, SizeTextFollowsUnitsSeparatorAndPagesPerSheet) {
    // Letter is 8.5 by 11 inches, or 215.9 by 279.4 mm, shown as 216 by 279. With 2 or 6 pages per
    // sheet the two sides change places; with 1 or 4 they do not. The separator comes from the
    // user's profile.
    const struct Case {
        int units;
        const char16_t* separator;
        int pagesPerSheet;
        const char* text;
    } cases[] = {
        {1, u".", 1, "8.5 by 11 inches"}, {2, u".", 1, "216 by 279 mm."}, {1, u",", 1, "8,5 by 11 inches"},
        {1, u".", 2, "11 by 8.5 inches"}, {1, u".", 6, "11 by 8.5 inches"}, {1, u".", 4, "8.5 by 11 inches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setProfile(u"sDecimal", c.separator);
        GSettingsView view = fContext->settingsView();
        view.setValue(setting::paperSizeUnit, static_cast<SHORT>(c.units));
        view.setValue(setting::pagesPerSheet, static_cast<SHORT>(c.pagesPerSheet));
        GPaperSizeFeature size(fContext.get());
        EXPECT_EQ(narrowText(size.sizeText(1), CP_UTF8), c.text);
    }
    GSettingsView view = fContext->settingsView();
    // Unit 0 leaves the choice to the profile. iMeasure "1" means inches, so one toggle must store
    // 2, millimetres.
    view.setValue(setting::paperSizeUnit, 0);
    setProfile(u"iMeasure", u"1");
    GPaperSizeFeature size(fContext.get());
    size.toggleUnits();
    EXPECT_EQ(value(setting::paperSizeUnit), 2) << "the profile's inches become millimetres";
}

// Tabloid (11 x 17 inches) is larger than the printer's largest paper.
TEST_F(PaperPage, LargePaperAsksToPrintPlainlyAndFitsToAPaperItCanTake) {
    // All rows use the same 11 by 17 inch size, so the name alone decides the target: "Super B"
    // gives Letter, "A3+" gives A4, and "8K" gives 93 or a saved "16K" size if there is one. A
    // name without a target falls back to the locale's paper. An answer of 0 means that no
    // question is expected, as the document already has one page per sheet.
    const struct Case {
        const char* name;
        int pagesPerSheet;
        bool sixteenK;  // a "16K" size is saved too
        int answer;
        int target;  // 272 afterwards; 0: the locale's default paper
    } cases[] = {
        {"Super B", 2, false, IDOK, 1},      {"A3+", 2, false, IDOK, 9},   {"8K", 2, false, IDOK, 93},
        {"8K", 2, true, IDOK, 0x4006},       {"Tabloid", 2, false, IDOK, 0}, {"Tabloid", 1, false, 0, 0},
        {"Tabloid", 2, false, IDCANCEL, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.pagesPerSheet << " " << c.answer);
        // Starts the row with an empty list, so a "16K" size saved by an earlier row cannot become
        // the target.
        removeItem(edited(), setting::customPaperSizeList);
        putItem(edited(), new GAttributeComposite(setting::customPaperSizeList));
        GCustomPaperFeature model(fContext.get());
        fContext->setCustomPaperModel(&model);
        const SHORT large = addCustomSize(c.name, 1100, 1700, 0x4005);
        if (c.sixteenK)
            addCustomSize("16K", 770, 1060, 0x4006);
        GSettingsView view = fContext->settingsView();
        view.setValue(setting::paperSize, 1);
        view.setValue(setting::pagesPerSheet, static_cast<SHORT>(c.pagesPerSheet));
        view.setValue(setting::scalingPercent, 100);
        view.setValue(setting::fitPaperSize, 9);
        view.setValue(setting::fitToPaper, 0);
        // The answer has to be waiting before setValue, which puts up the message box.
        if (c.answer)
            queueMessageBoxAnswer(c.answer);
        GPaperSizeFeature size(fContext.get());
        EXPECT_EQ(size.isOutsideLimits(large), 1);
        fContext->enter(nullptr);  // a new message: Cancel undoes only its changes
        size.setValue(large);
        fContext->leave();
        const std::vector<MessageBoxRecord> boxes = takeMessageBoxes();
        EXPECT_EQ(boxes.size(), c.pagesPerSheet == 1 ? 0u : 1u);
        if (c.target < 0) {
            EXPECT_EQ(value(setting::paperSize), 1);
            EXPECT_EQ(value(setting::pagesPerSheet), 2);
            EXPECT_EQ(value(setting::fitToPaper), 0);
            // The context holds a pointer to a model that lives for this row only, so both ways
            // out of the row clear it.
            fContext->setCustomPaperModel(nullptr);
            continue;
        }
        EXPECT_EQ(value(setting::paperSize), large);
        EXPECT_EQ(value(setting::pagesPerSheet), 1);
        EXPECT_EQ(value(setting::scalingPercent), 100);
        EXPECT_EQ(value(setting::booklet), 0);
        EXPECT_EQ(value(setting::fitToPaper), 1);
        EXPECT_EQ(value(setting::fitPaperSize), c.target ? c.target : fContext->platformCode());
        // A paper within the limits ends the fitting and brings back the target 9 set before the
        // change.
        size.setValue(9);
        EXPECT_EQ(value(setting::fitPaperSize), 9) << "restored with a paper the printer takes";
        EXPECT_EQ(value(setting::fitToPaper), 0);
        fContext->setCustomPaperModel(nullptr);
    }
}

// The targets hold form ids, as 260 and 272 do: 11x17 17, A3 8, B4 (JIS)
// 12, C sheet 24; Letter 1 and A4 9.
TEST_F(PaperPage, FitToTargetsOfFixedSizesAreFormIds) {
    // Large forms get a smaller target: 11x17 goes to Letter, A3 and B4 to A4, and C sheet to
    // 11x17. 0 marks forms without a target of their own, for which the locale's default paper is
    // expected.
    const std::pair<SHORT, int> cases[] = {
        {17, 1}, {8, 9}, {12, 9}, {24, 17}, {9, 0}, {1, 0}, {21, 0}, {22, 0},
    };
    GPaperSizeFeature size(fContext.get());
    for (const auto& [form, target] : cases)
        EXPECT_EQ(size.fitToTarget(form), target ? target : fContext->platformCode()) << form;
}

TEST_F(PaperPage, MediaTypesStoreTheirInternalNameAndCode) {
    // Label, internal name and code differ: "Cardstock" is stored as "Card Stock" with code 10.
    // With one tab, both media type settings take the name.
    const struct Case {
        const char16_t* label;
        const char* name;
        int code;
        bool warns;
    } cases[] = {
        {u"Heavy Paper", "Heavy", 17, true},  {u"Plain Paper", "Plain", 1, false},
        {u"Cardstock", "Card Stock", 10, true}, {u"Transparency", "Transparency", 4, false},
        {u"Thin Paper", "Thin", 26, false},   {u"Bond Paper", "Bond", 7, true},
    };
    ASSERT_NE(openPaper(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The warning is modal, so its answer is queued before the selection. The boxes are taken
        // out in each row so that they do not count in the next.
        if (c.warns)
            queueMessageBoxAnswer(IDOK);
        ASSERT_TRUE(choose(2018, c.label));
        std::string first, other;
        fContext->settingsView().getString(setting::mediaType, first);
        fContext->settingsView().getString(setting::otherPagesMediaType, other);
        EXPECT_EQ(first, c.name);
        EXPECT_EQ(other, c.name);
        EXPECT_EQ(value(setting::mediaTypeCode), c.code);
        const std::vector<MessageBoxRecord> boxes = takeMessageBoxes();
        ASSERT_EQ(boxes.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(narrowText(boxes[0].caption, CP_UTF8), "Paper Type Warning");
        }
    }
}

TEST_F(PaperPage, AStoredTypeTheTableDoesNotKnowSelectsTheReportedType) {
    auto* reported = new GAttributeComposite(setting::reportedMediaNames);
    reported->add(new GStringAttribute("Glossy Film", 0));
    putItem(edited(), reported);
    // The name is stored and also reported by the printer, so it appears in the list and can be
    // selected although the type table lacks it.
    fContext->settingsView().setString(setting::mediaType, std::string("Glossy Film"));
    ASSERT_NE(openPaper(), nullptr);
    EXPECT_EQ(selected(2018), "Glossy Film");
    EXPECT_EQ(SendMessageW(item(2018), CB_GETCOUNT, 0, 0), 10);
}

TEST_F(PaperPage, ATypeChosenAsSourceStoresItsInternalNameAndCode) {
    GPaperSourceFeature source(fContext.get());
    // The source setting also accepts the string id of a media type. 11111 stores that type's name
    // and code, and both tray settings become kTrayByType in place of a tray number.
    source.setValue(11111);
    std::string first, other;
    fContext->settingsView().getString(setting::mediaType, first);
    fContext->settingsView().getString(setting::otherPagesMediaType, other);
    EXPECT_EQ(first, "Card Stock") << "not the label";
    EXPECT_EQ(other, "Card Stock");
    EXPECT_EQ(value(setting::mediaTypeCode), 10);
    EXPECT_EQ(value(setting::paperSource), GPaperSourceFeature::kTrayByType);
    EXPECT_EQ(value(setting::otherPagesPaperSource), GPaperSourceFeature::kTrayByType);
}

// Lookups have fallbacks: an empty name gives 11102, a name that differs in case counts as unknown
// and gives kFirstExtraType, and an unknown name has media code 1, the same as plain paper.
TEST_F(PaperPage, MediaTypeNamesMapBothWays) {
    EXPECT_EQ(GMediaTypeFeature::typeStringId(""), 11102);
    EXPECT_EQ(GMediaTypeFeature::typeStringId("Heavy"), 11119);
    EXPECT_EQ(GMediaTypeFeature::typeStringId("heavy"), GMediaTypeFeature::kFirstExtraType) << "exact names";
    EXPECT_EQ(GMediaTypeFeature::internalTypeName(11144), "Plain");
    EXPECT_EQ(GMediaTypeFeature::mediaCode("Envelope"), 16);
    EXPECT_EQ(GMediaTypeFeature::mediaCode("Velvet"), 1);
}

TEST_F(PaperPage, TrayEighteenBringsUpANoticeThatClosesItself) {
    ASSERT_NE(openPaper(), nullptr);
    ASSERT_EQ(value(setting::trayNoticeShown), 1) << "the notice is wanted";
    // The model has no tray 18; the list is given one as the printer would.
    const auto addTray = [&] {
        // CB_ADDSTRING reports where the entry ended up, and the tray code must be attached at
        // that index.
        const LRESULT index = SendMessageW(item(2020), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Tray 18"));
        SendMessageW(item(2020), CB_SETITEMDATA, static_cast<WPARAM>(index), GPaperSourceFeature::kNoticeTray);
        return static_cast<int>(index);
    };
    int index = addTray();
    bool shown = false;
    // Left open, the dialog would be a fault the fixture reports.
    queueDialogScript([&](HWND dialog) {
        // Runs while selectItem is still waiting for the dialog. Moving the test clock on by 10000
        // lets the notice close itself, so the script clicks no button.
        shown = dialog != nullptr;
        advanceTestClock(10000);
    });
    ASSERT_TRUE(selectItem(item(2020), index));
    EXPECT_TRUE(shown);
    EXPECT_EQ(value(setting::paperSource), 18);
    fContext->settingsView().setValue(setting::trayNoticeShown, 0);
    // Moves off tray 18 first, so that choosing it again is a real change of tray.
    ASSERT_TRUE(selectItem(item(2020), 0));
    // Not wanted any more: a dialog now would be left open, a fault.
    index = addTray();
    ASSERT_TRUE(selectItem(item(2020), index));
}

TEST_F(PaperPage, MissingLimitsResolutionAndManyLongFormsBreakNothing) {
    // The names repeat after 26 forms, yet all 300 must be listed, so entries with equal names are
    // not merged.
    fSession->fForms.clear();
    for (int i = 0; i < 300; ++i)
        fSession->fForms.push_back(std::u16string(64, static_cast<char16_t>(u'A' + i % 26)));
    removeItem(edited(), setting::resolutionGroup);
    ASSERT_NE(openPaper(), nullptr);
    EXPECT_EQ(SendMessageW(item(2015), CB_GETCOUNT, 0, 0), 300);
    EXPECT_EQ(text(2014), "216 by 279 mm.") << "measured at 600 dots per inch";
    DestroyWindow(fPage->window());
    // Without the media pool no limits are known. They read as 0, which must not make every paper
    // too large, so Letter still counts as inside. Its size text is empty, and the page must open
    // all the same.
    removeItem(device(), setting::mediaPool);
    removeItem(device(), setting::pageTabCount);
    GCustomPaperFeature custom(fContext.get());
    EXPECT_EQ(custom.maxWidth(), 0u);
    EXPECT_EQ(custom.minHeight(), 0u);
    GPaperSizeFeature size(fContext.get());
    EXPECT_EQ(size.isOutsideLimits(1), 0);
    EXPECT_EQ(size.sizeText(1), u"");
    ASSERT_NE(openPaper(), nullptr);
}

}  // namespace
