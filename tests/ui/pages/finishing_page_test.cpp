/*
 * Checks how the finishing page and its feature classes turn choices for manual duplex, booklets,
 * pages per sheet and finishing options into stored settings, and how they read them back. Feature
 * tests work on the fixture's context without a window; page tests open the page, use its controls
 * by id and then compare settings, texts and enabled states. Values set behind an open page's back
 * need updateAll(1) before the controls are checked. Many tests run their rows on one object or
 * page, so a row can start from what the row before it left.
 */
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "tests/support/library_page.h"
#include "ui/pages/booklet.h"
#include "ui/pages/finishing_options.h"
#include "ui/pages/manual_duplex.h"
#include "ui/pages/page_builders.h"
#include "ui/pages/pages_per_sheet.h"
#include "ui/sheet/combo_control.h"

#include <vector>

namespace {

class FinishingPage : public LibraryPageTest {
protected:
    HWND openFinishing() {
        // Adapts the four-argument builder to the three arguments open() passes.
        return open([](PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) -> std::unique_ptr<GPropertyPage> {
            return buildFinishingPage(page, context, hasHelp, nullptr);
        });
    }
    void set(DWORD id, SHORT value) { ASSERT_TRUE(fContext->settingsView().setValue(id, value)) << id; }
    bool visible(int id) const { return IsWindowVisible(item(id)) != 0; }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != 0; }
    bool checked(int id) const { return IsDlgButtonChecked(fPage->window(), id) == BST_CHECKED; }
    // Returns the codes attached to the entries, in display order, so that offers can be compared
    // without their texts.
    std::vector<LPARAM> listData(int id) const {
        GComboControl list;
        list.bind(fPage->window(), static_cast<WORD>(id));
        std::vector<LPARAM> data;
        for (int i = 0; i < list.count(); ++i)
            data.push_back(list.itemData(i));
        return data;
    }
    /// The device takes 11x17 (21) and A3 (22).
    void addLargeMedia() {
        // The cast gives null if the device item is not a media pool, and the assertion then ends
        // the helper.
        auto* pool = dynamic_cast<GMediaPool*>(device()->findById(setting::mediaPool));
        ASSERT_NE(pool, nullptr);
        const GMedia* letter = pool->findMedia(1, 0, 600, 600);
        ASSERT_NE(letter, nullptr);
        // The model's own 11x17 and A3 lie beyond its largest paper (it
        // prints them scaled): this printer takes them as it takes Letter.
        for (const SHORT code : {17, 8})
            for (const LONG orientation : {0, 90, 180})
                for (const WORD resolution : {600, 1200, 300})
                    while (GMedia* own = pool->findMedia(code, orientation, resolution, resolution))
                        own->setMediaId(0x3FF0);
        // The loop above gives the model's own entries the id 0x3FF0 until findMedia no longer
        // finds any under the old code. The copies made here then are the ones found for 17 and 8,
        // and they carry Letter's properties apart from the id.
        for (const SHORT code : {17, 8}) {  // 11x17 and A3
            auto* large = new GMedia(*letter);
            large->setMediaId(code);
            pool->add(large);
        }
    }
    // Layout values lie inside a group that has to be selected before reading. -99 stands for a
    // missing group as well as a missing value and matches no expected result.
    int layoutValue(DWORD id) const {
        GSettingsView view = fContext->settingsView();
        int out = -99;
        return view.selectComposite(setting::pageLayoutGroup) && view.getValue(id, &out) ? out : -99;
    }
};

