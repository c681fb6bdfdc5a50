/*
 * Runs the sheet's rules without a visible sheet and reports what they did. Starting values are
 * written straight into the edited settings, opening builds the constraints and runs them once,
 * and later changes go through the settings view as one loop each. Message boxes are answered from
 * a queue filled beforehand, and their texts are turned back into string ids for comparison. A
 * separate check judges the settled settings by what can be printed, independently of the rows'
 * expected values.
 */
#include "tests/ui/rules/rules_fixture.h"

#include "framework/device/accessory_names.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/dialogs.h"
#include "platform/user/ui_automation.h"
#include "platform/win32/code_pages.h"
#include "tests/support/resource_module_fixture.h"
#include "ui/pages/page_builders.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "winnt/services/setting_values.h"

#include <algorithm>

// State left by an earlier test is cleared first. The resource module is loaded before the sheet
// is set up, and questions() later reads its strings. Trays and forms are laid over what the base
// class has prepared, so they come last.
void RulesTest::SetUp() {
    resetUserState();
    ASSERT_TRUE(loadResourceModule(widenText(libraryResources(), CP_UTF8)));
    SheetTest::SetUp();
    installTrays(kInstalledTrays);
    // Offered forms by form id.
    fSession->fForms = {u"Letter",      u"Legal",       u"Executive", u"A4",    u"A5",
                        u"Envelope #10", u"B5",         u"11x17",     u"Envelope DL", u"Envelope C5",
                        u"Envelope Monarch"};
    // Matched to the names above by position, so both lists must grow together: the sixth entry
    // pairs Envelope #10 with 20. Code 8 is left out, and the paper size rows count on that.
    fSession->fFormCodes = {1, 5, 7, 9, 11, 20, 13, 17, 27, 28, 37};
}

// The test library accepts only letters, digits and underscores in such names, which rules out the
// rows' descriptive sentences.
std::string caseName(const testing::TestParamInfo<RuleCase>& info) {
    return "case" + std::to_string(info.index);
}

// Builds the nesting the device expects: a pool holding one input device, whose single part holds
// the trays. The trays share one name, so only the code tells them apart. An empty list still
// leaves a pool, which is not the same as having none.
void RulesTest::installTrays(const std::vector<SHORT>& codes) {
    auto* pool = new GAttributeComposite(setting::paperHandlingPool);
    auto* input = new GPaperHandlingDevice("Trays", GPaperHandlingDevice::kInputDevice, 0, 1, 0, 0, 0);
    auto* part = new GAttributeComposite(0);
    for (const SHORT code : codes)
        part->add(new GTray("Tray", code, 0));
    input->addPart(1, part);
    pool->add(input);
    putItem(device(), pool);
}

void RulesTest::runCase(const RuleCase& row) {
    SCOPED_TRACE(row.name);
    // The test's own name shows only an index; this puts the row's sentence into the report.
    RecordProperty("case", row.name);
    fSession->fFormSupport = row.formSupport;
    give(row.given);
    openSheet();
    takeMessageBoxes();
    act(row.action, row.answers);
    EXPECT_EQ(questions(), row.questions);
    // A copy, because the row is constant and kLocalePaper has to be exchanged for the code this
    // session reports.
    std::vector<RuleSetting> expected = row.expected;
    for (RuleSetting& setting : expected)
        if (setting.value == RuleValue(kLocalePaper))
            setting.value = static_cast<SHORT>(fSession->platformCode());
    expectSettings(expected);
    expectItems(row.items);
    // Read once into a local, since act uses the same call to throw away earlier counts. A count
    // at the limit would mean the rules had not settled before the loop was stopped.
    const int count = passes();
    EXPECT_GT(count, 0);
    EXPECT_LT(count, GUIContext::kMaxPasses);
}

void RulesTest::openWith(const RuleCase& row) {
    SCOPED_TRACE(row.name);
    fSession->fFormSupport = row.formSupport;
    give(row.given);
    // Overwrites the given values where both name a setting. Plain given and Labels written means
    // that the sheet opens on Labels, with no trace of Plain.
    give(row.action);
    // Every question raised while opening is answered with OK, so the result must be printable
    // without the user choosing anything else.
    openSheet(true);
    const int count = passes();
    EXPECT_GT(count, 0);
    EXPECT_LT(count, GUIContext::kMaxPasses);
    EXPECT_EQ(printableViolations(*fContext, false, kInstalledTrays), std::vector<std::string>{});
}

