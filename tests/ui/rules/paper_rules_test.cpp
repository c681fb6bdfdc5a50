#include "ui/rules/paper_rules.h"

#include "framework/device/form_to_tray_database.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/value_attribute.h"
#include "tests/ui/rules/rules_fixture.h"
#include "ui/pages/paper_source.h"
#include "ui/sheet/private_ids.h"

#include <algorithm>

namespace {

constexpr DWORD kBackCoverTrayLock = 0x4000009B;

using PaperRules = RulesTest;

std::vector<RuleCase> duplexCases() {
    const std::vector<RuleCase> cases = {
        {"manual duplexing not allowed hides duplex without a question",
         {{245, 0}, {253, 1}, {261, std::string("Plain")}},
         {{261, std::string("Labels")}},
         {},
         {},
         {{253, 1}, {261, std::string("Labels")}},
         {{privateid::kManualDuplexLock, 2}, {privateid::kManualDuplexSecondLock, 2},
          {privateid::kManualDuplexReason, 0}}},
        {"Labels with duplex on, OK: duplex off and locked",
         {{245, 1}, {253, 1}, {261, std::string("Plain")}},
         {{261, std::string("Labels")}},
         {kOk},
         {5101},
         {{253, 0}, {261, std::string("Labels")}},
         {{privateid::kManualDuplexLock, 1}, {privateid::kManualDuplexSecondLock, 1},
          {privateid::kManualDuplexReason, 5112}}},
        {"Labels with duplex on, Cancel: the type comes back",
         {{245, 1}, {253, 1}, {261, std::string("Plain")}},
         {{261, std::string("Labels")}},
         {kCancel},
         {5101},
         {{253, 1}, {261, std::string("Plain")}},
         {{privateid::kManualDuplexLock, 0}, {privateid::kManualDuplexReason, 0}}},
        {"duplex turned on over Transparency asks too",
         {{245, 1}, {253, 0}, {261, std::string("Transparency")}},
         {{253, 1}},
         {kOk},
         {5101},
         {{253, 0}},
         {{privateid::kManualDuplexLock, 1}, {privateid::kManualDuplexReason, 5112}}},
    };
    return cases;
}

std::vector<RuleCase> trayCases() {
    const std::vector<RuleCase> cases = {
        {"Transparency picked for tray 5, OK: Tray 1",
         {{258, 5}, {260, 28}, {261, std::string("Plain")}},
         {{261, std::string("Transparency")}},
         {kOk},
         {5103},
         {{258, 1}, {261, std::string("Transparency")}},
         {{privateid::kFirstSourceLock, 1}}},
        {"Transparency picked for tray 5, Cancel: nothing changes",
         {{258, 5}, {260, 28}, {261, std::string("Plain")}},
         {{261, std::string("Transparency")}},
         {kCancel},
         {5103},
         {{258, 5}, {261, std::string("Plain")}},
         {{privateid::kFirstSourceLock, 0}}},
        {"tray 5 picked under Transparency: OK only, then Tray 1",
         {{258, 19}, {261, std::string("Transparency")}},
         {{258, 5}},
         {kOk},
         {5105},
         {{258, 1}, {261, std::string("Transparency")}},
         {{privateid::kFirstSourceLock, 1}}},
        {"the other pages' tray is checked with their type",
         {{263, 5}, {264, 1}, {262, std::string("Plain")}},
         {{262, std::string("Transparency")}},
         {kOk},
         {5103},
         {{263, 1}},
         {{privateid::kOtherSourceLock, 1}, {privateid::kFirstSourceLock, 0}}},
        {"Tray 1 never asks",
         {{258, 1}, {261, std::string("Plain")}},
         {{261, std::string("Transparency")}, {260, 20}},
         {},
         {},
         {{258, 1}},
         {{privateid::kFirstSourceLock, 0}}},
        {"an envelope in tray 3 is refused even as a custom size",
         {{258, 3}, {260, 1}},
         {{260, 20}},
         {kOk},
         {5104},
         {{258, 1}, {260, 20}},
         {{privateid::kFirstSourceLock, 1}},
         2},
        {"an A5 custom size passes in tray 3",
         {{258, 3}, {260, 1}},
         {{260, 11}},
         {},
         {},
         {{258, 3}, {260, 11}},
         {{privateid::kFirstSourceLock, 0}},
         2},
        {"A5 not treated as custom is refused in tray 3, Cancel",
         {{258, 3}, {260, 1}},
         {{260, 11}},
         {kCancel},
         {5104},
         {{258, 3}, {260, 1}},
         {{privateid::kFirstSourceLock, 0}}},
        {"Tray 2 with options code 7 takes the standard sizes only",
         {{258, 2}, {274, 7}, {260, 1}},
         {{260, 11}},
         {kOk},
         {5104},
         {{258, 1}},
         {{privateid::kFirstSourceLock, 1}},
         2},
        {"tray 5 picked for Letter: OK only, then Tray 1",
         {{258, 19}, {260, 1}},
         {{258, 5}},
         {kOk},
         {5106},
         {{258, 1}, {260, 1}},
         {{privateid::kFirstSourceLock, 1}}},
        {"fit to checks the target size",
         {{258, 5}, {260, 28}, {270, 0}, {272, 1}, {915, 1}},
         {{270, 1}},
         {kOk},
         {5104},
         {{258, 1}},
         {{privateid::kFirstSourceLock, 1}}},
        {"a size without media cannot be measured and passes in tray 3",
         {{258, 3}, {260, 1}},
         {{260, 17}},
         {},
         {},
         {{258, 3}, {260, 17}},
         {{privateid::kFirstSourceLock, 0}},
         2},
        {"a tray no longer installed becomes automatic",
         {{258, 2}},
         {{258, 9}},
         {},
         {},
         {{258, 19}},
         {{privateid::kFirstSourceLock, 0}}},
    };
    return cases;
}

// Papers and trays as the model and the Paper page number them: Tray 1 (1)
// is the multi-purpose tray, Tray 2 (2) and Tray 3 (3) the cassettes, 5 the
// envelope feeder; Letter 1, Legal 5, Executive 7, A4 9, A5 11, B5 (JIS) 13,
// the envelopes #10 20, DL 27, C5 28 and Monarch 37. Each size is chosen
// while B5 (JIS), which every tray takes, is the paper.
std::vector<RuleCase> trayPairCases() {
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
        RuleCase row{pair.name, {{258, pair.tray}, {260, 13}}, {{260, pair.size}}, {}, {}, {}, {}};
        if (pair.refused) {
            row.answers = {kOk};
            row.questions = {5104};
            row.expected = {{258, 1}, {260, pair.size}};
            row.items = {{privateid::kFirstSourceLock, 1}};
        } else {
            row.expected = {{258, pair.tray}, {260, pair.size}};
            row.items = {{privateid::kFirstSourceLock, 0}};
        }
        cases.push_back(row);
    }
    return cases;
}

