/*
 * Drives the effects page through its real controls and compares what they show with what ends up
 * in the settings: scaling, fitting to a paper, watermarks. A test prepares the edited, private or
 * device settings, opens the page through the fixture, then clicks, types or scrolls by control
 * id. A setting written while the page is open reaches the controls with updateAll(1) or with the
 * next input the page handles. Some tests also work on a feature class directly, over the same
 * context as the page.
 */
#include "framework/settings/attribute_composite.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/painter.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "tests/support/library_page.h"
#include "ui/pages/page_builders.h"
#include "ui/pages/scaling_wrapper.h"
#include "ui/pages/wm_list_feature.h"
#include "ui/sheet/combo_control.h"
#include "winnt/services/setting_values.h"

#include <string>
#include <vector>

namespace {

class EffectsPage : public LibraryPageTest {
protected:
    HWND openEffects() { return open(buildEffectsPage); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != 0; }
    bool checked(int id) const { return IsDlgButtonChecked(fPage->window(), id) == BST_CHECKED; }
    // Sends what a scroll bar sends its parent: code in the low word, thumb position in the high
    // word, the bar's handle in lParam. The page has handled it when SendMessageW returns, so the
    // result can be read at once.
    void scroll(UINT code, WORD position = 0) {
        SendMessageW(fPage->window(), WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), position),
                     reinterpret_cast<LPARAM>(item(6023)));
    }
    // A failed ASSERT_TRUE ends this helper and marks the test as failed, but the calling test
    // runs on.
    void set(DWORD id, SHORT value) { ASSERT_TRUE(settings::setValue(edited(), id, value)) << id; }
    // Reads the entries in display order. Characters are cut to one char, so texts must be ASCII,
    // and an entry must fit the 300-character buffer because CB_GETLBTEXT is told no size.
    std::vector<std::string> comboTexts(int id) const {
        std::vector<std::string> out;
        const int count = static_cast<int>(SendMessageW(item(id), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            WCHAR buffer[300] = {};
            SendMessageW(item(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            std::string narrow;
            for (const WCHAR* c = buffer; *c; ++c)
                narrow.push_back(static_cast<char>(*c));
            out.push_back(narrow);
        }
        return out;
    }
    // Name and text get the same string. The edited settings must already hold a watermarkList.
    void addRecord(const std::string& name) {
        auto* entry = new GAttributeComposite(setting::watermarkRecord);
        entry->add(new GStringAttribute(RWCString(name.c_str(), name.size()), setting::watermarkName));
        entry->add(new GStringAttribute(RWCString(name.c_str(), name.size()), setting::watermarkText));
        edited()->findById(setting::watermarkList)->add(entry);
    }
    // Matches the whole text, case included, and selects by index. FALSE for a missing text fails
    // the caller's ASSERT_TRUE.
    int choose(const std::string& text) {
        const int count = static_cast<int>(SendMessageW(item(6011), CB_GETCOUNT, 0, 0));
        const std::vector<std::string> texts = comboTexts(6011);
        for (int i = 0; i < count; ++i)
            if (texts[static_cast<size_t>(i)] == text)
                return selectItem(item(6011), i);
        return FALSE;
    }
};

// With a range of 25 to 400 and a page of 10, the thumb can go no further than 400 - 10 + 1 = 391.
// That last stop has to stand for 400, or the thumb could never reach the maximum: 381 + 10 = 391
// becomes 400, while 380 + 10 stays 390. A line step from 395 still gives 396.
TEST_F(EffectsPage, TheScalingScrollBarAndEditStayWithinTheRange) {
    struct Case {
        const char* what;
        SHORT start;
        UINT code;
        WORD thumb;
        int expected;
    };
    const Case cases[] = {
        {"a page right from 380", 380, SB_PAGERIGHT, 0, 390},
        {"a page right from 381 reaches the last stop", 381, SB_PAGERIGHT, 0, 400},
        {"a line right from 395", 395, SB_LINERIGHT, 0, 396},
        {"a line left from 25", 25, SB_LINELEFT, 0, 25},
        {"a page left from 30", 30, SB_PAGELEFT, 0, 25},
        {"the thumb at 200", 100, SB_THUMBTRACK, 200, 200},
        {"the thumb at its last stop", 100, SB_THUMBPOSITION, 391, 400},
        {"another code keeps the value", 150, 8, 0, 150},
    };
    ASSERT_NE(openEffects(), nullptr);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    SendMessageW(item(6023), SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.nMin, 25);
    EXPECT_EQ(info.nMax, 400);
    EXPECT_EQ(info.nPage, 10u);
    // The start value goes into the setting alone while the bar stays where the last case left it.
    // So 395 gives 396 only if the page steps from the setting and not from the bar's position.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(setting::scalingPercent, c.start);
        scroll(c.code, c.thumb);
        EXPECT_EQ(value(setting::scalingPercent), c.expected);
        EXPECT_EQ(text(6021), std::to_string(c.expected));
        EXPECT_EQ(SendMessageW(item(6023), SBM_GETPOS, 0, 0), std::min(c.expected, 391));
    }
    ASSERT_TRUE(dragThumb(item(6023), 400));
    EXPECT_EQ(value(setting::scalingPercent), 400) << "the thumb stops at 391, which stands for the maximum";
}

TEST_F(EffectsPage, TypedScalingIsClampedAndTextIsIgnored) {
    // The page stays open, so the order of rows counts: 500 and 10 are clamped, 150 is taken, and
    // the three entries after it must leave 150 in place. -5 is refused like text, not raised to
    // 25.
    const std::pair<const char16_t*, int> cases[] = {{u"500", 400}, {u"10", 25}, {u"150", 150}, {u"abc", 150},
                                                     {u"", 150},    {u"-5", 150}};
    ASSERT_NE(openEffects(), nullptr);
    for (const auto& [typed, expected] : cases) {
        ASSERT_TRUE(typeText(item(6021), typed));
        leaveEdit(6021);
        EXPECT_EQ(value(setting::scalingPercent), expected);
        EXPECT_EQ(text(6021), std::to_string(expected));
    }
}

TEST_F(EffectsPage, WithoutAScalingRangeTheTypedValueStands) {
    ASSERT_TRUE(removeItem(device(), setting::scalingRange));
    ASSERT_NE(openEffects(), nullptr);
    ASSERT_TRUE(typeText(item(6021), u"250"));
    leaveEdit(6021);
    EXPECT_EQ(value(setting::scalingPercent), 250);
    ASSERT_TRUE(typeText(item(6021), u"0"));
    leaveEdit(6021);
    EXPECT_EQ(value(setting::scalingPercent), 1) << "at least 1 %";
}

TEST_F(EffectsPage, PrintingLegalOnLetterScalesTo78Percent) {
    set(setting::paperSize, 5);
    set(setting::fitPaperSize, 1);
    set(setting::scaleToFit, 1);
    // Legal is 8.5 by 14 inches, Letter 8.5 by 11. 11 / 14 is 0.7857, so the expected 78 means the
    // percentage is cut off, not rounded to 79.
    GScalingFeature scaling(fContext.get());
    EXPECT_EQ(scaling.fitPercentage(), 78) << "min(11 / 14, 8.5 / 8.5)";
    set(setting::scaleToFit, 0);
    EXPECT_EQ(scaling.fitPercentage(), 100) << "without fitting the document keeps its size";
}

TEST_F(EffectsPage, PrintDocumentOnOffersThePrintersFormsAndShowsTheFitting) {
    set(setting::paperSize, 5);
    set(setting::fitToPaper, 1);
    set(setting::scaleToFit, 1);
    ASSERT_NE(openEffects(), nullptr);
    EXPECT_EQ(fSession->fLastCheck, 1) << "only forms within the printer's sizes";
    EXPECT_EQ(comboTexts(6033), (std::vector<std::string>{"Letter", "A4"}));
    EXPECT_TRUE(checked(6024));
    EXPECT_TRUE(checked(6034));
    // Index 1 is A4 in the list checked above. The code that comes with the form is stored, not
    // the index.
    ASSERT_TRUE(selectItem(item(6033), 1));
    EXPECT_EQ(value(setting::fitPaperSize), 0x4001) << "the form's own code";
    EXPECT_TRUE(enabled(6033));
    EXPECT_TRUE(enabled(6034));
    clickControl(item(6024));
    EXPECT_EQ(value(setting::fitToPaper), 0);
    EXPECT_EQ(text(6021), "100");
    EXPECT_FALSE(enabled(6033));
}

TEST_F(EffectsPage, AnUnknownPaperShowsTheFullSize) {
    set(setting::paperSize, 5);
    set(setting::fitToPaper, 1);
    set(setting::scaleToFit, 1);
    set(setting::fitPaperSize, 999);
    // Opening the page writes a setting here: 999 matches no entry, so fitPaperSize becomes the
    // document's paper, 5.
    ASSERT_NE(openEffects(), nullptr);
    EXPECT_EQ(value(setting::fitPaperSize), 5) << "no item of that paper: the target is the document's";
    set(setting::paperSize, 999);
    set(setting::fitPaperSize, 998);
    // Now neither paper has a known size, so there is no ratio to work out and the text falls back
    // to 100.
    fPage->updateAll(1);
    EXPECT_EQ(text(6021), "100");
}

TEST_F(EffectsPage, PrintDocumentOnFollowsItsLockAndLargePaperScaling) {
    ASSERT_NE(openEffects(), nullptr);
    EXPECT_TRUE(enabled(6024));
    EXPECT_FALSE(enabled(6033)) << "off: no target to choose";
    clickControl(item(6024));
    EXPECT_EQ(value(setting::fitToPaper), 1);
    EXPECT_TRUE(enabled(6033));
    set(setting::largePaperAllowed, 1);
    set(setting::paperSize, 21);  // an envelope (#11), no large paper
    fPage->updateAll(1);
    EXPECT_TRUE(enabled(6024));
    set(setting::paperSize, 17);  // 11x17
    fPage->updateAll(1);
    EXPECT_FALSE(enabled(6024)) << "lock level 0, yet large paper is scaled anyway";
    fContext->privateView().setValue(setting::fitToLock, 2);
    fPage->updateAll(1);
    EXPECT_FALSE(IsWindowVisible(item(6033)));
}

// The record with the empty name gets no entry, so four records give three names after " (none)".
// The mode is 0 for a chosen watermark, 1 with the first-page box ticked and 2 for none.
TEST_F(EffectsPage, WatermarkNamesAreSortedWithoutRegardToCase) {
    addRecord("");
    addRecord("beta");
    addRecord("Alpha");
    addRecord("gamma");
    ASSERT_NE(openEffects(), nullptr);
    EXPECT_EQ(comboTexts(6011), (std::vector<std::string>{" (none)", "Alpha", "beta", "gamma"}));
    EXPECT_EQ(text(6011), " (none)");
    EXPECT_FALSE(enabled(6012)) << "nothing selected";
    EXPECT_FALSE(checked(6012));

    ASSERT_TRUE(choose("beta"));
    EXPECT_EQ(value(setting::watermarkMode), 0);
    EXPECT_EQ(value(setting::watermarkNumber), 999);
    EXPECT_EQ(settings::text(edited(), setting::watermarkSelection), "beta");
    EXPECT_TRUE(enabled(6012));
    clickControl(item(6012));
    EXPECT_EQ(value(setting::watermarkMode), 1);
    ASSERT_TRUE(choose("Alpha"));
    EXPECT_EQ(value(setting::watermarkMode), 1) << "first page only stays";
    EXPECT_TRUE(checked(6012));

    ASSERT_TRUE(choose(" (none)"));
    EXPECT_EQ(value(setting::watermarkMode), 2);
    EXPECT_EQ(value(setting::watermarkNumber), 0);
    EXPECT_EQ(settings::text(edited(), setting::watermarkSelection), "");
    EXPECT_FALSE(enabled(6012));
}

TEST_F(EffectsPage, AVanishedSelectionBecomesNone) {
    addRecord("Kept");
    settings::setText(edited(), setting::watermarkSelection, "Gone");
    set(setting::watermarkMode, 0);
    // The stored name has no record, so opening the page resets both mode and name. The settings
    // then agree with what the combo shows.
    ASSERT_NE(openEffects(), nullptr);
    EXPECT_EQ(text(6011), " (none)");
    EXPECT_EQ(value(setting::watermarkMode), 2);
    EXPECT_EQ(settings::text(edited(), setting::watermarkSelection), "");
}

TEST_F(EffectsPage, TheComboTakesAtMostThirtyNames) {
    for (int i = 0; i < 40; ++i)
        addRecord("Mark " + std::to_string(i));
    ASSERT_NE(openEffects(), nullptr);
    // Thirty of the forty names, plus the (none) entry.
    EXPECT_EQ(comboTexts(6011).size(), 31u);
}

TEST_F(EffectsPage, EditOkCommitsAndCancelReselects) {
    ASSERT_NE(openEffects(), nullptr);
    // The script is queued before the click because the click opens a modal dialog and returns
    // once that has closed.
    queueDialogScript([](HWND dialog) {
        ASSERT_TRUE(clickControl(GetDlgItem(dialog, 5003)));
        ASSERT_TRUE(typeText(GetDlgItem(dialog, 5006), u"Mine"));
        clickControl(GetDlgItem(dialog, IDOK));
    });
    ASSERT_TRUE(clickControl(item(6013)));
    EXPECT_EQ(settings::text(edited(), setting::watermarkSelection), "Mine");
    EXPECT_EQ(text(6011), "Mine");
    EXPECT_EQ(value(setting::watermarkMode), 0);
    EXPECT_EQ(edited()->findById(setting::watermarkList)->entries(), 5u);

    queueDialogScript([](HWND dialog) {
        ASSERT_TRUE(clickControl(GetDlgItem(dialog, 5003)));
        ASSERT_TRUE(typeText(GetDlgItem(dialog, 5006), u"Dropped"));
        clickControl(GetDlgItem(dialog, IDCANCEL));
    });
    ASSERT_TRUE(clickControl(item(6013)));
    EXPECT_EQ(settings::text(edited(), setting::watermarkSelection), "Mine");
    EXPECT_EQ(edited()->findById(setting::watermarkList)->entries(), 5u);
}

TEST_F(EffectsPage, NoPermissionDisablesEditing) {
    fContext->privateView().setValue(setting::permissionLock, 1);
    ASSERT_NE(openEffects(), nullptr);
    EXPECT_FALSE(enabled(6013));
}

TEST_F(EffectsPage, ScalingAndAFirstPageWatermarkChangeOnlyTheirGroups) {
    ASSERT_NE(openEffects(), nullptr);
    const std::unique_ptr<RgbSurface> plain = paintWindow(fPage->window());
    set(setting::scalingPercent, 150);
    GWMListFeature list(fContext.get());
    list.beginEdit();
    // The mode is set after the name, since selecting a watermark may write the mode itself, as
    // choosing one in the combo does.
    list.selectByName("Draft");
    set(setting::watermarkMode, 1);
    fPage->updateAll(1);
    const std::unique_ptr<RgbSurface> changed = paintWindow(fPage->window());
    ASSERT_TRUE(plain && changed);
    ASSERT_EQ(plain->width, changed->width);
    ASSERT_EQ(plain->height, changed->height);
    // The scaling and watermark groups: the left column from the top of
    // the first group to the bottom of the second, in dialog units.
    // The preview picture shows both changes too.
    RECT groups{7, 30, 155, 192};
    RECT preview{184, 7, 289, 112};
    // Dialog units depend on the dialog's font, so the page window converts both rectangles to
    // pixels.
    MapDialogRect(fPage->window(), &groups);
    MapDialogRect(fPage->window(), &preview);
    const auto within = [](const RECT& r, LONG x, LONG y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    LONG changes = 0;
    for (LONG y = 0; y < changed->height; ++y)
        for (LONG x = 0; x < changed->width; ++x)
            if (plain->at(x, y) != changed->at(x, y)) {
                ++changes;
                EXPECT_TRUE(within(groups, x, y) || within(preview, x, y)) << x << ", " << y;
                // Stops at the first stray pixel; a shifted control would otherwise report
                // thousands.
                if (::testing::Test::HasFailure())
                    return;
            }
    // Without this the test would also pass if the page had not changed at all.
    EXPECT_GT(changes, 0);
    EXPECT_EQ(text(6011), "Draft");
    EXPECT_TRUE(checked(6012));
}

void recordBar(HWND bar);
// The hook is a plain function without room for test data, so it hands the bar over through this
// global.
HWND gHookedBar = nullptr;
void recordBar(HWND bar) {
    gHookedBar = bar;
}

TEST_F(EffectsPage, TheScrollBarIsHookedOnlyWhereALibraryAsks) {
    ASSERT_NE(openEffects(), nullptr);
    EXPECT_EQ(gHookedBar, nullptr);
    DestroyWindow(fPage->window());
    // The hook belongs to the class, not to one page, so it is taken back right after opening. The
    // bar must have been reported by then, which means the page calls the hook while it is being
    // opened.
    GScalingWrapper::setScrollBarHook(recordBar);
    ASSERT_NE(openEffects(), nullptr);
    GScalingWrapper::setScrollBarHook(nullptr);
    EXPECT_EQ(gHookedBar, item(6023));
}

}  // namespace
