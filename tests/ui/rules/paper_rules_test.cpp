/*
 * Checks the paper rules by running rows of settings through the sheet fixture and comparing how
 * they settle. A row holds the settings before the sheet opens, the change then made, the queued
 * answers to questions, and the questions, settings and locks expected. Each row runs twice: once
 * as a change on an open sheet, and once with the changed settings already in place at opening.
 * The single tests after the tables alter the device, the forms or the assignments themselves.
 * They do most of that before opening the sheet, because opening already runs the rules once.
 */
#include "ui/rules/paper_rules.h"

#include "framework/device/form_to_tray_database.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "tests/ui/rules/rules_fixture.h"
#include "ui/pages/paper_source.h"

#include <algorithm>

namespace {

using namespace setting;

using PaperRules = RulesTest;

// With manualDuplexAllowed at 1, a paper type that cannot be duplexed raises question 5101. OK
// keeps the type and gives up duplex; Cancel undoes the change just made. Labels written over
// Plain with duplex at 1 therefore ends as Labels with duplex 0 and reason 5112, or as Plain with
// duplex still 1. With manualDuplexAllowed at 0 nothing is asked, duplex keeps its value and both
// locks read 2.
std::vector<RuleCase> duplexCases() {
    // The braces of a row are, in order: settings given before opening, writes made together in
    // one loop, answers queued, question ids expected, settings expected and private items
    // expected. A number after them sets formSupport for that row.
    const std::vector<RuleCase> cases = {
        {"manual duplexing not allowed hides duplex without a question",
         {{manualDuplexAllowed, 0}, {duplex, 1}, {mediaType, std::string("Plain")}},
         {{mediaType, std::string("Labels")}},
         {},
         {},
         {{duplex, 1}, {mediaType, std::string("Labels")}},
         {{manualDuplexLock, 2}, {manualDuplexSecondLock, 2},
          {manualDuplexReason, 0}}},
        {"Labels with duplex on, OK: duplex off and locked",
         {{manualDuplexAllowed, 1}, {duplex, 1}, {mediaType, std::string("Plain")}},
         {{mediaType, std::string("Labels")}},
         {kOk},
         {5101},
         {{duplex, 0}, {mediaType, std::string("Labels")}},
         {{manualDuplexLock, 1}, {manualDuplexSecondLock, 1},
          {manualDuplexReason, 5112}}},
        {"Labels with duplex on, Cancel: the type comes back",
         {{manualDuplexAllowed, 1}, {duplex, 1}, {mediaType, std::string("Plain")}},
         {{mediaType, std::string("Labels")}},
         {kCancel},
         {5101},
         {{duplex, 1}, {mediaType, std::string("Plain")}},
         {{manualDuplexLock, 0}, {manualDuplexReason, 0}}},
        {"duplex turned on over Transparency asks too",
         {{manualDuplexAllowed, 1}, {duplex, 0}, {mediaType, std::string("Transparency")}},
         {{duplex, 1}},
         {kOk},
         {5101},
         {{duplex, 0}},
         {{manualDuplexLock, 1}, {manualDuplexReason, 5112}}},
    };
    return cases;
}

// The question id depends on which setting was changed: 5103 when the type is picked for a tray
// that refuses it, 5105 when the tray is picked under such a type. For sizes the pair is 5104 and
// 5106. OK ends in Tray 1 with its lock at 1, while Cancel restores the value before the write. A
// tray that is not installed, such as 9, is different: it becomes 19 without a question and
// without a lock.
std::vector<RuleCase> trayCases() {
    // Rows that share a start show what formSupport 2 changes. Writing A5 (11) over Letter in tray
    // 3 passes with 2 and asks 5104 without it. The value does not help an envelope (20) in tray
    // 3, nor A5 in tray 2 when optionalSourcesCode is 7; both still ask 5104 and move to Tray 1.
    const std::vector<RuleCase> cases = {
        {"Transparency picked for tray 5, OK: Tray 1",
         {{paperSource, 5}, {paperSize, 28}, {mediaType, std::string("Plain")}},
         {{mediaType, std::string("Transparency")}},
         {kOk},
         {5103},
         {{paperSource, 1}, {mediaType, std::string("Transparency")}},
         {{firstSourceLock, 1}}},
        {"Transparency picked for tray 5, Cancel: nothing changes",
         {{paperSource, 5}, {paperSize, 28}, {mediaType, std::string("Plain")}},
         {{mediaType, std::string("Transparency")}},
         {kCancel},
         {5103},
         {{paperSource, 5}, {mediaType, std::string("Plain")}},
         {{firstSourceLock, 0}}},
        {"tray 5 picked under Transparency: OK only, then Tray 1",
         {{paperSource, 19}, {mediaType, std::string("Transparency")}},
         {{paperSource, 5}},
         {kOk},
         {5105},
         {{paperSource, 1}, {mediaType, std::string("Transparency")}},
         {{firstSourceLock, 1}}},
        {"the other pages' tray is checked with their type",
         {{otherPagesPaperSource, 5}, {differentFirstPage, 1}, {otherPagesMediaType, std::string("Plain")}},
         {{otherPagesMediaType, std::string("Transparency")}},
         {kOk},
         {5103},
         {{otherPagesPaperSource, 1}},
         {{otherSourceLock, 1}, {firstSourceLock, 0}}},
        {"Tray 1 never asks",
         {{paperSource, 1}, {mediaType, std::string("Plain")}},
         {{mediaType, std::string("Transparency")}, {paperSize, 20}},
         {},
         {},
         {{paperSource, 1}},
         {{firstSourceLock, 0}}},
        {"an envelope in tray 3 is refused even as a custom size",
         {{paperSource, 3}, {paperSize, 1}},
         {{paperSize, 20}},
         {kOk},
         {5104},
         {{paperSource, 1}, {paperSize, 20}},
         {{firstSourceLock, 1}},
         2},
        {"an A5 custom size passes in tray 3",
         {{paperSource, 3}, {paperSize, 1}},
         {{paperSize, 11}},
         {},
         {},
         {{paperSource, 3}, {paperSize, 11}},
         {{firstSourceLock, 0}},
         2},
        {"A5 not treated as custom is refused in tray 3, Cancel",
         {{paperSource, 3}, {paperSize, 1}},
         {{paperSize, 11}},
         {kCancel},
         {5104},
         {{paperSource, 3}, {paperSize, 1}},
         {{firstSourceLock, 0}}},
        {"Tray 2 with options code 7 takes the standard sizes only",
         {{paperSource, 2}, {optionalSourcesCode, 7}, {paperSize, 1}},
         {{paperSize, 11}},
         {kOk},
         {5104},
         {{paperSource, 1}},
         {{firstSourceLock, 1}},
         2},
        {"tray 5 picked for Letter: OK only, then Tray 1",
         {{paperSource, 19}, {paperSize, 1}},
         {{paperSource, 5}},
         {kOk},
         {5106},
         {{paperSource, 1}, {paperSize, 1}},
         {{firstSourceLock, 1}}},
        {"fit to checks the target size",
         {{paperSource, 5}, {paperSize, 28}, {fitToPaper, 0}, {fitPaperSize, 1}, {largePaperAllowed, 1}},
         {{fitToPaper, 1}},
         {kOk},
         {5104},
         {{paperSource, 1}},
         {{firstSourceLock, 1}}},
        {"a size without media cannot be measured and passes in tray 3",
         {{paperSource, 3}, {paperSize, 1}},
         {{paperSize, 17}},
         {},
         {},
         {{paperSource, 3}, {paperSize, 17}},
         {{firstSourceLock, 0}},
         2},
        {"a tray no longer installed becomes automatic",
         {{paperSource, 2}},
         {{paperSource, 9}},
         {},
         {},
         {{paperSource, 19}},
         {{firstSourceLock, 0}}},
    };
    return cases;
}

// Papers and trays as the model and the Paper page number them: Tray 1 (1)
// is the multi-purpose tray, Tray 2 (2) and Tray 3 (3) the cassettes, 5 the
// envelope feeder; Letter 1, Legal 5, Executive 7, A4 9, A5 11, B5 (JIS) 13,
// the envelopes #10 20, DL 27, C5 28 and Monarch 37. Each size is chosen
// while B5 (JIS), which every tray takes, is the paper.
std::vector<RuleCase> trayPairCases() {
    // The flag refused picks between two whole outcomes below, so a new pair needs only its
    // numbers and that flag.
    const struct Pair {
        const char* name;
        SHORT tray;
        SHORT size;
        bool refused;
    } pairs[] = {
        {"A4 in Tray 1", 1, 9, false},          {"A5 in Tray 1", 1, 11, false},
        {"Envelope #10 in Tray 1", 1, 20, false}, {"A4 in Tray 2", 2, 9, false},
        {"Legal in Tray 2", 2, 5, false},       {"Executive in Tray 2", 2, 7, false},
        {"A5 in Tray 2", 2, 11, true},          {"Envelope DL in Tray 2", 2, 27, true},
        {"Letter in Tray 3", 3, 1, false},      {"A4 in Tray 3", 3, 9, false},
        {"Envelope C5 in Tray 3", 3, 28, true}, {"Envelope #10 in the feeder", 5, 20, false},
        {"Envelope DL in the feeder", 5, 27, false}, {"Envelope Monarch in the feeder", 5, 37, false},
        {"A4 in the envelope feeder", 5, 9, true}, {"Letter in the envelope feeder", 5, 1, true},
        {"A5 chosen by paper type", 19, 11, false},
    };
    std::vector<RuleCase> cases;
    for (const Pair& pair : pairs) {
        // The last four braces are answers, questions, settings and items. The first two stay
        // empty for an accepted pair, so an unexpected question fails the comparison. No
        // formSupport is given, which leaves the default that refuses A5 in the cassettes.
        RuleCase row{pair.name, {{paperSource, pair.tray}, {paperSize, 13}}, {{paperSize, pair.size}}, {}, {}, {}, {}};
        // The size stays and the tray gives way. A5 in Tray 2 starts as tray 2 with size 13, asks
        // 5104 once size 11 is written, and after OK ends as tray 1 with size 11 and the lock at
        // 1.
        if (pair.refused) {
            row.answers = {kOk};
            row.questions = {5104};
            row.expected = {{paperSource, 1}, {paperSize, pair.size}};
            row.items = {{firstSourceLock, 1}};
        } else {
            // The tray must come through untouched, which includes 19: the automatic source stays
            // automatic and is not resolved to a real tray.
            row.expected = {{paperSource, pair.tray}, {paperSize, pair.size}};
            row.items = {{firstSourceLock, 0}};
        }
        cases.push_back(row);
    }
    return cases;
}

// Size 8 is absent from the fixture's form codes, so it plays the size that is not offered. Its
// replacement is the fit-to target when fitToPaper is 0 and the target is not 0: target 5 gives
// size 5. Otherwise the locale's paper is used, written as kLocalePaper and exchanged for the
// session's own code in runCase. Only with fitToPaper and largePaperAllowed both at 1 does size 8
// stay.
std::vector<RuleCase> paperSizeCases() {
    // The size lock comes from comparing size and target while fit to is on: size 1 with target 9
    // locks with reason 5301, size 1 with target 1 does not. When fit to is turned off by the
    // fallback, the lock and its reason go back to 0 as well.
    const std::vector<RuleCase> cases = {
        {"a size not offered becomes the fit-to target",
         {{fitToPaper, 0}, {fitPaperSize, 5}, {paperSize, 1}},
         {{paperSize, 8}},
         {},
         {},
         {{paperSize, 5}},
         {{paperSizeLock, 0}}},
        {"with no target the locale's paper stands in, never paper 0",
         {{fitToPaper, 0}, {fitPaperSize, 0}, {paperSize, 1}},
         {{paperSize, 8}},
         {},
         {},
         {{paperSize, kLocalePaper}},
         {{paperSizeLock, 0}}},
        {"fit to without large-paper scaling falls back to the locale's paper",
         {{fitToPaper, 1}, {largePaperAllowed, 0}, {fitPaperSize, 9}, {paperSize, 1}},
         {{paperSize, 8}},
         {},
         {},
         {{paperSize, kLocalePaper}, {fitToPaper, 0}},
         {{paperSizeLock, 0}, {paperSizeReason, 0}}},
        {"fit to onto another offered size locks the size with 5301",
         {{fitToPaper, 0}, {largePaperAllowed, 0}, {fitPaperSize, 9}, {paperSize, 1}},
         {{fitToPaper, 1}},
         {},
         {},
         {{paperSize, 1}, {fitToPaper, 1}},
         {{paperSizeLock, 1}, {paperSizeReason, 5301}}},
        {"fit to onto the same size locks nothing",
         {{fitToPaper, 0}, {largePaperAllowed, 0}, {fitPaperSize, 1}, {paperSize, 1}},
         {{fitToPaper, 1}},
         {},
         {},
         {{paperSize, 1}, {fitToPaper, 1}},
         {{paperSizeLock, 0}, {paperSizeReason, 0}}},
        {"large-paper scaling keeps a size not offered",
         {{fitToPaper, 1}, {largePaperAllowed, 1}, {fitPaperSize, 1}, {paperSize, 1}},
         {{paperSize, 8}},
         {},
         {},
         {{paperSize, 8}, {fitToPaper, 1}},
         {{paperSizeLock, 1}, {paperSizeReason, 5301}}},
        {"options changed: their code is copied for the tray model",
         {{optionalSourcesCode, 7}, {trayModelSourcesCode, 0}},
         {{inputAccessory, std::string("PD4402B")}},
         {},
         {},
         {{trayModelSourcesCode, 7}},
         {}},
    };
    return cases;
}

// A class of its own carries the row parameter, because the plain tests on PaperRules have no row
// to supply.
class PaperRuleTable : public PaperRules, public testing::WithParamInterface<RuleCase> {};

TEST_P(PaperRuleTable, EndsInTheExpectedSettingsLocksAndQuestions) {
    runCase(GetParam());
}

// The row's writes are in the settings before the rules first run, so there is no earlier value to
// go back to. Only the number of passes and the printability of the result are checked here; the
// row's expected values belong to the other route.
TEST_P(PaperRuleTable, AFreshlyOpenedSheetSettlesWithinTheLoopLimit) {
    openWith(GetParam());
}

// A table runs only if it is instantiated, so a new one needs a line here with its own prefix.
// Test names carry the row's index, so inserting a row in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Duplex, PaperRuleTable, testing::ValuesIn(duplexCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Trays, PaperRuleTable, testing::ValuesIn(trayCases()), caseName);
INSTANTIATE_TEST_SUITE_P(TrayPairs, PaperRuleTable, testing::ValuesIn(trayPairCases()), caseName);
INSTANTIATE_TEST_SUITE_P(PaperSize, PaperRuleTable, testing::ValuesIn(paperSizeCases()), caseName);

TEST_F(PaperRules, FormsAreReadOncePerLoop) {
    openSheet();
    // Opening the sheet runs a loop of its own; zeroing the count here leaves only the reads made
    // by the change below.
    fSession->fEnumerations = 0;
    act({{paperSize, 9}, {fitPaperSize, 9}});
    // The loop must take more than one pass, or a single read of the forms would prove nothing
    // about sharing it between passes.
    EXPECT_GT(passes(), 1);
    EXPECT_EQ(fSession->fEnumerations, 1);
}

TEST_F(PaperRules, WithoutABinPoolNoTrayCountsAsUninstalled) {
    // This has to happen before the sheet opens, and must really remove something, or the test
    // would repeat the ordinary case. With the pool in place the same write of tray 9 ends as 19;
    // without it there is no list to judge the tray by and 9 stays.
    ASSERT_TRUE(removeItem(device(), 90));
    give({{paperSource, 2}});
    openSheet();
    act({{paperSource, 9}});
    EXPECT_EQ(questions(), std::vector<WORD>{});
    expectSettings({{paperSource, 9}});
}

// The Paper page once walked the trays apart from this rule: a tray the
// display-order list 1114 left out, or named twice, made the two disagree.
TEST_F(PaperRules, KeepsExactlyTheTraysThePaperPageOffers) {
    // In turn: a list of several trays, one that leaves trays out, one that names tray 3 twice,
    // one that names only a tray not installed, and an empty one.
    const std::vector<std::vector<SHORT>> orders = {{1, 2, 3}, {2}, {3, 3, 1}, {9}, {}};
    // The sheet stays open while the lists are exchanged, so the page's tray list and the rule
    // both have to follow the device as it is now.
    openSheet();
    for (const std::vector<SHORT>& entries : orders) {
        auto* list = new GAttributeComposite(trayOrderList);
        for (const SHORT code : entries)
            list->add(new GValueAttribute(code, 0));
        putItem(device(), list);
        std::vector<SHORT> offered;
        GPaperSourceFeature(fContext.get()).trayList(offered, nullptr);
        // Sorting a copy takes the display order out of the comparison but keeps duplicates, so a
        // tray offered twice still fails. The comparison relies on kInstalledTrays being in
        // ascending order.
        std::vector<SHORT> sorted = offered;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, kInstalledTrays) << "each installed tray once, list of " << entries.size();
        // Tray 4 is not installed; 5 would be refused for the paper size.
        for (const SHORT tray : {1, 2, 3, 4}) {
            act({{paperSource, tray}});
            const bool shown = std::find(offered.begin(), offered.end(), tray) != offered.end();
            // A tray the page offers is kept; one it does not offer, such as 4, ends as 19. The
            // constant is written as SHORT because a plain 19 would turn the conditional into an
            // int, while RuleValue holds its numbers as SHORT.
            EXPECT_EQ(valueOf(paperSource), RuleValue(shown ? tray : SHORT{19})) << "tray " << tray;
        }
    }
}