// A fault noted by the user interface layer fails the test even if its own checks passed. The
// resource module goes last, after the sheet has been taken down.
void RulesTest::TearDown() {
    EXPECT_EQ(takeUiFaults(), std::vector<std::string>{});
    SheetTest::TearDown();
    resetUserState();
    freeResourceModule();
}

// Writes past the rules, directly into the edited settings, so nothing reacts until the sheet is
// opened. A setting not found is added with the type of the value given, number or text.
void RulesTest::give(const RuleSetting& setting) {
    MPersistent* tree = edited();
    if (const auto* value = std::get_if<SHORT>(&setting.value)) {
        if (!settings::find<GValueAttribute>(tree, setting.id))
            tree->add(new GValueAttribute(*value, setting.id));
        settings::setValue(tree, setting.id, *value);
    } else {
        const std::string& text = std::get<std::string>(setting.value);
        if (!settings::find<GStringAttribute>(tree, setting.id))
            tree->add(new GStringAttribute(RWCString(text.c_str()), setting.id));
        settings::setText(tree, setting.id, text);
    }
}

void RulesTest::give(const std::vector<RuleSetting>& given) {
    for (const RuleSetting& setting : given)
        give(setting);
}

void RulesTest::openSheet(bool answerOk, GPropertyPage* finishing) {
    buildConstraints(fContext.get(), finishing);
    // The counter joins after the real constraints have been built and runs along with them, which
    // is how passes() knows the number of rounds.
    fCounter = new PassCounter(fContext.get());
    fContext->addConstraint(fCounter);
    // How many questions will come is not known here, so a generous supply of OK answers is
    // queued. The reset at the end drops those left over, which would otherwise answer questions
    // of a later change.
    for (int i = 0; answerOk && i < 20; ++i)
        queueMessageBoxAnswer(static_cast<int>(IDOK));
    fContext->enter(nullptr);
    fContext->propagate(true);
    fContext->leave();
    if (answerOk)
        resetUserState();
}

// Plays one user action. Boxes and passes from before are discarded, so questions() and passes()
// afterwards describe this action alone.
void RulesTest::act(const std::vector<RuleSetting>& writes, const std::vector<int>& answers) {
    takeMessageBoxes();
    passes();
    for (const int answer : answers)
        queueMessageBoxAnswer(answer);
    // All writes are made before the single propagate, so the rules meet them together: paperSize
    // 9 and fitPaperSize 9 are one change, not two.
    fContext->enter(nullptr);
    GSettingsView view = fContext->settingsView();
    for (const RuleSetting& write : writes) {
        if (const auto* value = std::get_if<SHORT>(&write.value))
            view.setValue(write.id, *value);
        else
            view.setString(write.id, std::get<std::string>(write.value));
    }
    fContext->propagate(false);
    fContext->leave();
}

// Empties the record of boxes, so a second call without a new action returns nothing.
std::vector<WORD> RulesTest::questions() {
    std::u16string caption;
    loadString(5100, caption);
    std::vector<WORD> ids;
    for (const MessageBoxRecord& box : takeMessageBoxes()) {
        // A box with another caption, or with a text that equals no string from 5100 to 5399, is
        // kept as 0. It then fails the comparison instead of vanishing. If two ids share a text,
        // the lower one is reported.
        WORD found = 0;
        for (WORD id = 5100; id < 5400 && box.caption == caption && found == 0; ++id) {
            std::u16string text;
            if (loadString(id, text) > 0 && text == box.text)
                found = id;
        }
        ids.push_back(found);
    }
    return ids;
}

// Text is looked for first; anything else is read as a number, and a setting that is absent reads
// as 0.
RuleValue RulesTest::valueOf(DWORD id) {
    if (settings::find<GStringAttribute>(edited(), id))
        return settings::text(edited(), id).value_or("");
    return settings::valueOr(edited(), id, 0);
}

// An item that was never set reads as 0, the same as one that was cleared.
SHORT RulesTest::item(DWORD id) {
    return settings::valueOr(fContext->privateItem(id), id, 0);
}

void RulesTest::expectSettings(const std::vector<RuleSetting>& expected) {
    for (const RuleSetting& setting : expected)
        EXPECT_EQ(valueOf(setting.id), setting.value) << "setting " << setting.id << " expected " << describe(setting.value);
}