// The same choice needs a different binding when the page is turned: choice 1 stores duplex 2 at 0
// degrees but 1 at 90. Choices 3 and 4 repeat the bindings of 1 and 2 and add the straight paper
// path with output bin 2, so reading back has to look at the path as well to tell 3 from 1.
TEST_F(FinishingPage, ManualDuplexChoicesWriteTheBindingForTheOrientationAndReadBack) {
    GManualDuplexFeature duplex(fContext.get());
    // Bindings of choices 0 to 4 in portrait and in landscape.
    constexpr SHORT kPortraitBinding[] = {0, 2, 1, 2, 1};
    constexpr SHORT kLandscapeBinding[] = {0, 1, 2, 1, 2};
    for (const SHORT degrees : {0, 90, 180, 270}) {
        set(setting::orientation, degrees);
        const bool portrait = degrees == 0 || degrees == 180;
        for (SHORT choice = 0; choice <= 4; ++choice) {
            SCOPED_TRACE(testing::Message() << degrees << " degrees, choice " << choice);
            duplex.setValue(choice);
            EXPECT_EQ(value(setting::duplex), portrait ? kPortraitBinding[choice] : kLandscapeBinding[choice]);
            EXPECT_EQ(value(setting::straightPaperPath), choice >= 3 ? 1 : 0);
            EXPECT_EQ(value(setting::outputBin), choice >= 3 ? 2 : 1);
            EXPECT_EQ(duplex.value(), choice);
        }
    }
}

TEST_F(FinishingPage, ManualDuplexKeepsAnOutputBinChosenElsewhereWhileThePathStays) {
    GManualDuplexFeature duplex(fContext.get());
    set(setting::outputBin, 9);
    // These choices all leave the straight path off, so bin 9 survives. Switching the path on
    // writes bin 2 and switching it off writes 1; the earlier 9 is not brought back.
    for (const SHORT choice : {1, 2, 0}) {
        duplex.setValue(choice);
        EXPECT_EQ(value(setting::outputBin), 9) << choice;
    }
    duplex.setValue(3);
    EXPECT_EQ(value(setting::outputBin), 2);
    duplex.setValue(4);
    EXPECT_EQ(value(setting::outputBin), 2);
    duplex.setValue(1);
    EXPECT_EQ(value(setting::outputBin), 1);
}

TEST_F(FinishingPage, ManualDuplexOffAlsoTurnsBookletPrintingOff) {
    GManualDuplexFeature duplex(fContext.get());
    duplex.setValue(2);
    set(setting::booklet, 1);
    duplex.setValue(0);
    EXPECT_EQ(value(setting::booklet), 0);
    EXPECT_EQ(value(setting::duplex), 0);
}

TEST_F(FinishingPage, ManualDuplexBoxesFollowTheChoiceAndBooklet) {
    set(setting::manualDuplexAllowed, 3);
    ASSERT_NE(openFinishing(), nullptr);
    EXPECT_FALSE(checked(3011));
    EXPECT_FALSE(enabled(3012));
    EXPECT_FALSE(enabled(3042));
    // The three clicks go from off to choice 1, then 2, then 4: duplex 2, duplex 1, and finally
    // the straight path with its bin. The second and third boxes are disabled until the first is
    // ticked.
    ASSERT_TRUE(clickControl(item(3011)));
    EXPECT_EQ(value(setting::duplex), 2) << "portrait, on";
    ASSERT_TRUE(clickControl(item(3012)));
    EXPECT_EQ(value(setting::duplex), 1) << "portrait, flip pages up";
    ASSERT_TRUE(clickControl(item(3042)));
    EXPECT_EQ(value(setting::straightPaperPath), 1);
    EXPECT_EQ(value(setting::outputBin), 2);

    struct Case {
        SHORT degrees;
        bool flipTicked;
    };
    // With a booklet the flip box is disabled and its tick goes by orientation: clear at 0
    // degrees, set at 90, whatever was clicked before.
    for (const Case c : {Case{0, false}, Case{90, true}}) {
        set(setting::orientation, c.degrees);
        set(setting::booklet, 1);
        fPage->updateAll(1);
        EXPECT_FALSE(enabled(3012)) << c.degrees;
        EXPECT_EQ(checked(3012), c.flipTicked) << c.degrees;
    }
    set(setting::manualDuplexAllowed, 0);
    fPage->updateAll(1);
    for (const int id : {3011, 3012, 3042})
        EXPECT_FALSE(visible(id)) << id;
}