// An empty list of forms gives no ground for calling size 8 not offered, so it stays. With forms
// present and the same fit-to settings, the rule would replace it with the target, 9.
TEST_F(PaperRules, WithoutFormsNoPaperSizeIsCorrected) {
    fSession->fForms.clear();
    give({{fitToPaper, 0}, {fitPaperSize, 9}, {paperSize, 1}});
    openSheet();
    act({{paperSize, 8}});
    expectSettings({{paperSize, 8}});
}

// The callback gets the address of the code sought through its last argument. A result of 1 asks
// for the next name and leaves the code alone, as with Letter (1) when 9 is sought. A match
// returns 0 to stop and sets the code to 0, which is how the caller learns that it was found.
TEST_F(PaperRules, MediaNameCallbackStopsAtTheCodeSought) {
    std::int32_t sought = 9;
    const auto user = reinterpret_cast<unsigned long>(&sought);
    EXPECT_EQ(GPaperSizeConstraint::MediaNameCallback(0, 1, u"Letter", user), 1);
    EXPECT_EQ(sought, 9);
    EXPECT_EQ(GPaperSizeConstraint::MediaNameCallback(0, 9, u"A4", user), 0);
    EXPECT_EQ(sought, 0);
}

// This lock marks the loop that moved the tray, not a lasting state. Transparency on tray 5 asks
// 5103, and OK gives tray 1 with the lock at 1.
TEST_F(PaperRules, BackCoverTrayLockIsClearedByTheNextLoop) {
    give({{backCoverTray, 5}, {backCoverMediaType, std::string("Plain")}});
    openSheet();
    act({{backCoverMediaType, std::string("Transparency")}}, {kOk});
    EXPECT_EQ(questions(), std::vector<WORD>{5103});
    EXPECT_EQ(valueOf(backCoverTray), RuleValue(SHORT{1}));
    EXPECT_EQ(item(backCoverTrayLock), 1);
    // The write has nothing to do with the back cover; any finished loop is enough to drop the
    // lock.
    act({{paperSize, 9}});
    EXPECT_EQ(item(backCoverTrayLock), 0);
}