void RulesTest::expectItems(const std::vector<RuleItem>& expected) {
    for (const RuleItem& expectedItem : expected)
        EXPECT_EQ(item(expectedItem.id), expectedItem.value) << std::hex << "item 0x" << expectedItem.id;
}

// The quotes keep the text 1 apart from the number 1 in a failure message, and make an empty text
// visible.
std::string describe(const RuleValue& value) {
    if (const auto* number = std::get_if<SHORT>(&value))
        return std::to_string(*number);
    return '"' + std::get<std::string>(value) + '"';
}

namespace {

// Reads through the context's view, not the tree as valueOf does. Starting at 0 makes a setting
// the view does not fill in count as off.
SHORT number(GUIContext& context, DWORD id) {
    int value = 0;
    context.settingsView().getValue(id, &value);
    return static_cast<SHORT>(value);
}

std::string text(GUIContext& context, DWORD id) {
    std::string value;
    context.settingsView().getString(id, value);
    return value;
}

}  // namespace

// Written from what the printer accepts, not from the rules' steps.
std::vector<std::string> printableViolations(GUIContext& context, bool trayAssignments,
                                             const std::vector<SHORT>& installedTrays) {
    // Violations are collected rather than stopping at the first, so one failure shows everything
    // that is wrong with the settings.
    std::vector<std::string> found;
    const std::string type = text(context, setting::mediaType);
    const std::string accessoryName = text(context, setting::outputAccessory);
    const bool mailboxOrBooklet = accessoryName == accessory::kMailboxWithStapler ||
                                  accessoryName == accessory::kSevenBinMailbox ||
                                  accessoryName == accessory::kEightBinMailbox ||
                                  accessoryName == accessory::kBookletMaker;
    const SHORT bin = number(context, setting::outputBin);
    // Counts only where manual duplexing is allowed; with it at 0 the rules leave duplex on under
    // Labels, as the first duplex row expects.
    if (number(context, setting::duplex) != 0 && (type == "Labels" || type == "Transparency") &&
        number(context, setting::manualDuplexAllowed) != 0)
        found.push_back("duplex on with " + type);
    if (number(context, setting::staple) == 1) {
        // The booklet maker staples into bin 4, the others into bin 3. Staple on with a booklet
        // maker and bin 3 is therefore reported, unless the stapler itself is missing, which is
        // reported instead.
        const SHORT stapleBin = accessoryName == accessory::kBookletMaker ? 4 : 3;
        if (number(context, setting::staplerInstalled) == 0)
            found.push_back("staple without a stapler");
        else if (bin != stapleBin)
            found.push_back("staple on bin " + std::to_string(bin));
    }
    // Bins 1 and 2 need no accessory; any other needs one of the four named above.
    if (bin != 1 && bin != 2 && !mailboxOrBooklet)
        found.push_back("bin " + std::to_string(bin) + " without a mailbox");
    const SHORT retention = number(context, setting::jobRetentionMode);
    // Mode 2 is left out on purpose of the check: without the disk it can remain, as the job
    // retention tests expect.
    if ((retention == 1 || retention == 3) && number(context, setting::hardDiskInstalled) == 0)
        found.push_back("job retention without the disk");
    // Either the duplex unit or permission for manual duplexing is enough for a booklet.
    if (number(context, setting::booklet) != 0 && number(context, setting::duplexUnitInstalled) == 0 &&
        number(context, setting::manualDuplexAllowed) == 0)
        found.push_back("booklet without duplexing");
    const SHORT tray = number(context, setting::paperSource);
    // Under assignments the source must be 19. The other pages' source counts only when
    // differentFirstPage is on, so a leftover tray 2 there is ignored while it is off.
    if (trayAssignments &&
        (tray != 19 || (number(context, setting::differentFirstPage) != 0 &&
                        number(context, setting::otherPagesPaperSource) != 19)))
        found.push_back("a tray other than automatic under assignments");
    // Tray 1 (1) is where the rules send paper other trays refuse.
    if (tray != 19 && tray != 1 &&
        std::find(installedTrays.begin(), installedTrays.end(), tray) == installedTrays.end())
        found.push_back("tray " + std::to_string(tray) + " not installed");
    return found;
}
