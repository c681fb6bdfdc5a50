/*
 * Drives the sheet's context against the fixture's settings, record and session. The first group
 * hooks recording rules into the context, writes settings and runs the loop, so that ids and pass
 * counts show how one write wakes further rules. The undo group writes through views, which leave
 * change records in the context, and checks what revertAll, transactions and restore make of them;
 * those records last from one outermost enter to the next. The last group replaces the edited
 * settings and follows form, resolution and list queries to what lies behind them.
 */
#include "ui/sheet/ui_context.h"

#include "framework/device/custom_media_size.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "tests/support/sheet_fixture.h"
#include "ui/sheet/constraint.h"
#include "winnt/services/setting_values.h"

#include <functional>
#include <string>

namespace {

// The expectations count on the fixture's starting values, 1 for kA and 0 for kB. Recorded strings
// show the ids in decimal, so "266," stands for kA.
constexpr DWORD kA = 266;
constexpr DWORD kB = 267;
constexpr DWORD kC = 268;
constexpr DWORD kX = 269;
constexpr DWORD kY = 270;

using Action = std::function<void(GUIContext&, const std::vector<DWORD>&)>;

struct Trace {
    /// Of the first rule.
    int resets = 0;
    // Counted by the rule named r1 alone, so it stays the number of passes however many rules a
    // case adds.
    int passes = 0;
    /// What each rule saw in each pass: "name:id,id;".
    std::string seen;
};

// Notes the ids handed to it before it runs its action, so the trace shows what a rule was given,
// not what it then wrote.
class RecordingContextRule : public GConstraint {
public:
    RecordingContextRule(GUIContext* context, std::string name, Trace& trace, Action action)
        : GConstraint(context), fName(std::move(name)), fTrace(trace), fAction(std::move(action)) {}