TEST_F(FinishingPage, BookletOffersFollowPaperSizeLargeMediaAndTheDevicesList) {
    GBookletFeature booklet(fContext.get());
    struct Case {
        SHORT paper;
        std::vector<SHORT> plain;
        std::vector<SHORT> large;
    };
    const Case cases[] = {
        {1, {0, 1, 5, 9}, {0, 1, 5, 9, 10, 2, 6}},
        {5, {0, 9}, {0, 9, 10}},
        {9, {0, 3, 7}, {0, 3, 7, 4, 8}},
    };
    // The plain offers must be checked before addLargeMedia, which changes the pool for the rest
    // of the test. The same feature object then gives the longer lists, so offers are worked out
    // anew on each call. For Letter, 10, 2 and 6 follow the plain ones.
    for (const Case& c : cases) {
        set(setting::paperSize, c.paper);
        EXPECT_EQ(booklet.offeredChoices(), c.plain) << c.paper;
    }
    addLargeMedia();
    for (const Case& c : cases) {
        set(setting::paperSize, c.paper);
        EXPECT_EQ(booklet.offeredChoices(), c.large) << c.paper;
    }
    // The device's own list: paper code, then its choices up to -1.
    auto* list = new GAttributeComposite(setting::bookletChoiceMap);
    // The device's list replaces the built-in offers. For paper 1 the result is 0 followed by 6,
    // 2, 5, 11 in the listed order; the 9 behind -1 is not read. A paper without an entry is left
    // with 0, off.
    for (const std::vector<SHORT>& entry : {std::vector<SHORT>{9, 3, -1}, std::vector<SHORT>{1, 6, 2, 5, 11, -1, 9}}) {
        auto* one = new GAttributeComposite(0);
        for (const SHORT number : entry)
            one->add(new GValueAttribute(number, 0));
        list->add(one);
    }
    putItem(device(), list);
    set(setting::paperSize, 1);
    EXPECT_EQ(booklet.offeredChoices(), (std::vector<SHORT>{0, 6, 2, 5, 11}));
    set(setting::paperSize, 5);
    EXPECT_EQ(booklet.offeredChoices(), std::vector<SHORT>{0}) << "no entry for the size";
}

TEST_F(FinishingPage, BookletOffersSkipLargeChoicesOfTheDevicesListWithoutLargeMedia) {
    auto* entry = new GAttributeComposite(0);
    // 6 and 2 need large media, which this device lacks, so 5 is all that remains beside off.
    for (const SHORT number : {1, 6, 2, 5, -1})
        entry->add(new GValueAttribute(number, 0));
    auto* list = new GAttributeComposite(setting::bookletChoiceMap);
    list->add(entry);
    putItem(device(), list);
    set(setting::paperSize, 1);
    EXPECT_EQ(GBookletFeature(fContext.get()).offeredChoices(), (std::vector<SHORT>{0, 5}));
}

TEST_F(FinishingPage, BookletChoicesWriteBindingAndSheetSize) {
    GBookletFeature booklet(fContext.get());
    // A choice stands for a binding and a sheet: 6 stores binding 2 and sheet 17, and reading back
    // finds 6 from that pair. Off and the unknown numbers 99 and -1 store binding 0 but leave the
    // sheet alone, so their rows expect the sheet of the row before, such as 13 after choice 14.
    struct Case {
        SHORT choice;
        int binding;
        int sheet;
        SHORT readBack;
    };
    set(setting::bookletPaperSize, 1);
    // Sheets by form id: 11x17 17, Legal 5, B5 (JIS) 13, A4 9.
    for (const Case c : {Case{6, 2, 17, 6}, Case{9, 1, 5, 9}, Case{14, 2, 13, 14}, Case{0, 0, 13, 0},
                         Case{3, 1, 9, 3}, Case{99, 0, 9, 0}, Case{-1, 0, 9, 0}}) {
        SCOPED_TRACE(c.choice);
        booklet.setValue(c.choice);
        EXPECT_EQ(value(setting::booklet), c.binding);
        EXPECT_EQ(value(setting::bookletPaperSize), c.sheet);
        EXPECT_EQ(booklet.value(), c.readBack);
    }
    set(setting::booklet, 1);
    set(setting::bookletPaperSize, 99);
    EXPECT_EQ(booklet.value(), 0) << "no choice has that sheet";
}