std::vector<RuleCase> paperSizeCases() {
    const std::vector<RuleCase> cases = {
        {"a size not offered becomes the fit-to target",
         {{270, 0}, {272, 5}, {260, 1}},
         {{260, 8}},
         {},
         {},
         {{260, 5}},
         {{privateid::kPaperSizeLock, 0}}},
        {"with no target the locale's paper stands in, never paper 0",
         {{270, 0}, {272, 0}, {260, 1}},
         {{260, 8}},
         {},
         {},
         {{260, kLocalePaper}},
         {{privateid::kPaperSizeLock, 0}}},
        {"fit to without large-paper scaling falls back to the locale's paper",
         {{270, 1}, {915, 0}, {272, 9}, {260, 1}},
         {{260, 8}},
         {},
         {},
         {{260, kLocalePaper}, {270, 0}},
         {{privateid::kPaperSizeLock, 0}, {privateid::kPaperSizeReason, 0}}},
        {"fit to onto another offered size locks the size with 5301",
         {{270, 0}, {915, 0}, {272, 9}, {260, 1}},
         {{270, 1}},
         {},
         {},
         {{260, 1}, {270, 1}},
         {{privateid::kPaperSizeLock, 1}, {privateid::kPaperSizeReason, 5301}}},
        {"fit to onto the same size locks nothing",
         {{270, 0}, {915, 0}, {272, 1}, {260, 1}},
         {{270, 1}},
         {},
         {},
         {{260, 1}, {270, 1}},
         {{privateid::kPaperSizeLock, 0}, {privateid::kPaperSizeReason, 0}}},
        {"large-paper scaling keeps a size not offered",
         {{270, 1}, {915, 1}, {272, 1}, {260, 1}},
         {{260, 8}},
         {},
         {},
         {{260, 8}, {270, 1}},
         {{privateid::kPaperSizeLock, 1}, {privateid::kPaperSizeReason, 5301}}},
        {"options changed: their code is copied for the tray model",
         {{274, 7}, {318, 0}},
         {{315, std::string("PD4402B")}},
         {},
         {},
         {{318, 7}},
         {}},
    };
    return cases;
}

class PaperRuleTable : public PaperRules, public testing::WithParamInterface<RuleCase> {};

TEST_P(PaperRuleTable, EndsInTheExpectedSettingsLocksAndQuestions) {
    runCase(GetParam());
}

