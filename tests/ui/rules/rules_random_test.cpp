// Random walks over the rules: random installed options, then a few hundred
// user actions, each a rule input set within its domain and answered OK or
// Cancel at random. After every action the loop must have settled within
// its limit and the settings must be printable by an account written from
// what the printer accepts, not from the rules' steps.
#include "framework/device/accessory_names.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/settings/setting_ids.h"
#include "tests/ui/rules/rules_fixture.h"
#include "platform/user/ui_automation.h"

#include <random>

namespace {

using namespace setting;

/// A rule input and the values of its domain.
struct Domain {
    // The setting an action writes. Its value is drawn from the list beside it, so the walk stays
    // inside what the document settings can hold.
    DWORD id;
    std::vector<RuleValue> values;
};

std::vector<RuleValue> numbers(std::initializer_list<SHORT> values) {
    // The braces reach the iterator-pair constructor, because a pointer to SHORT converts to
    // neither alternative of RuleValue.
    return {values.begin(), values.end()};
}

std::vector<RuleValue> texts(std::initializer_list<const char*> values) {
    std::vector<RuleValue> out;
    for (const char* value : values)
        out.emplace_back(std::string(value));
    return out;
}

const std::vector<RuleValue> kTypes =
    texts({"", "Plain", "Labels", "Transparency", "Card Stock", "Bond", "Letterhead"});
const std::vector<RuleValue> kSizes = numbers({1, 5, 7, 11, 17, 20, 9, 8, 28});

// The rows take no account of the options drawn: paperSource may become 3 with tray 3 absent, or
// staple 1 without a stapler, and the rules must then bring the settings back. With 18 rows, a
// three-value row such as pagesPerSheet gets the value 4 about once in 54 actions.
std::vector<Domain> documentDomains() {
    return {
        {duplex, numbers({0, 1, 2})},
        {mediaType, kTypes},
        {otherPagesMediaType, kTypes},
        {paperSource, numbers({1, 2, 3, 4, 5, 6, 7, 19})},
        {otherPagesPaperSource, numbers({1, 2, 3, 5, 6, 19})},
        {differentFirstPage, numbers({0, 1})},
        {paperSize, kSizes},
        {fitToPaper, numbers({0, 1})},
        {fitPaperSize, kSizes},
        {pagesPerSheet, numbers({1, 2, 4})},
        {scalingPercent, numbers({100, 150, 50})},
        {booklet, numbers({0, 1})},
        {staple, numbers({0, 1})},
        {outputBin, numbers({1, 2, 3, 4, 5, 6})},
        {jobRetentionMode, numbers({0, 1, 2, 3})},
        {trueTypeAsBitmaps, numbers({0, 1})},
        {renderingMode, numbers({0, 3})},
        {xResolution, numbers({600, 1200})},
    };
}

class RulesRandomWalk : public RulesTest {
protected:
    template <class T>
    const T& pick(const std::vector<T>& from) {
        // Both bounds are inclusive, hence size() - 1. An empty vector would wrap that to a huge
        // index, so callers pass at least one element.
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(fRandom)];
    }
    bool coin() { return std::uniform_int_distribution<int>(0, 1)(fRandom) == 1; }

    /// Random installed options; answers the count of installed trays.
    void installRandomOptions() {
        fTrays.clear();
        for (const SHORT tray : kInstalledTrays)
            if (coin())
                fTrays.push_back(tray);
        // One list serves both the bin pool and the later check, so they agree on which trays
        // exist. It can be empty, about once in 16 runs.
        installTrays(fTrays);
        give({{manualDuplexAllowed, static_cast<SHORT>(coin())}, {duplexUnitInstalled, static_cast<SHORT>(coin())},
              {staplerInstalled, static_cast<SHORT>(coin())}, {hardDiskInstalled, static_cast<SHORT>(coin())}});
        // pick returns a reference into a temporary vector here; the string is built before that
        // vector dies at the end of the statement.
        give({outputAccessory,
              std::string(pick(std::vector<const char*>{"", accessory::kStacker, accessory::kMailboxWithStapler,
                                                        accessory::kSevenBinMailbox, accessory::kEightBinMailbox,
                                                        accessory::kBookletMaker}))});
        // Two coins make assignments true in one run out of four.
        fAssignments = coin() && coin();
        if (fAssignments) {
            // The database goes in exactly when fAssignments is set, since the check applies its
            // assignment rule by that flag.
            auto* database = new GFormToTrayDatabase(formToTrayDatabase);
            database->assign(2, 9, 11102);
            putItem(edited(), database);
        }
    }

