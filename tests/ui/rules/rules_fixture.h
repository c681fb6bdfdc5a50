// A property sheet over the model printer with the sixteen option-conflict
// rules added as the sheet adds them, and a counting rule after them. A case
// sets the printer's options and the document's settings, opens the sheet
// (the first loop), then plays the user's writes as one action with the
// answers to the questions it expects, and reads what came out: settings,
// lock and reason items, questions asked (by text id) and passes run.
#pragma once

#include "tests/support/sheet_fixture.h"
#include "ui/sheet/constraint.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

class GPropertyPage;

/// A setting's value: 16-bit or text.
using RuleValue = std::variant<SHORT, std::string>;

struct RuleSetting {
    RuleSetting(DWORD settingId, int number) : id(settingId), value(static_cast<SHORT>(number)) {}
    RuleSetting(DWORD settingId, std::string text) : id(settingId), value(std::move(text)) {}
    RuleSetting(DWORD settingId, RuleValue settingValue) : id(settingId), value(std::move(settingValue)) {}

    DWORD id;
    RuleValue value;
};

struct RuleItem {
    RuleItem(DWORD itemId, int itemValue) : id(itemId), value(static_cast<SHORT>(itemValue)) {}

    DWORD id;
    SHORT value;
};

constexpr int kOk = 1;
constexpr int kCancel = 2;
/// Stands for the locale's paper (Letter or A4) in an expected setting.
constexpr SHORT kLocalePaper = -1;
/// The input trays every case has installed: Tray 1, Tray 2, Tray 3 and the
/// envelope feeder, by the model's tray ids.
inline const std::vector<SHORT> kInstalledTrays = {1, 2, 3, 5};

/// One row of a rule table: the options and settings before the sheet
/// opens, the user's writes, the answers, and what must come out.
struct RuleCase {
    const char* name;
    std::vector<RuleSetting> given;
    std::vector<RuleSetting> action;
    std::vector<int> answers;
    std::vector<WORD> questions;
    std::vector<RuleSetting> expected;
    std::vector<RuleItem> items;
    /// What the printer's session answers for a form: 2 a custom size.
    int formSupport = 1;
};

std::string caseName(const testing::TestParamInfo<RuleCase>& info);
inline void PrintTo(const RuleCase& row, std::ostream* out) {
    *out << row.name;
}

/// Counts the passes of the loops since the last `take`.
class PassCounter : public GConstraint {
public:
    explicit PassCounter(GUIContext* context) : GConstraint(context) {}
    void evaluate(const std::vector<DWORD>&, int) override { ++fPasses; }
    int take() { return std::exchange(fPasses, 0); }

private:
    int fPasses = 0;
};

class RulesTest : public SheetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Sets a setting before the sheet opens; a setting the model lacks is
    /// added to the edited settings' root.
    void give(const RuleSetting& setting);
    void give(const std::vector<RuleSetting>& settings);
    /// Adds the rules and runs the first loop; with `answerOk` every
    /// question it asks is answered OK (and what the screen recorded is
    /// forgotten), else a question is a fault.
    void openSheet(bool answerOk = false, GPropertyPage* finishing = nullptr);
    /// One user action: the writes, recorded as a binder's, then the loop;
    /// `answers` go to the questions in order.
    void act(const std::vector<RuleSetting>& writes, const std::vector<int>& answers = {});
    /// The text ids of the questions asked since the last call; a question
    /// without the caption "Incompatible Options" counts as 0.
    std::vector<WORD> questions();
    RuleValue valueOf(DWORD id);
    SHORT item(DWORD id);
    /// Passes of the loops since the last call.
    int passes() { return fCounter ? fCounter->take() : 0; }

    /// The bin pool holds one installed input device with these trays.
    void installTrays(const std::vector<SHORT>& codes);
    /// Opens the sheet over the row's settings, then plays its action and
    /// checks everything the row expects.
    void runCase(const RuleCase& row);
    /// Opens a sheet whose settings already hold the row's action: the
    /// first loop settles within its limit and leaves nothing unprintable.
    void openWith(const RuleCase& row);

    void expectSettings(const std::vector<RuleSetting>& expected);
    void expectItems(const std::vector<RuleItem>& expected);

    PassCounter* fCounter = nullptr;  // owned by the context
};

/// Violations of what the printer can print, found from the settings alone
/// without the rules: one line each.
std::vector<std::string> printableViolations(GUIContext& context, bool trayAssignments,
                                             const std::vector<SHORT>& installedTrays);

/// The value as a test message shows it.
std::string describe(const RuleValue& value);