    void reset() override {
        if (fName == "r1")
            ++fTrace.resets;
    }
    void evaluate(const std::vector<DWORD>& changedIds, int) override {
        if (fName == "r1")
            ++fTrace.passes;
        fTrace.seen += fName + ":";
        for (const DWORD id : changedIds)
            fTrace.seen += std::to_string(id) + ",";
        fTrace.seen += ";";
        if (fAction)
            fAction(*context(), changedIds);
    }

private:
    std::string fName;
    Trace& fTrace;
    Action fAction;
};

bool contains(const std::vector<DWORD>& ids, DWORD id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

/// A rule that writes `to` (flipping it) whenever `when` is among the ids.
Action flipWhen(DWORD when, DWORD to) {
    return [=](GUIContext& context, const std::vector<DWORD>& ids) {
        if (!contains(ids, when))
            return;
        GSettingsView view = context.settingsView();
        int value = 0;
        view.getValue(to, &value);
        // A 7 becomes 8 and anything else becomes 7, so the value written differs from the one
        // read. A fixed value would leave the second visit nothing to change.
        view.setValue(to, static_cast<SHORT>(value == 7 ? 8 : 7));
    };
}

struct LoopCase {
    const char* name;
    std::vector<std::pair<DWORD, SHORT>> writes;
    bool initial;
    std::vector<Action> rules;
    int resets;
    int passes;
    /// What the rules saw in the first pass.
    std::string firstPass;
};

using ContextLoopTest = SheetTest;

// A pass hands the changed ids to the rules, and what they write feeds the next pass. In the
// chain, pass 1 sees kA and r1 writes kB, pass 2 sees kB and r2 writes kC, pass 3 sees kC and
// wakes nobody: 3 passes. In pass 1 r2 still sees only 266, so a write shows up in the pass after
// the one that made it.
TEST_F(ContextLoopTest, RunsRulesUntilNothingChangesAtMostOneHundredAndOnePasses) {
    // Starts the loop from inside the loop. The inner call has to return without a pass of its
    // own, or the rule would call itself without end; the case expects 1 reset and 1 pass.
    const Action nested = [](GUIContext& context, const std::vector<DWORD>&) { context.propagate(true); };
    const std::vector<LoopCase> cases = {
        {"no change, not initial", {}, false, {nullptr}, 0, 0, ""},
        {"no change, initial", {}, true, {nullptr, nullptr}, 1, 1, "r1:;r2:;"},
        {"a chain of writes, one pass per link", {{kA, 2}}, false, {flipWhen(kA, kB), flipWhen(kB, kC)}, 1, 3,
         "r1:266,;r2:266,;"},
        {"two rules toggling each other", {{kX, 150}}, false, {flipWhen(kX, kY), flipWhen(kY, kX)}, 1, 101,
         "r1:269,;r2:269,;"},
        {"a nested loop does nothing", {}, true, {nested}, 1, 1, "r1:;"},
        {"newest first, duplicates kept, rules in list order", {{kA, 2}, {kB, 1}, {kA, 3}}, false,
         {nullptr, nullptr, nullptr}, 1, 1, "r1:266,267,266,;r2:266,267,266,;r3:266,267,266,;"},
    };
    for (const LoopCase& loop : cases) {
        SCOPED_TRACE(loop.name);
        // The rules added for one case refer to that case's Trace, which dies with the iteration,
        // so the next case needs a context without them.
        remakeContext();
        fContext->enter(nullptr);
        Trace trace;
        for (size_t i = 0; i < loop.rules.size(); ++i)
            fContext->addConstraint(
                new RecordingContextRule(fContext.get(), "r" + std::to_string(i + 1), trace, loop.rules[i]));
        for (const auto& [id, value] : loop.writes)
            ASSERT_EQ(fContext->settingsView().setValue(id, value), 1);
        fContext->propagate(loop.initial);
        EXPECT_EQ(trace.resets, loop.resets);
        EXPECT_EQ(trace.passes, loop.passes);
        EXPECT_EQ(trace.seen.substr(0, loop.firstPass.size()), loop.firstPass);
        // The ids of a last pass that hit the limit are dropped, their
        // records kept.
        EXPECT_TRUE(fContext->changedIds().empty());
        // Undo what the case wrote, for the next one.
        fContext->revertAll();
        fContext->leave();
    }
}

TEST_F(ContextLoopTest, IdsOfTheLastPassAtTheLimitStayChanged) {
    Trace trace;
    fContext->addConstraint(new RecordingContextRule(fContext.get(), "r1", trace, flipWhen(kX, kY)));
    fContext->addConstraint(new RecordingContextRule(fContext.get(), "r2", trace, flipWhen(kY, kX)));
    fContext->settingsView().setValue(kX, 150);
    fContext->propagate(false);
    EXPECT_EQ(trace.passes, GUIContext::kMaxPasses);
    // Odd passes see kX and write kY, even passes the reverse. The loop stops after pass 101, an
    // odd one, so the id dropped at the limit is kY; its change record stays and still answers
    // here.
    EXPECT_EQ(fContext->wasChanged(kY), 1);
    // A later loop starts afresh: the dropped ids wake nothing.
    fContext->propagate(false);
    EXPECT_EQ(trace.passes, GUIContext::kMaxPasses);
}

// No setting is written here, and over an empty id list the loop makes a pass only when run as
// initial. The single pass therefore comes from the first notification running it that way; the
// second adds none.
TEST_F(ContextLoopTest, TheFirstHostNotificationRunsTheRulesOnceAndEveryOneReachesTheHost) {
    Trace trace;
    fContext->addConstraint(new RecordingContextRule(fContext.get(), "r1", trace, nullptr));
    std::vector<UINT> messages;
    fContext->setHostCallback([&](HWND, UINT message, WPARAM, LPARAM, GUIData* record) {
        EXPECT_EQ(record, fRecord);
        messages.push_back(message);
    });
    fContext->notifyHost(nullptr, 0x110, 0, 0);
    fContext->notifyHost(nullptr, 0x111, 0, 0);
    EXPECT_EQ(trace.passes, 1);
    EXPECT_EQ(messages, std::vector<UINT>({0x110, 0x111}));
}

// ---- undo ----

using ContextUndoTest = SheetTest;

// kA goes 1, 5, 7 and has to come back as 1. Undoing only the last write would leave 5.
TEST_F(ContextUndoTest, RevertAllPutsBackTheValueFromBeforeTheFirstWrite) {
    fContext->enter(nullptr);
    GSettingsView view = fContext->settingsView();
    view.setValue(kA, 5);
    view.setValue(kA, 7);
    fContext->setRefreshPending(0);
    fContext->revertAll();
    EXPECT_EQ(settings::valueOr(edited(), kA, -1), 1);
    EXPECT_EQ(view.changed(kA), 0);
    EXPECT_TRUE(fContext->changedIds().empty());
    EXPECT_EQ(fContext->refreshPending(), 1);
}

// Only the enter that opens an outermost message clears the records. The nested one leaves the
// write to kA on record, and leave answers how many messages are still open, 0 before the third
// enter.
TEST_F(ContextUndoTest, TheOutermostEnterForgetsThePreviousMessagesRecords) {
    fContext->enter(nullptr);
    fContext->settingsView().setValue(kA, 5);
    fContext->enter(nullptr);
    EXPECT_EQ(fContext->wasChanged(kA), 1);
    fContext->leave();
    EXPECT_EQ(fContext->leave(), 0);
    fContext->enter(nullptr);
    EXPECT_EQ(fContext->wasChanged(kA), 0);
}

// An argument of 1 to endTransaction puts the recorded values back, while 0 keeps what was
// written. Both raise the refresh flag.
TEST_F(ContextUndoTest, TransactionsNestAndEachKeepsItsFirstValues) {
    fContext->enter(nullptr);
    GSettingsView view = fContext->settingsView();
    fContext->beginTransaction();
    view.setValue(kA, 2);
    fContext->beginTransaction();
    view.setValue(kB, 1);
    view.setValue(kA, 4);
    fContext->setRefreshPending(0);
    // The inner transaction began with kA at 2 and kB at 0, so kA goes from 4 back to 2, not to 1,
    // and kB from 1 back to 0. The outer one stays open.
    fContext->endTransaction(1);
    EXPECT_EQ(settings::valueOr(edited(), kA, -1), 2);
    EXPECT_EQ(settings::valueOr(edited(), kB, -1), 0);
    EXPECT_EQ(fContext->refreshPending(), 1);
    EXPECT_EQ(fContext->openTransactions(), 1u);

    // The outer one recorded both writes too, with the values from before it.
    fContext->setRefreshPending(0);
    fContext->endTransaction(0);
    EXPECT_EQ(settings::valueOr(edited(), kA, -1), 2);
    EXPECT_EQ(fContext->refreshPending(), 1);
    EXPECT_EQ(fContext->openTransactions(), 0u);
    // With no transaction open the request to undo is ignored; kA stays 2 instead of going back to
    // 1.
    fContext->endTransaction(1);
    EXPECT_EQ(settings::valueOr(edited(), kA, -1), 2);
}

TEST_F(ContextUndoTest, TheOuterTransactionRestoresWhatBothRecorded) {
    GSettingsView view = fContext->settingsView();
    fContext->beginTransaction();
    fContext->beginTransaction();
    view.setValue(kA, 4);
    // Keeping the inner writes is not final. The outer transaction holds the value from before
    // them, so its own end takes kA from 4 back to 1.
    fContext->endTransaction(0);
    fContext->endTransaction(1);
    EXPECT_EQ(settings::valueOr(edited(), kA, -1), 1);
}

TEST_F(ContextUndoTest, RefreshIsNeverPendingInsideANestedMessage) {
    fContext->setRefreshPending(1);
    fContext->enter(reinterpret_cast<HWND>(0x10));
    EXPECT_EQ(fContext->refreshPending(), 1);
    fContext->enter(reinterpret_cast<HWND>(0x20));
    // The flag is masked while messages nest, not cleared: it reads 1 again as soon as the inner
    // message is left.
    EXPECT_EQ(fContext->refreshPending(), 0);
    EXPECT_EQ(fContext->activeWindow(), reinterpret_cast<HWND>(0x10));
    EXPECT_EQ(fContext->leave(), 1);
    EXPECT_EQ(fContext->refreshPending(), 1);
    EXPECT_EQ(fContext->leave(), 0);
    EXPECT_EQ(fContext->activeWindow(), nullptr);
}

TEST_F(ContextUndoTest, RestoreSkipsThePaperListAndSwapsTheQuicksetPool) {
    const std::unique_ptr<MPersistent> papers(fContext->settingsView().paperList()->deepCopy());
    ChangeList records;
    auto* oldPapers = new GAttributeComposite(setting::customPaperSizeList);
    oldPapers->add(new GValueAttribute(3, 0x4001));
    records.push_back({std::unique_ptr<MPersistent>(oldPapers), nullptr});
    auto* oldPool = new GAttributeComposite(setting::quicksetPool);
    oldPool->add(new GValueAttribute(9, 0x7200));
    records.push_back({std::unique_ptr<MPersistent>(oldPool), nullptr});
    fContext->restore(records);
    EXPECT_TRUE(fContext->settingsView().paperList()->equalContents(papers.get()));
    int loaded = 0;
    GAttributeComposite* pool = fContext->quicksetPool(&loaded);
    // The same address, not merely equal contents: restore moves the recorded pool into the
    // context and leaves the record empty, so the pool has one owner.
    EXPECT_EQ(pool, oldPool);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(records[1].copy, nullptr);
}

// An attribute of a collection outside the edited settings (a watermark
// being edited) once went back onto the first attribute of its id in the
// edited settings.
TEST_F(ContextUndoTest, UndoOfAnAttributeOutsideTheEditedSettingsRestoresItInItsOwnCollection) {
    // Holds an attribute with the same id as one in the edited settings, but 5 against 1. A
    // restore that searched by id alone could meet the wrong kA.
    GAttributeComposite outside(0x7300);
    outside.add(new GValueAttribute(5, kA));
    GSettingsView view(&outside, fContext.get(), false);
    fContext->enter(nullptr);
    view.setValue(kA, 9);
    fContext->settingsView().setValue(kB, 1);
    fContext->revertAll();
    EXPECT_EQ(settings::valueOr(&outside, kA, -1), 5);
    EXPECT_EQ(settings::valueOr(edited(), kA, -1), 1);
    EXPECT_EQ(settings::valueOr(edited(), kB, -1), 0);

    view.setValue(kA, 9);
    // The collection is a local that dies with the test, so records of its attributes have to go
    // first. Afterwards wasChanged finds no kA left.
    fContext->forgetRecordsIn(&outside);
    EXPECT_EQ(fContext->wasChanged(kA), 0);
}

struct Bookkeeping : GSheetRecord {
    int selected = 0;
};

// Shared page state once lived in private items written at level 0, which a
// Cancel put back to 0.
TEST_F(ContextUndoTest, BookkeepingInTheRegistrySurvivesACancel) {
    // find only looks, and answers null before the first use. record creates the instance on
    // demand and hands out the same one from then on.
    EXPECT_EQ(fContext->registry().find<Bookkeeping>(), nullptr);
    fContext->registry().record<Bookkeeping>().selected = 3;
    fContext->enter(nullptr);
    fContext->settingsView().setValue(kA, 4);
    fContext->revertAll();
    EXPECT_EQ(fContext->registry().record<Bookkeeping>().selected, 3);
    EXPECT_EQ(fContext->registry().find<Bookkeeping>(), &fContext->registry().record<Bookkeeping>());
}

// ---- the settings and the session ----

using ContextSettingsTest = SheetTest;

TEST_F(ContextSettingsTest, ReplaceSettingsKeepsTheMergedGroupsAndMovesThePrivateItems) {
    edited()->findById(setting::printerOptionsGroup)->add(new GValueAttribute(77, 0x7100));
    edited()->findById(setting::extensionDataGroup)->add(new GValueAttribute(78, 0x7101));
    fContext->privateView().setValue(setting::stapleLock, 2);
    // Kept for its address alone; it must not be read once the settings are replaced.
    const MPersistent* old = edited();
    fContext->setRefreshPending(0);
    fContext->replaceSettings();
    ASSERT_NE(edited(), old);
    EXPECT_EQ(edited()->objectId(), setting::defaultSettingsGroup);
    EXPECT_EQ(settings::valueOr(edited()->findById(setting::printerOptionsGroup), 0x7100, -1), 77);
    EXPECT_EQ(settings::valueOr(edited()->findById(setting::extensionDataGroup), 0x7101, -1), 78);
    EXPECT_TRUE(settings::has(edited()->findById(setting::printerOptionsGroup), setting::compactSettingsStore));
    EXPECT_EQ(settings::valueOr(fContext->privateItem(setting::stapleLock), setting::stapleLock, -1), 2);
    EXPECT_EQ(fContext->settingsView().exists(setting::stapleLock), 1);
    EXPECT_EQ(fContext->refreshPending(), 1);
}

TEST_F(ContextSettingsTest, FormOperationsReachTheSessionWithTheEditedSettings) {
    // Only 0, 1 and 2 pass through; the other answers tried, 3 and -1, come back as 0.
    for (const auto& [answer, expected] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}}) {
        SCOPED_TRACE(answer);
        fSession->fFormSupport = answer;
        EXPECT_EQ(fContext->formSupport(0x4005), expected);
        EXPECT_EQ(fSession->fLastSettings, edited());
        EXPECT_EQ(fSession->fLastFormId, 0x4005);
    }
    std::vector<std::u16string> names;
    EXPECT_EQ(fContext->enumerateFormsVariant(
                  [&](LONG, SHORT, const std::u16string& name, void*) {
                      names.push_back(name);
                      return 1;
                  },
                  nullptr, 1),
              1);
    EXPECT_EQ(names, fSession->fForms);
    EXPECT_EQ(fSession->fLastCheck, 1);
    EXPECT_EQ(fSession->fVariantCalls, 1);
    EXPECT_EQ(fContext->isFormDefined(u"A4"), 1);
    EXPECT_EQ(fContext->forEachFormName([](const std::u16string&, void*) { return 0; }, nullptr), 0);
    GAttributeComposite list(setting::customPaperSizeList);
    auto* size = new GCustomMediaSize(0x4001, RWCString("Card"), 0, 500, 700, 0);
    EXPECT_EQ(fContext->addForm(size, list), 1);
    EXPECT_EQ(fContext->isFormDefined(u"Card"), 1);
    EXPECT_EQ(fContext->deleteForm(size, list), 1);
    EXPECT_EQ(fContext->isFormDefined(u"Card"), 0);
    fContext->setRefreshPending(0);
    EXPECT_EQ(fContext->reapplyDevice(), 7);
    EXPECT_EQ(fContext->refreshPending(), 1);
    EXPECT_EQ(fContext->mapFormId(9), 9);
    EXPECT_EQ(fContext->platformCode(), fSession->platformCode());
    fRecord->accessFlags = 7;
    EXPECT_EQ(fContext->accessFlags(), 3);
    EXPECT_EQ(fContext->formIndexMap(), fSession->formIndexMap());
    EXPECT_EQ(fContext->osTrayMap(), fSession->osTrayMap());
}