TEST_F(FinishingPage, BookletListShowsTheOffersAndWritesTheSelection) {
    ASSERT_NE(openFinishing(), nullptr);
    EXPECT_EQ(listData(3025), (std::vector<LPARAM>{0, 1, 5, 9}));
    EXPECT_EQ(text(3025), "Off");
    // The entry at index 2 carries choice 5, which is binding 2 on sheet 1.
    ASSERT_TRUE(selectItem(item(3025), 2));
    EXPECT_EQ(value(setting::booklet), 2);
    EXPECT_EQ(value(setting::bookletPaperSize), 1);
    EXPECT_EQ(text(3025), "Letter (Right Binding)");
}

// The layouts are 1, 2, 4, 6, 9 and 16. A count halfway between two goes to the larger, so 3 gives
// 4 and 5 gives 6; 12 is 3 away from 9 and 4 from 16, so it gives 9. Counts below 1 give 1 and
// large ones 16. Snapping needs no context, hence the null pointers.
TEST(PagesPerSheetCounts, TypedCountsSnapToTheNearestLayout) {
    GPagesPerSheetWrapper wrapper(std::make_unique<GPagesPerSheetFeature>(nullptr), nullptr);
    const std::pair<SHORT, SHORT> cases[] = {{0, 1},  {-5, 1}, {1, 1},  {2, 2},  {3, 4},  {4, 4},   {5, 6},
                                             {6, 6},  {7, 6},  {8, 9},  {9, 9},  {10, 9}, {12, 9},  {13, 16},
                                             {16, 16}, {17, 16}, {0x7FFF, 16}};
    for (const auto& [typed, count] : cases)
        EXPECT_EQ(wrapper.snapCount(typed), count) << typed;
}

TEST_F(FinishingPage, StepsGoThroughTheLayoutsBothWaysAndRoundTheEnds) {
    ASSERT_NE(openFinishing(), nullptr);
    GPagesPerSheetFeature model(fContext.get());
    struct Case {
        SHORT from;
        SHORT up;
        SHORT down;
    };
    for (const Case c : {Case{1, 2, 16}, Case{2, 4, 1}, Case{4, 6, 2}, Case{6, 9, 4}, Case{9, 16, 6}, Case{16, 1, 9}}) {
        for (const int delta : {1, -1}) {
            SCOPED_TRACE(testing::Message() << c.from << " by " << delta);
            model.setValue(c.from);
            // The model changed the setting without the page knowing; the refresh makes the
            // controls show the starting count before the click.
            fPage->updateAll(1);
            clickUpDown(item(3016), delta);
            EXPECT_EQ(layoutValue(setting::pagesPerSheet), delta > 0 ? c.up : c.down);
            EXPECT_EQ(text(3015), std::to_string(delta > 0 ? c.up : c.down));
        }
    }
}

TEST_F(FinishingPage, TypedPagesPerSheetSnapsAndBadEntriesKeepTheCount) {
    ASSERT_NE(openFinishing(), nullptr);
    struct Case {
        const char16_t* typed;
        int count;
    };
    // Rows build on each other: 5 snaps to 6, and the next three entries must keep that 6. -3 is
    // refused here although snapCount would turn it into 1, so bad text is sorted out before
    // snapping. 0 is accepted and becomes 1.
    for (const Case c : {Case{u"5", 6}, Case{u"x", 6}, Case{u"-3", 6}, Case{u"123456789012345678901234567890", 6},
                         Case{u"13", 16}, Case{u"", 16}, Case{u"0", 1}}) {
        SCOPED_TRACE(narrowText(c.typed, CP_UTF8));
        ASSERT_TRUE(typeText(item(3015), c.typed));
        leaveEdit(3015);
        EXPECT_EQ(layoutValue(setting::pagesPerSheet), c.count);
        EXPECT_EQ(text(3015), std::to_string(c.count));
    }
}