TEST_P(PaperRuleTable, AFreshlyOpenedSheetSettlesWithinTheLoopLimit) {
    openWith(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Duplex, PaperRuleTable, testing::ValuesIn(duplexCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Trays, PaperRuleTable, testing::ValuesIn(trayCases()), caseName);
INSTANTIATE_TEST_SUITE_P(TrayPairs, PaperRuleTable, testing::ValuesIn(trayPairCases()), caseName);
INSTANTIATE_TEST_SUITE_P(PaperSize, PaperRuleTable, testing::ValuesIn(paperSizeCases()), caseName);

TEST_F(PaperRules, FormsAreReadOncePerLoop) {
    openSheet();
    fSession->fEnumerations = 0;
    act({{260, 9}, {272, 9}});
    EXPECT_GT(passes(), 1);
    EXPECT_EQ(fSession->fEnumerations, 1);
}

TEST_F(PaperRules, WithoutABinPoolNoTrayCountsAsUninstalled) {
    ASSERT_TRUE(removeItem(device(), 90));
    give({{258, 2}});
    openSheet();
    act({{258, 9}});
    EXPECT_EQ(questions(), std::vector<WORD>{});
    expectSettings({{258, 9}});
}

// The Paper page once walked the trays apart from this rule: a tray the
// display-order list 1114 left out, or named twice, made the two disagree.
TEST_F(PaperRules, KeepsExactlyTheTraysThePaperPageOffers) {
    const std::vector<std::vector<SHORT>> orders = {{1, 2, 3}, {2}, {3, 3, 1}, {9}, {}};
    openSheet();
    for (const std::vector<SHORT>& entries : orders) {
        auto* list = new GAttributeComposite(1114);
        for (const SHORT code : entries)
            list->add(new GValueAttribute(code, 0));
        putItem(device(), list);
        std::vector<SHORT> offered;
        GPaperSourceFeature(fContext.get()).trayList(offered, nullptr);
        std::vector<SHORT> sorted = offered;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, kInstalledTrays) << "each installed tray once, list of " << entries.size();
        // Tray 4 is not installed; 5 would be refused for the paper size.
        for (const SHORT tray : {1, 2, 3, 4}) {
            act({{258, tray}});
            const bool shown = std::find(offered.begin(), offered.end(), tray) != offered.end();
            EXPECT_EQ(valueOf(258), RuleValue(shown ? tray : SHORT{19})) << "tray " << tray;
        }
    }
}

TEST_F(PaperRules, WithoutFormsNoPaperSizeIsCorrected) {
    fSession->fForms.clear();
    give({{270, 0}, {272, 9}, {260, 1}});
    openSheet();
    act({{260, 8}});
    expectSettings({{260, 8}});
}

TEST_F(PaperRules, MediaNameCallbackStopsAtTheCodeSought) {
    std::int32_t sought = 9;
    const auto user = reinterpret_cast<unsigned long>(&sought);
    EXPECT_EQ(GPaperSizeConstraint::MediaNameCallback(0, 1, u"Letter", user), 1);
    EXPECT_EQ(sought, 9);
    EXPECT_EQ(GPaperSizeConstraint::MediaNameCallback(0, 9, u"A4", user), 0);
    EXPECT_EQ(sought, 0);
}

TEST_F(PaperRules, BackCoverTrayLockIsClearedByTheNextLoop) {
    give({{921, 5}, {973, std::string("Plain")}});
    openSheet();
    act({{973, std::string("Transparency")}}, {kOk});
    EXPECT_EQ(questions(), std::vector<WORD>{5103});
    EXPECT_EQ(valueOf(921), RuleValue(SHORT{1}));
    EXPECT_EQ(item(kBackCoverTrayLock), 1);
    act({{260, 9}});
    EXPECT_EQ(item(kBackCoverTrayLock), 0);
}

TEST_F(PaperRules, AssignmentsKeepBothTraysAutomaticInEveryPass) {
    auto* database = new GFormToTrayDatabase(510);
    database->assign(2, 9, 11102);
    putItem(edited(), database);
    give({{258, 3}, {263, 2}, {264, 1}, {260, 1}, {261, std::string("Plain")}, {262, std::string("Labels")}});
    openSheet();
    // Letter is not assigned: the first assigned form takes its place. The
    // types are checked against the size the pass began with, so even the
    // assigned type becomes any type.
    expectSettings({{258, 19}, {263, 19}, {260, 9}, {261, std::string("")}, {262, std::string("")}});
    expectItems({{privateid::kFirstSourceLock, 1}, {privateid::kOtherSourceLock, 1}});
    act({{258, 3}, {261, std::string("Bond")}});
    expectSettings({{258, 19}, {263, 19}, {261, std::string("")}});
    expectItems({{privateid::kFirstSourceLock, 1}, {privateid::kOtherSourceLock, 1}});
}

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