TEST_F(ContextSettingsTest, SquareResolutionComesFromTheFirstResolutionEntry) {
    // While x and y agree, their common value is the answer. With y set to 300 the entry is no
    // longer square, and 0x7FFF comes back in place of a resolution.
    EXPECT_EQ(fContext->squareResolution(), 600);
    auto entries = fContext->deviceDescription()->findById(setting::resolutionList)->createIterator();
    ASSERT_TRUE(entries->advance());
    settings::setValue(entries->current(), setting::yResolution, 300);
    EXPECT_EQ(fContext->squareResolution(), 0x7FFF);
}

TEST_F(ContextSettingsTest, TheContextsListsAreThoseOfTheEditedSettings) {
    EXPECT_EQ(fContext->watermarkList(), edited()->findById(setting::watermarkList));
    // Without this check, two missing lists would compare as equal null pointers above.
    EXPECT_NE(fContext->watermarkList(), nullptr);
    EXPECT_EQ(fContext->accessoryList(), edited()->findById(setting::accessoryBinList));
    EXPECT_EQ(fContext->mediaTypeList(), edited()->findById(setting::reportedMediaNames));
    fContext->addPrivateItem(new GValueAttribute(4, 0x40000070));
    EXPECT_NE(fContext->privateItem(0x40000070), nullptr);
    // The removed item passes to the caller. Neither adding nor removing it leaves a change
    // record, so there is nothing here for undo to act on.
    const std::unique_ptr<MPersistent> removed = fContext->removePrivateItem(0x40000070);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(fContext->privateItem(0x40000070), nullptr);
    EXPECT_TRUE(fContext->changeRecords().empty());
}

}  // namespace
