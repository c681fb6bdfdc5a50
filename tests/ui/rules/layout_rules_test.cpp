/*
 * Checks the rules that keep layout, stapling and output bin settings consistent, and the placing
 * of controls on one property page. Two functions build tables of cases, and a parameterised
 * fixture runs each case twice: once applying its change and comparing the outcome, once only
 * opening the sheet with it. A separate table calls the bin constraint's refusal functions
 * directly, without a sheet. The last fixture creates a real dialog window, attaches a page object
 * to it and measures where the rules put the controls.
 */
#include "tests/support/build_paths.h"
#include "ui/rules/layout_rules.h"

#include "framework/device/accessory_names.h"
#include "framework/settings/setting_ids.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "platform/win32/resource_modules.h"
#include "ui/sheet/property_page.h"
#include "ui/sheet/resource_module.h"
#include "tests/ui/rules/rules_fixture.h"

namespace {

using namespace setting;

const std::string kMailbox = accessory::kMailboxWithStapler;
const std::string kBookletMaker = accessory::kBookletMaker;
const std::string kEightBins = accessory::kEightBinMailbox;
const std::string kSevenBins = accessory::kSevenBinMailbox;
// The value runs opposite to the setting: staple 1 expects the line with 0, staple 0 the line with
// 1. The blank and the line end belong to the string that extraPjlText is compared with.
const std::string kStapleOnLine = "@PJL SET OUTBINPROCESS =0 \r\n";
const std::string kStapleOffLine = "@PJL SET OUTBINPROCESS =1 \r\n";

/// Duplex on with a duplex unit, on Letter: booklet printing is possible.
const std::vector<RuleSetting> kDuplexOn = {{duplexUnitInstalled, 1}, {duplex, 1}, {paperSize, 1}};

// Takes the base by value, so kDuplexOn itself stays as it is. The additions go behind the base
// and nothing is merged: kDuplexOn with booklet gives four settings, and a setting named in both
// would be listed twice.
std::vector<RuleSetting> with(std::vector<RuleSetting> base, const std::vector<RuleSetting>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// A row holds, in order, its name, the starting settings, the change, the answers to give, the
// questions expected, the settings expected and the locks expected. A lock is 0 for open, 1 for
// locked with a reason and 2 for hidden. The reason tells which feature did the locking: 5109
// pages per sheet, 5108 scaling, 5115 booklet, 5135 fit to, 5110 TrueType as bitmaps. Turning on
// two pages per sheet, for example, locks the other three with 5109 and leaves pagesPerSheetLock
// at 0.
std::vector<RuleCase> layoutCases() {
    // No row here asks a question, so both lists in the middle are empty. A refused booklet is
    // switched off without asking and duplex goes from 1 to 2 with it, as on A5. Two rows share
    // the same start and change, a booklet with no way to print duplex: the first looks at booklet
    // itself, the second makes sure that the booklet, on for a moment, leaves no 5115 lock behind
    // on the other features.
    return {
        {"two pages per sheet lock scaling, fit to and booklet with 5109",
         kDuplexOn,
         {{pagesPerSheet, 2}},
         {},
         {},
         {{pagesPerSheet, 2}},
         {{scalingLock, 1}, {scalingReason, 5109}, {fitToLock, 1}, {fitToReason, 5109},
          {bookletLock, 1}, {bookletReason, 5109}, {pagesPerSheetLock, 0}, {pagesPerSheetReason, 0}}},
        {"150 % locks pages per sheet, fit to and booklet with 5108",
         kDuplexOn,
         {{scalingPercent, 150}},
         {},
         {},
         {{scalingPercent, 150}},
         {{pagesPerSheetLock, 1}, {pagesPerSheetReason, 5108}, {fitToLock, 1}, {fitToReason, 5108},
          {bookletLock, 1}, {bookletReason, 5108}, {scalingLock, 0}}},
        {"booklet on locks pages per sheet, scaling and fit to with 5115",
         kDuplexOn,
         {{booklet, 1}},
         {},
         {},
         {{booklet, 1}, {duplex, 1}},
         {{pagesPerSheetLock, 1}, {pagesPerSheetReason, 5115}, {scalingLock, 1}, {scalingReason, 5115},
          {fitToLock, 1}, {fitToReason, 5115}, {bookletLock, 0}, {bookletReason, 0}}},
        {"fit to on locks pages per sheet and scaling with 5135",
         with(kDuplexOn, {{fitPaperSize, 1}}),
         {{fitToPaper, 1}},
         {},
         {},
         {{fitToPaper, 1}},
         {{pagesPerSheetLock, 1}, {pagesPerSheetReason, 5135}, {scalingLock, 1}, {scalingReason, 5135},
          {bookletLock, 1}, {bookletReason, 5135}}},
        {"TrueType as bitmaps locks the layout features with 5110",
         kDuplexOn,
         {{trueTypeAsBitmaps, 1}},
         {},
         {},
         {{trueTypeAsBitmaps, 1}},
         {{pagesPerSheetReason, 5110}, {scalingReason, 5110}, {fitToReason, 5110}, {bookletReason, 5110}}},
        {"duplex off turns booklet off and locks it with 11902",
         with(kDuplexOn, {{booklet, 1}}),
         {{duplex, 0}},
         {},
         {},
         {{booklet, 0}, {duplex, 0}},
         {{bookletLock, 1}, {bookletReason, 11902}}},
        {"booklet on A5 is refused with 5116",
         kDuplexOn,
         {{paperSize, 11}, {booklet, 1}},
         {},
         {},
         {{booklet, 0}, {duplex, 2}},
         {{bookletLock, 1}, {bookletReason, 5116}}},
        {"no duplex unit and no manual duplexing hide booklet and turn it off",
         {{duplexUnitInstalled, 0}, {manualDuplexAllowed, 0}, {duplex, 1}, {paperSize, 1}},
         {{booklet, 1}},
         {},
         {},
         {{booklet, 0}, {duplex, 2}},
         {{bookletLock, 2}}},
        {"a booklet its own rule turns off leaves the other layout features unlocked",
         {{duplexUnitInstalled, 0}, {manualDuplexAllowed, 0}, {duplex, 1}, {paperSize, 1}},
         {{booklet, 1}},
         {},
         {},
         {{booklet, 0}},
         {{pagesPerSheetLock, 0}, {pagesPerSheetReason, 0}, {scalingLock, 0}, {scalingReason, 0},
          {fitToLock, 0}, {fitToReason, 0}}},
        {"manual duplexing keeps booklet available",
         {{duplexUnitInstalled, 0}, {manualDuplexAllowed, 1}, {duplex, 1}, {paperSize, 1}},
         {{booklet, 1}},
         {},
         {},
         {{booklet, 1}, {duplex, 1}},
         {{bookletLock, 0}}},
        {"stapling on the booklet maker's bin sends the booklet there",
         with(kDuplexOn, {{staplerInstalled, 1}, {outputAccessory, kBookletMaker}, {outputBin, 1}}),
         {{staple, 1}},
         {},
         {},
         {{outputBin, 4}, {bookletStacking, 1}, {extraPjlText, kStapleOnLine}},
         {{stapleLock, 0}, {stapleReason, 0}}},
    };
}

// Staple and bin follow each other, and the one just changed wins. With the mailbox, staple 1
// moves bin 1 to 3, picking bin 3 sets staple to 1, and picking bin 1 sets it to 0. With the
// booklet maker the stapler's bin is 4, and turning staple off leaves the bin there. Where paper
// and bin clash, a question decides: OK keeps the new paper and corrects the rest, Cancel brings
// the old paper back.
std::vector<RuleCase> stapleAndBinCases() {
    // Answers and questions pair up by position. For A5 in the stapler's bin, a Cancel on 5140
    // restores Letter, which removes the second conflict, so 5118 is not asked. OK and then Cancel
    // has to undo the first correction too: the bin returns from 1 to 3 and staple stays 1. The
    // later rows cover bins that the accessory lacks, where bin 5 without an accessory becomes 1
    // without a question, and retention modes, where losing the disk turns 3 into 0 but leaves 2.
    return {
        {"stapling with the 5-bin mailbox moves the bin to 3 and advises",
         {{staplerInstalled, 1}, {outputAccessory, kMailbox}, {outputBin, 1}, {paperSize, 1}},
         {{staple, 1}},
         {},
         {},
         {{staple, 1}, {outputBin, 3}},
         {{stapleLock, 0}, {stapleReason, 5302}}},
        {"picking bin 1 turns stapling off",
         {{staplerInstalled, 1}, {outputAccessory, kMailbox}, {outputBin, 3}, {staple, 1}, {paperSize, 1}},
         {{outputBin, 1}},
         {},
         {},
         {{staple, 0}, {outputBin, 1}},
         {{stapleLock, 0}, {stapleReason, 0}}},
        {"picking the stapler bin turns stapling on",
         {{staplerInstalled, 1}, {outputAccessory, kMailbox}, {outputBin, 1}, {staple, 0}, {paperSize, 1}},
         {{outputBin, 3}},
         {},
         {},
         {{staple, 1}, {outputBin, 3}},
         {{stapleReason, 5302}}},
        {"with the booklet maker stapling belongs to bin 4",
         {{staplerInstalled, 1}, {outputAccessory, kBookletMaker}, {outputBin, 1}, {paperSize, 1}},
         {{staple, 1}},
         {},
         {},
         {{staple, 1}, {outputBin, 4}, {extraPjlText, kStapleOnLine}},
         {{stapleLock, 0}}},
        {"the booklet maker without stapling sends the other line",
         {{staplerInstalled, 1}, {outputAccessory, kBookletMaker}, {outputBin, 4}, {staple, 1}, {paperSize, 1}},
         {{staple, 0}},
         {},
         {},
         {{staple, 0}, {outputBin, 4}, {extraPjlText, kStapleOffLine}},
         {{stapleLock, 0}}},
        {"without a stapler staple is hidden, off and off its bin",
         {{staplerInstalled, 0}, {outputAccessory, kEightBins}, {outputBin, 5}, {paperSize, 1}},
         {{staple, 1}},
         {},
         {},
         {{staple, 0}, {outputBin, 5}},
         {{stapleLock, 2}}},
        // The bin rule runs first and refuses A5 in the stapler's bin; the
        // staple rule asks about the size before the bin would follow the
        // stapler, so each conflict is asked about once.
        {"stapling A5 with the mailbox asks 5140, then 5118; OK turns it off",
         {{staplerInstalled, 1}, {outputAccessory, kMailbox}, {outputBin, 3}, {staple, 1}, {paperSize, 1}},
         {{paperSize, 11}},
         {kOk, kOk},
         {5140, 5118},
         {{staple, 0}, {paperSize, 11}, {outputBin, 1}},
         {{stapleLock, 1}, {stapleReason, 5116}, {outputBinLock, 1}, {outputBinReason, 5142}}},
        {"stapling A5 with the mailbox, Cancel on 5118 undoes both corrections",
         {{staplerInstalled, 1}, {outputAccessory, kMailbox}, {outputBin, 3}, {staple, 1}, {paperSize, 1}},
         {{paperSize, 11}},
         {kOk, kCancel},
         {5140, 5118},
         {{staple, 1}, {paperSize, 1}, {outputBin, 3}},
         {{stapleLock, 0}, {stapleReason, 5302}, {outputBinLock, 0}}},
        {"Transparency while stapling with the mailbox asks 5141, then 5138, once each",
         {{staplerInstalled, 1},
          {outputAccessory, kMailbox},
          {outputBin, 3},
          {staple, 1},
          {paperSize, 1},
          {mediaType, std::string("Plain")}},
         {{mediaType, std::string("Transparency")}},
         {kOk, kOk},
         {5141, 5138},
         {{staple, 0}, {outputBin, 1}},
         {{stapleLock, 1}, {stapleReason, 5145}, {outputBinLock, 1}, {outputBinReason, 5143}}},
        {"stapling A5 with the mailbox, Cancel: Letter comes back",
         {{staplerInstalled, 1}, {outputAccessory, kMailbox}, {outputBin, 3}, {staple, 1}, {paperSize, 1}},
         {{paperSize, 11}},
         {kCancel},
         {5140},
         {{staple, 1}, {paperSize, 1}, {outputBin, 3}},
         {{stapleLock, 0}, {stapleReason, 5302}, {outputBinLock, 0}}},
        {"Transparency with a mailbox asks 5141 and forces bin 1",
         {{outputAccessory, kEightBins}, {outputBin, 5}, {mediaType, std::string("Plain")}, {paperSize, 1}},
         {{mediaType, std::string("Transparency")}},
         {kOk},
         {5141},
         {{outputBin, 1}, {mediaType, std::string("Transparency")}},
         {{outputBinLock, 1}, {outputBinReason, 5143}}},
        {"Transparency with a mailbox, Cancel: the type comes back",
         {{outputAccessory, kEightBins}, {outputBin, 5}, {mediaType, std::string("Plain")}, {paperSize, 1}},
         {{mediaType, std::string("Transparency")}},
         {kCancel},
         {5141},
         {{outputBin, 5}, {mediaType, std::string("Plain")}},
         {{outputBinLock, 0}, {outputBinReason, 0}}},
        {"11x17 in a 7-bin mailbox bin asks 5140",
         {{outputAccessory, kSevenBins}, {outputBin, 5}, {paperSize, 1}},
         {{paperSize, 17}},
         {kOk},
         {5140},
         {{outputBin, 1}},
         {{outputBinLock, 1}, {outputBinReason, 5142}}},
        {"11x17 passes in an 8-bin mailbox bin",
         {{outputAccessory, kEightBins}, {outputBin, 5}, {paperSize, 1}},
         {{paperSize, 17}},
         {},
         {},
         {{outputBin, 5}},
         {{outputBinLock, 0}}},
        {"without an output accessory a bin above 2 falls back to 1",
         {{outputAccessory, std::string("")}, {outputBin, 1}},
         {{outputBin, 5}},
         {},
         {},
         {{outputBin, 1}},
         {}},
        {"the 2500-sheet stacker has only the standard bins",
         {{outputAccessory, std::string("2500SHEET OUTPUT TRAY")}, {outputBin, 2}},
         {{outputBin, 4}},
         {},
         {},
         {{outputBin, 1}},
         {}},
        {"removing the disk ends job retention modes 1 and 3",
         {{hardDiskInstalled, 1}, {jobRetentionMode, 3}},
         {{hardDiskInstalled, 0}},
         {},
         {},
         {{jobRetentionMode, 0}},
         {}},
        {"job retention mode 2 needs no disk",
         {{hardDiskInstalled, 1}, {jobRetentionMode, 2}},
         {{hardDiskInstalled, 0}},
         {},
         {},
         {{jobRetentionMode, 2}},
         {}},
    };
}

// Joins the rules fixture with the case parameter, so both tests below run on the rows of both
// tables.
class LayoutRuleTable : public RulesTest, public testing::WithParamInterface<RuleCase> {};

TEST_P(LayoutRuleTable, EndsInTheExpectedSettingsLocksAndQuestions) {
    runCase(GetParam());
}

// Takes the same rows but makes no change of its own. Since staple and bin each correct the other,
// rules that disagreed would keep triggering one another until the loop limit.
TEST_P(LayoutRuleTable, AFreshlyOpenedSheetSettlesWithinTheLoopLimit) {
    openWith(GetParam());
}

// The prefixes keep the two instantiations of this suite apart. caseName supplies the test names,
// and GoogleTest requires them to be unique within one instantiation, so a new row needs a name
// that doesn't come out like another's.
INSTANTIATE_TEST_SUITE_P(Layout, LayoutRuleTable, testing::ValuesIn(layoutCases()), caseName);
INSTANTIATE_TEST_SUITE_P(StapleAndBins, LayoutRuleTable, testing::ValuesIn(stapleAndBinCases()), caseName);

// Sizes by form id: Letter 1, Legal 5, Executive 7, A4 9, A5 11, B5 (JIS)
// 13, 11x17 17; 23 is an envelope, not A4.
TEST(LayoutRuleTables, BinsRefuseHeavyTypesAndLargeSizesAboveTheStandardBins) {
    // The bin is signed because negative numbers occur too. They are not treated as standard bins:
    // -1 refuses A5 with the booklet maker, just as bin 5 does.
    struct BinCase {
        SHORT bin;
        SHORT size;
        const char* accessory;
        bool refused;
    };
    const std::vector<BinCase> cases = {
        {1, 17, accessory::kSevenBinMailbox, false}, {2, 8, accessory::kEightBinMailbox, false},
        {3, 1, accessory::kEightBinMailbox, false},  {3, 5, accessory::kEightBinMailbox, false},
        {3, 9, accessory::kEightBinMailbox, false},  {3, 7, accessory::kEightBinMailbox, false},
        {3, 7, accessory::kSevenBinMailbox, true},   {5, 13, accessory::kSevenBinMailbox, true},
        {5, 13, accessory::kBookletMaker, false},    {5, 11, accessory::kBookletMaker, true},
        {5, 9, accessory::kSevenBinMailbox, false},  {5, 17, accessory::kSevenBinMailbox, true},
        {5, 17, accessory::kEightBinMailbox, false}, {5, 23, accessory::kEightBinMailbox, true},
        {-1, 11, accessory::kBookletMaker, true},
    };
    for (const BinCase& row : cases)
        EXPECT_EQ(GOutputBinConstraint::sizeRefused(row.bin, row.size, row.accessory), row.refused)
            << row.bin << " " << row.size << " " << row.accessory;
    // The type check takes no accessory. Transparency passes in bin 2, while in bin 3 the type
    // decides: Card Stock is refused and Plain is not.
    EXPECT_TRUE(GOutputBinConstraint::typeRefused(3, "Card Stock"));
    EXPECT_TRUE(GOutputBinConstraint::typeRefused(-2, "Labels"));
    EXPECT_FALSE(GOutputBinConstraint::typeRefused(2, "Transparency"));
    EXPECT_FALSE(GOutputBinConstraint::typeRefused(3, "Plain"));
}

// Returning 0 tells the dialog manager that the message was not handled, so its default processing
// applies and this procedure moves no control itself.
INT_PTR showLayoutAsIs(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

/// The Finishing page's controls on a window of their own; the page object
/// lays nothing out itself.
class FinishingLayout : public RulesTest {
protected:
    // The window has to exist before the page can be attached to it. Both use the number 3000, but
    // the window's template comes from the module loaded here, while the page is given
    // resourceModule().
    void SetUp() override {
        RulesTest::SetUp();
        fModule = loadDataModule(std::string(kRulesDataDir) + "/finishing_controls.rc");
        ASSERT_NE(fModule, nullptr);
        fWindow = CreateDialogParamW(fModule, MAKEINTRESOURCEW(3000), nullptr, showLayoutAsIs, 0);
        ASSERT_NE(fWindow, nullptr);
        // The page receives the addresses of fEntry and the context, so both have to outlive it.
        fPage = std::make_unique<GPropertyPage>(&fEntry, resourceModule(), 3000, fContext.get(), 0, 300);
        // Hands over the window made above, on which the measurements below are taken.
        fPage->setWindow(fWindow);
    }
    // Takes things down in reverse: the page before the window and the context it was given. This
    // also runs after a failed assertion in SetUp, when fPage and fWindow can still be null.
    void TearDown() override {
        fPage.reset();
        DestroyWindow(fWindow);
        RulesTest::TearDown();
    }

    /// The control's top edge below the anchor's top edge, in pixels.
    LONG offsetBelow(int control, int anchor) {
        RECT placed{};
        RECT above{};
        GetWindowRect(GetDlgItem(fWindow, control), &placed);
        GetWindowRect(GetDlgItem(fWindow, anchor), &above);
        return placed.top - above.top;
    }
    /// Dialog units down, in pixels.
    LONG pixels(LONG units) {
        RECT rect{0, 0, 0, units};
        MapDialogRect(fWindow, &rect);
        return rect.bottom;
    }

    HMODULE fModule = nullptr;
    HWND fWindow = nullptr;
    PROPSHEETPAGEW fEntry{};
    std::unique_ptr<GPropertyPage> fPage;
};

TEST_F(FinishingLayout, ControlsFollowTheirAnchorsAndMoveOnlyWhenTheirPlaceChanges) {
    // The stapler's absence has to be settled before the sheet opens, since it decides the first
    // gap: 12 units without a stapler, 18 with one.
    give({{staplerInstalled, 0}});
    openSheet(false, fPage.get());
    // Control, anchor and gap. The anchors form a chain from 3027 over 3015, 3019 and 3040 to
    // 3041, so the last one sits 12 + 16 + 12 + 10 = 50 units below the first. A gap of 0 means
    // that the tops are level.
    const std::vector<std::tuple<int, int, LONG>> gaps = {
        {3015, 3027, 12}, {3016, 3015, 0}, {3018, 3015, 0}, {3017, 3015, 1},
        {3019, 3015, 16}, {3040, 3019, 12}, {3041, 3040, 10},
    };
    for (const auto& [control, anchor, gap] : gaps)
        EXPECT_EQ(offsetBelow(control, anchor), pixels(gap)) << control;
    // 3041 ends the chain, so a shift of an earlier anchor would move it as well. Its move count
    // also catches a move to the same place, which the offsets would not show.
    const int moves = moveCount(GetDlgItem(fWindow, 3041));
    act({{scalingPercent, 150}});
    EXPECT_EQ(moveCount(GetDlgItem(fWindow, 3041)), moves) << "nothing moved";
    act({{staplerInstalled, 1}});
    EXPECT_EQ(offsetBelow(3015, 3027), pixels(18)) << "a stapler makes room";
    // The gap to its own anchor stays at 10 although 3015 has moved 6 units down, so 3041 has to
    // keep up with 3040.
    EXPECT_EQ(offsetBelow(3041, 3040), pixels(10));
}

}  // namespace