    void queueAnswers() {
        // Which questions an action will raise is not known beforehand, so a stock of random
        // answers is queued here instead of being passed to act.
        for (int i = 0; i < 12; ++i)
            queueMessageBoxAnswer(coin() ? kOk : kCancel);
    }

    std::mt19937 fRandom;
    std::vector<SHORT> fTrays;
    bool fAssignments = false;
};

TEST_F(RulesRandomWalk, EveryActionEndsSettledAndPrintable) {
    // A new seed for each run; the trace prints it on failure, and seeding fRandom with that
    // number replays the same walk on the same standard library.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    fRandom.seed(seed);
    installRandomOptions();
    const std::vector<Domain> domains = documentDomains();
    openSheet(true);
    // passes() also sets the counter back to zero, so the passes of the opening do not count
    // towards the first action.
    EXPECT_LT(passes(), GUIContext::kMaxPasses);
    EXPECT_EQ(printableViolations(*fContext, fAssignments, fTrays), std::vector<std::string>{});
    // Stops at the first failing action, as later ones would start from settings already known to
    // be wrong.
    for (int action = 0; action < 300 && !HasFailure(); ++action) {
        const Domain& domain = pick(domains);
        const RuleValue& value = pick(domain.values);
        SCOPED_TRACE(testing::Message() << "action " << action << ": " << domain.id << " := " << describe(value));
        queueAnswers();
        act({{domain.id, value}});
        // Read once into a variable, because a second call would answer 0.
        const int count = passes();
        EXPECT_LT(count, GUIContext::kMaxPasses);
        EXPECT_EQ(printableViolations(*fContext, fAssignments, fTrays), std::vector<std::string>{});
    }
    takeMessageBoxes();
    resetUserState();
}

}  // namespace

namespace {

// The account of printable settings, over states the rules would never leave
// behind: each must be caught, or the walk above proves nothing.
TEST_F(RulesTest, TheAccountCatchesEachUnprintableState) {
    // No sheet is opened in this test, so no rule runs and the bad state stays as written until
    // the check reads it.
    struct Bad {
        std::vector<RuleSetting> settings;
        bool assignments;
        std::string found;
    };
    // Each state breaks one thing alone. Tray 3 is among the installed trays, so under assignments
    // the single complaint is about the assignment; tray 9 is tried without assignments and fails
    // for not being installed.
    const std::vector<Bad> cases = {
        {{{manualDuplexAllowed, 1}, {duplex, 1}, {mediaType, std::string("Labels")}}, false, "duplex on with Labels"},
        {{{staplerInstalled, 0}, {staple, 1}}, false, "staple without a stapler"},
        {{{staplerInstalled, 1},
          {staple, 1},
          {outputAccessory, std::string(accessory::kMailboxWithStapler)},
          {outputBin, 1}},
         false,
         "staple on bin 1"},
        {{{outputAccessory, std::string("")}, {outputBin, 5}}, false, "bin 5 without a mailbox"},
        {{{hardDiskInstalled, 0}, {jobRetentionMode, 3}}, false, "job retention without the disk"},
        {{{duplexUnitInstalled, 0}, {manualDuplexAllowed, 0}, {booklet, 1}}, false, "booklet without duplexing"},
        {{{paperSource, 3}}, true, "a tray other than automatic under assignments"},
        {{{paperSource, 9}}, false, "tray 9 not installed"},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.found);
        give(bad.settings);
        EXPECT_EQ(printableViolations(*fContext, bad.assignments, kInstalledTrays), std::vector<std::string>{bad.found});
        // Settings carry over between cases, so whatever a case wrote is put back to a value that
        // raises no violation. A setting added to a case must be added here too, or the next case
        // would find two lines instead of one.
        give({{manualDuplexAllowed, 0},
              {duplex, 0},
              {mediaType, std::string("")},
              {staplerInstalled, 0},
              {staple, 0},
              {outputAccessory, std::string("")},
              {outputBin, 1},
              {hardDiskInstalled, 0},
              {jobRetentionMode, 0},
              {duplexUnitInstalled, 0},
              {booklet, 0},
              {paperSource, 19}});
    }
}

}  // namespace