TEST_F(FinishingPage, OnePagePerSheetClearsAndDisablesBordersAndOrder) {
    ASSERT_NE(openFinishing(), nullptr);
    EXPECT_EQ(listData(3041), (std::vector<LPARAM>{0, 1, 2, 3})) << "string 11051 offers four layouts";
    for (const int id : {3019, 3040, 3041})
        EXPECT_FALSE(enabled(id)) << id;
    ASSERT_TRUE(typeText(item(3015), u"4"));
    leaveEdit(3015);
    for (const int id : {3019, 3040, 3041})
        EXPECT_TRUE(enabled(id)) << id;
    ASSERT_TRUE(clickControl(item(3019)));
    EXPECT_EQ(layoutValue(setting::nupBorders), 1);
    ASSERT_TRUE(selectItem(item(3041), 3));
    EXPECT_EQ(layoutValue(setting::nupPageOrder), 3);
    EXPECT_EQ(text(3041), "Down, then Left");

    ASSERT_TRUE(typeText(item(3015), u"1"));
    leaveEdit(3015);
    // The box is cleared on screen while the stored border setting stays 1.
    EXPECT_FALSE(checked(3019));
    for (const int id : {3019, 3040, 3041})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_EQ(layoutValue(setting::nupBorders), 1) << "the borders wait for the next layout";
}

TEST_F(FinishingPage, StapleAndSaverixWriteOneOrZero) {
    ASSERT_NE(openFinishing(), nullptr);
    for (const auto& [control, setting] : {std::pair{3027, setting::staple}, std::pair{3035, setting::saverix}}) {
        SCOPED_TRACE(control);
        ASSERT_TRUE(clickControl(item(control)));
        EXPECT_EQ(value(setting), 1);
        ASSERT_TRUE(clickControl(item(control)));
        EXPECT_EQ(value(setting), 0);
    }
}

// Three positions are possible: 46, 103 and 115. The group stands at 46 when the device allows
// manual duplex, unless a lock at level 2 takes it away, or when the duplex unit value is 1.
// Without manual duplex, a stapler, a binder or duplex unit value 2 gives 103, and with none of
// these it is 115. Lock level 1 changes nothing, and with a binder both locks at 2 still give 46.
TEST_F(FinishingPage, DocumentOptionsTopFollowsAccessoriesPermissionAndLocks) {
    struct Case {
        SHORT accessory;
        SHORT duplexUnit;
        SHORT binder;
        bool deviceAllows;
        SHORT bookletLock;
        SHORT duplexLock;
        int top;
    };
    const Case cases[] = {
        {0, 0, 0, true, 0, 0, 46},  {0, 0, 0, true, 2, 0, 115}, {0, 0, 0, true, 0, 2, 115},
        {0, 0, 0, true, 1, 1, 46},  {0, 0, 0, false, 0, 0, 115}, {1, 0, 0, false, 0, 0, 103},
        {0, 1, 0, false, 0, 0, 46}, {0, 2, 0, false, 0, 0, 103}, {0, 0, 1, true, 2, 2, 46},
        {0, 0, 1, false, 0, 0, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.accessory << c.duplexUnit << c.binder << c.deviceAllows << c.bookletLock
                                        << c.duplexLock);
        set(setting::staplerInstalled, c.accessory);
        set(setting::duplexUnitInstalled, c.duplexUnit);
        set(setting::binderInstalled, c.binder);
        fContext->privateView().setValue(setting::bookletLock, c.bookletLock);
        fContext->privateView().setValue(setting::manualDuplexSecondLock, c.duplexLock);
        // Whether the item exists is what counts, so it is put back with value 0. The loop removes
        // it until none is left, and a later row that allows manual duplex has to add it again.
        if (!c.deviceAllows)
            while (removeItem(device(), setting::manualDuplexAllowed)) {
            }
        else if (!fContext->deviceView().exists(setting::manualDuplexAllowed))
            putItem(device(), new GValueAttribute(0, setting::manualDuplexAllowed));
        EXPECT_EQ(GDocumentOptionsLayoutFeature(fContext.get()).groupTop(), c.top);
    }
}

TEST_F(FinishingPage, DocumentOptionsGroupMovesToItsTop) {
    while (removeItem(device(), setting::manualDuplexAllowed)) {
    }
    ASSERT_NE(openFinishing(), nullptr);
    // No manual duplex and no accessory gives 115 dialog units, converted here to the pixels in
    // which the placement reports the control's position.
    RECT expected{0, 115, 0, 0};
    MapDialogRect(fPage->window(), &expected);
    WINDOWPLACEMENT placement{};
    ASSERT_TRUE(GetWindowPlacement(item(3010), &placement));
    EXPECT_EQ(placement.rcNormalPosition.top, expected.top);
    EXPECT_TRUE(visible(3010));
}

}  // namespace
