// Random walks over the rules: random installed options, then a few hundred
// user actions, each a rule input set within its domain and answered OK or
// Cancel at random. After every action the loop must have settled within
// its limit and the settings must be printable by an account written from
// what the printer accepts, not from the rules' steps.
#include "framework/device/accessory_names.h"
#include "framework/device/form_to_tray_database.h"
#include "tests/ui/rules/rules_fixture.h"
#include "platform/user/ui_automation.h"

#include <random>

namespace {

/// A rule input and the values of its domain.
struct Domain {
    DWORD id;
    std::vector<RuleValue> values;
};

std::vector<RuleValue> numbers(std::initializer_list<SHORT> values) {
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

std::vector<Domain> documentDomains() {
    return {
        {253, numbers({0, 1, 2})}, {261, kTypes},           {262, kTypes},
        {258, numbers({1, 2, 3, 4, 5, 6, 7, 19})},          {263, numbers({1, 2, 3, 5, 6, 19})},
        {264, numbers({0, 1})},    {260, kSizes},           {270, numbers({0, 1})},
        {272, kSizes},             {266, numbers({1, 2, 4})}, {269, numbers({100, 150, 50})},
        {279, numbers({0, 1})},    {278, numbers({0, 1})},  {248, numbers({1, 2, 3, 4, 5, 6})},
        {287, numbers({0, 1, 2, 3})}, {293, numbers({0, 1})}, {255, numbers({0, 3})},
        {323, numbers({600, 1200})},
    };
}

class RulesRandomWalk : public RulesTest {
protected:
    template <class T>
    const T& pick(const std::vector<T>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(fRandom)];
    }
    bool coin() { return std::uniform_int_distribution<int>(0, 1)(fRandom) == 1; }

    /// Random installed options; answers the count of installed trays.
    void installRandomOptions() {
        fTrays.clear();
        for (const SHORT tray : kInstalledTrays)
            if (coin())
                fTrays.push_back(tray);
        installTrays(fTrays);
        give({{245, static_cast<SHORT>(coin())}, {308, static_cast<SHORT>(coin())},
              {311, static_cast<SHORT>(coin())}, {239, static_cast<SHORT>(coin())}});
        give({316, std::string(pick(std::vector<const char*>{"", accessory::kStacker, accessory::kMailboxWithStapler,
                                                              accessory::kSevenBinMailbox, accessory::kEightBinMailbox,
                                                              accessory::kBookletMaker}))});
        fAssignments = coin() && coin();
        if (fAssignments) {
            auto* database = new GFormToTrayDatabase(510);
            database->assign(2, 9, 11102);
            putItem(edited(), database);
        }
    }

    void queueAnswers() {
        for (int i = 0; i < 12; ++i)
            queueMessageBoxAnswer(coin() ? kOk : kCancel);
    }

    std::mt19937 fRandom;
    std::vector<SHORT> fTrays;
    bool fAssignments = false;
};

TEST_F(RulesRandomWalk, EveryActionEndsSettledAndPrintable) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    fRandom.seed(seed);
    installRandomOptions();
    const std::vector<Domain> domains = documentDomains();
    openSheet(true);
    EXPECT_LT(passes(), GUIContext::kMaxPasses);
    EXPECT_EQ(printableViolations(*fContext, fAssignments, fTrays), std::vector<std::string>{});
    for (int action = 0; action < 300 && !HasFailure(); ++action) {
        const Domain& domain = pick(domains);
        const RuleValue& value = pick(domain.values);
        SCOPED_TRACE(testing::Message() << "action " << action << ": " << domain.id << " := " << describe(value));
        queueAnswers();
        act({{domain.id, value}});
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
    struct Bad {
        std::vector<RuleSetting> settings;
        bool assignments;
        std::string found;
    };
    const std::vector<Bad> cases = {
        {{{245, 1}, {253, 1}, {261, std::string("Labels")}}, false, "duplex on with Labels"},
        {{{311, 0}, {278, 1}}, false, "staple without a stapler"},
        {{{311, 1}, {278, 1}, {316, std::string(accessory::kMailboxWithStapler)}, {248, 1}}, false,
         "staple on bin 1"},
        {{{316, std::string("")}, {248, 5}}, false, "bin 5 without a mailbox"},
        {{{239, 0}, {287, 3}}, false, "job retention without the disk"},
        {{{308, 0}, {245, 0}, {279, 1}}, false, "booklet without duplexing"},
        {{{258, 3}}, true, "a tray other than automatic under assignments"},
        {{{258, 9}}, false, "tray 9 not installed"},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.found);
        give(bad.settings);
        EXPECT_EQ(printableViolations(*fContext, bad.assignments, kInstalledTrays), std::vector<std::string>{bad.found});
        give({{245, 0}, {253, 0}, {261, std::string("")}, {311, 0}, {278, 0}, {316, std::string("")}, {248, 1},
              {239, 0}, {287, 0}, {308, 0}, {279, 0}, {258, 19}});
    }
}

}  // namespace