TEST_F(PaperRules, AssignmentsKeepBothTraysAutomaticInEveryPass) {
    auto* database = new GFormToTrayDatabase(formToTrayDatabase);
    // The single assignment names A4 (9) and type id 11102, which is Plain. It leaves Letter, the
    // size given below, without an assignment.
    database->assign(2, 9, 11102);
    putItem(edited(), database);
    give({{paperSource, 3},
          {otherPagesPaperSource, 2},
          {differentFirstPage, 1},
          {paperSize, 1},
          {mediaType, std::string("Plain")},
          {otherPagesMediaType, std::string("Labels")}});
    openSheet();
    // Letter is not assigned: the first assigned form takes its place. The
    // types are checked against the size the pass began with, so even the
    // assigned type becomes any type.
    expectSettings({{paperSource, 19},
                    {otherPagesPaperSource, 19},
                    {paperSize, 9},
                    {mediaType, std::string("")},
                    {otherPagesMediaType, std::string("")}});
    expectItems({{firstSourceLock, 1}, {otherSourceLock, 1}});
    // Writes made on the settled sheet are overruled within the same loop and without a question:
    // tray 3 returns to 19, and Bond gives way just as Plain did at opening.
    act({{paperSource, 3}, {mediaType, std::string("Bond")}});
    expectSettings({{paperSource, 19}, {otherPagesPaperSource, 19}, {mediaType, std::string("")}});
    expectItems({{firstSourceLock, 1}, {otherSourceLock, 1}});
}

// The match is exact in case: Plain gives 11102, while plain falls through to 11144, the same id
// an unknown name such as Glossy gets.
TEST(PaperRuleTables, TypeNamesMapToTheirStringIds) {
    const std::vector<std::pair<std::string, SHORT>> cases = {
        {"", 11101},        {"Plain", 11102},   {"Preprinted", 11103}, {"Letterhead", 11104},
        {"Transparency", 11105}, {"Prepunched", 11106}, {"Labels", 11107}, {"Bond", 11108},
        {"Recycled", 11109}, {"Color", 11110},  {"Card Stock", 11111}, {"Rough", 11112},
        {"plain", 11144},   {"Glossy", 11144},
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ(GFormToTrayConstraint::typeStringId(name), id) << name;
}

}  // namespace
