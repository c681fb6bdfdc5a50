/*
 * Exercises a pool of named setting groups through its model: seeding from presets, capturing the
 * current settings, matching, applying, renaming, deleting, reverting and reloading from the
 * store. The fixture writes a template group into the device description, which decides what a set
 * captures, and the current values into the edited settings. It then builds the model over the
 * context, and the tests read results back through the pool or a settings view. Models over one
 * context share their state, and a model has to be dropped before its context is remade.
 */
#include "tests/support/build_paths.h"
#include "ui/pages/quickset_feature.h"

#include "framework/services/os_factory.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/ui_automation.h"
#include "platform/win32/code_pages.h"
#include "tests/support/sheet_fixture.h"
#include "ui/pages/quickset_state.h"
#include "ui/sheet/custom_paper_model.h"
#include "ui/sheet/resource_module.h"

#include <initializer_list>

namespace {

// The builders return raw pointers that go straight to a composite, a pool or putItem. A root that
// goes to none of these is held in a unique_ptr by its caller.
GValueAttribute* value(SHORT v, DWORD id) {
    return new GValueAttribute(v, id);
}

GStringAttribute* text(const char* t, DWORD id) {
    return new GStringAttribute(RWCString(t), id);
}

GAttributeComposite* composite(DWORD id, std::initializer_list<MPersistent*> children) {
    auto* group = new GAttributeComposite(id);
    // Children keep the order of the list, which becomes the slot order that names() later walks.
    for (MPersistent* child : children)
        group->add(child);
    return group;
}

class QuicksetFeatureTest : public SheetTest {
protected:
    void SetUp() override {
        // The base fixture comes first because the items and the model below need its context. The
        // template and the edited values go in before the model is built over them.
        SheetTest::SetUp();
        resetUserState();
        ASSERT_TRUE(loadResourceModule(widenText(kUiResourceFile, CP_UTF8)));
        // What a set captures here: the settings the Basics tab shows, the
        // output bin and the paper.
        putItem(device(),
                composite(setting::quicksetItemList, {text("", setting::quicksetName), value(1, setting::paperSize),
                                                      value(0, setting::orientation), value(1, setting::copiesAsked),
                                                      value(1, setting::mediaTypeCode), value(1, setting::outputBin)}));
        putItem(edited(), value(1, setting::outputBin));
        putItem(edited(), value(1, setting::paperSize));
        fFeature = std::make_unique<GQuicksetFeature>(fContext.get());
    }
    void TearDown() override {
        // The model goes while the context and the resources still exist, the reverse of the order
        // in SetUp.
        fFeature.reset();
        freeResourceModule();
        // A test also fails when it leaves a recorded UI fault behind, even if its own checks
        // passed.
        EXPECT_EQ(takeUiFaults(), std::vector<std::string>{});
        resetUserState();
        SheetTest::TearDown();
    }

    // Makes one change in an enter/leave pair of its own, so callers use it outside any pair they
    // open themselves.
    void setSetting(DWORD id, SHORT v) {
        fContext->enter(nullptr);
        ASSERT_EQ(fContext->settingsView().setValue(id, v), 1) << id;
        fContext->leave();
    }
    int setting(DWORD id) {
        // A missing setting that leaves v untouched shows up as -99, which no test here expects as
        // a value.
        int v = -99;
        fContext->settingsView().getValue(id, &v);
        return v;
    }
    /// The names of the pool's sets, in order.
    std::vector<std::u16string> names() {
        std::vector<std::u16string> result;
        const GAttributeComposite* pool = fFeature->pool();
        for (DWORD i = 0; i < pool->childSlots()->entries(); ++i) {
            // Declared inside the loop so that a set without a name cannot show the name of the
            // set before it.
            std::u16string name;
            GSettingsView((*pool->childSlots())[i].get(), nullptr, true).getString(setting::quicksetName, name);
            result.push_back(name);
        }
        return result;
    }
    void storeDMCQuickset(std::initializer_list<MPersistent*> children) {
        // The group and its children are freed when this returns, so the store must have finished
        // with them by then.
        const std::unique_ptr<GAttributeComposite> imported(composite(0x7402, children));
        ASSERT_EQ(GOSFactory::instance()->storeObject(fSession.get(), u"DMCQuickset", imported.get()), 1);
    }
    /// A new sheet over the same printer: the old one's models go first.
    void reopen() {
        // The old model was built over the context that remakeContext replaces, so it has to go
        // first. What the new model finds in its pool can then only come from the store or the
        // presets.
        fFeature.reset();
        remakeContext();
        fFeature = std::make_unique<GQuicksetFeature>(fContext.get());
    }

    std::unique_ptr<GQuicksetFeature> fFeature;
};

// ---- seeding and the factory entry ----

TEST_F(QuicksetFeatureTest, FirstOpenSeedsThePresetsAndTheLocalePresetFollowsThePrinter) {
    // The fixture's model has already opened the pool. Dropping it and remaking the context after
    // the presets are in place gives a true first open.
    fFeature.reset();
    putItem(device(),
            composite(setting::presetQuicksetList,
                      {composite(setting::quicksetItemList, {}),
                       composite(1, {value(11075, setting::presetQuicksetName), value(2, setting::copiesAsked),
                                     value(9, setting::paperSize), value(9, setting::outputBin)}),
                       composite(2, {value(14001, setting::presetQuicksetName), value(3, setting::copiesAsked),
                                     value(9, setting::paperSize)}),
                       composite(3, {value(5, setting::copiesAsked)})}));
    putItem(edited(), text("Draft", setting::localePresetName));
    putItem(edited(), value(1, setting::outputDeviceInstalled));
    putItem(edited(), value(3, setting::outputDeviceKind));
    remakeContext();
    fFeature = std::make_unique<GQuicksetFeature>(fContext.get());
    // Four groups go in and two come out: the template and group 3 have no preset name and are
    // skipped. The preset numbered 11075 takes the name held under localePresetName, and 14001
    // becomes "Stapled Booklet".
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Draft", u"Stapled Booklet"}));
    const MPersistent* draft = GQuicksetFeature::findByName(u"Draft", fFeature->pool());
    ASSERT_NE(draft, nullptr);
    // The seeded copy loses its preset number: its object id 1 becomes 0, and the numeric name
    // gives way to the text name.
    EXPECT_EQ(draft->objectId(), 0u);
    EXPECT_EQ(draft->findById(setting::presetQuicksetName), nullptr);
    // The view takes a non-const pointer, hence the cast; it is only read through here.
    GSettingsView view(const_cast<MPersistent*>(draft), nullptr, true);
    int v = 0;
    view.getValue(setting::paperSize, &v);
    // Both values were 9 in the preset. Paper now follows the platform code, and the bin is 12
    // because the output device is installed with kind 3. The other preset keeps its paper 9.
    EXPECT_EQ(v, fContext->platformCode());
    view.getValue(setting::outputBin, &v);
    EXPECT_EQ(v, 12);
    GSettingsView(GQuicksetFeature::findByName(u"Stapled Booklet", fFeature->pool()), nullptr, true)
        .getValue(setting::paperSize, &v);
    EXPECT_EQ(v, 9);
}

TEST_F(QuicksetFeatureTest, DefaultOutputBinFollowsTheOutputDevice) {
    struct Case {
        const char* what;
        int imported;  // -1: no "DMCQuickset"; 0: one without 248
        int device;    // -1: absent
        int kind;      // -1: absent
        int bin;
    };
    // The order of rows matters: -1 stores nothing but does not delete an earlier import, so the
    // row without an import must come first. An installed device of kind 0 gives 2, kinds 1 and 2
    // give 4, and kind 3 gives 12. Otherwise the imported bin counts, and without one the result
    // is 1.
    const Case cases[] = {
        {"nothing imported", -1, -1, -1, 1},  {"imported without a bin", 0, -1, -1, 1},
        {"imported bin", 7, -1, -1, 7},       {"device 0", 7, 0, 1, 7},
        {"kind 0", 7, 1, 0, 2},               {"kind 1", 7, 1, 1, 4},
        {"kind 2", 7, 1, 2, 4},               {"kind 3", 7, 1, 3, 12},
        {"kind 9", 7, 1, 9, 7},               {"kind absent", 7, 1, -1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Items left from the row before would decide the result: "kind absent" would still see
        // the 9 of "kind 9".
        removeItem(edited(), setting::outputDeviceInstalled);
        removeItem(edited(), setting::outputDeviceKind);
        if (c.device >= 0)
            putItem(edited(), value(static_cast<SHORT>(c.device), setting::outputDeviceInstalled));
        if (c.kind >= 0)
            putItem(edited(), value(static_cast<SHORT>(c.kind), setting::outputDeviceKind));
        if (c.imported == 0)
            storeDMCQuickset({value(3, setting::copiesAsked)});
        else if (c.imported > 0)
            storeDMCQuickset({value(static_cast<SHORT>(c.imported), setting::outputBin)});
        EXPECT_EQ(fFeature->defaultOutputBin(), c.bin);
    }
}

TEST_F(QuicksetFeatureTest, FactoryDefaultsComeFromTheDescriptionMergedWithTheImportedSet) {
    // The imported copies value differs from both the template's 1 and the current 7, so the 4
    // expected below can have come from nowhere else. Item 9999 is absent from the template and
    // must be dropped.
    storeDMCQuickset({value(4, setting::copiesAsked), value(5, 9999)});
    setSetting(setting::copiesAsked, 7);
    fFeature->makeFactoryDefaults(u" Factory Defaults");
    // The second call with the same name must not add a second entry.
    fFeature->makeFactoryDefaults(u" Factory Defaults");
    EXPECT_EQ(names(), (std::vector<std::u16string>{u" Factory Defaults"}));
    const MPersistent* factory = GQuicksetFeature::findByName(u" Factory Defaults", fFeature->pool());
    GSettingsView view(const_cast<MPersistent*>(factory), nullptr, true);
    int v = 0;
    view.getValue(setting::copiesAsked, &v);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(view.exists(9999), 0);
    view.getValue(setting::paperSize, &v);
    EXPECT_EQ(v, fContext->platformCode());
    EXPECT_EQ(fFeature->sharedState().name, u" Factory Defaults");
}

TEST_F(QuicksetFeatureTest, TheFactoryEntryIsNeverStoredAndOwnSetsAre) {
    fFeature->makeFactoryDefaults(u" Factory Defaults");
    setSetting(setting::copiesAsked, 3);
    fContext->enter(nullptr);
    ASSERT_EQ(fFeature->saveCurrentAs(u"Draft 2-up"), 1);
    fContext->leave();
    // A copy is needed because reopen() drops the pool that owns the original.
    const std::unique_ptr<MPersistent> saved(GQuicksetFeature::findByName(u"Draft 2-up", fFeature->pool())->deepCopy());
    reopen();
    // The factory entry is missing since it was not stored and nothing has called
    // makeFactoryDefaults on the new model.
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Draft 2-up"}));
    EXPECT_TRUE(GQuicksetFeature::findByName(u"Draft 2-up", fFeature->pool())->equalContents(saved.get()));
}

TEST_F(QuicksetFeatureTest, TwoModelsShareOneStateUntilTheLastGoes) {
    auto second = std::make_unique<GQuicksetFeature>(fContext.get());
    EXPECT_EQ(&second->sharedState(), &fFeature->sharedState());
    EXPECT_EQ(fFeature->sharedState().useCount, 2);
    fFeature->makeFactoryDefaults(u" Factory Defaults");
    // Dropping one of two models must leave the pool's factory entry in place for the other.
    second.reset();
    EXPECT_EQ(fFeature->exists(u" Factory Defaults"), 1);
    fFeature.reset();
    // No model is left to ask, so the pool is fetched from the context itself. The factory entry
    // must have gone with the last model.
    EXPECT_EQ(GQuicksetFeature::findByName(u" Factory Defaults", fContext->quicksetPool(nullptr)), nullptr);
}

// ---- capture, match, save, apply ----

TEST_F(QuicksetFeatureTest, ASavedSetMatchesUntilACapturedSettingChanges) {
    fContext->enter(nullptr);
    fFeature->setCurrentName(u"Mine");
    ASSERT_EQ(fFeature->saveCurrentAs(u"Mine"), 1);
    fContext->leave();
    EXPECT_EQ(fFeature->matches(u"Mine"), 1);
    EXPECT_EQ(fFeature->currentDiffers(), 0);
    // Names are compared with case, so "mine" does not find "Mine".
    EXPECT_EQ(fFeature->matches(u"mine"), 0);
    for (const DWORD id : {setting::copiesAsked, setting::orientation, setting::mediaTypeCode}) {
        SCOPED_TRACE(id);
        const int old = setting(id);
        // The value need not be a sensible one, such as a real orientation; it just has to differ
        // from the captured one. Putting the old value back must make the set match again, which
        // shows that values are compared and not whether a change took place.
        setSetting(id, static_cast<SHORT>(old + 1));
        EXPECT_EQ(fFeature->currentDiffers(), 1);
        setSetting(id, static_cast<SHORT>(old));
        EXPECT_EQ(fFeature->currentDiffers(), 0);
    }
}

TEST_F(QuicksetFeatureTest, ApplyingPutsEverySettingBackWithoutChangeRecords) {
    setSetting(setting::copiesAsked, 3);
    setSetting(setting::orientation, 90);
    setSetting(setting::mediaTypeCode, 17);
    fContext->enter(nullptr);
    ASSERT_EQ(fFeature->saveCurrentAs(u"Draft 2-up"), 1);
    fContext->leave();
    // All three settings move away from the saved values, so applying has to write each of them
    // for the checks below to pass.
    setSetting(setting::copiesAsked, 1);
    setSetting(setting::orientation, 0);
    setSetting(setting::mediaTypeCode, 1);
    fContext->enter(nullptr);
    fFeature->applyQuickset(u"Draft 2-up");
    // Asked before leave(), while a change made by applying would still belong to this enter/leave
    // pair.
    EXPECT_EQ(fContext->wasChanged(setting::copiesAsked), 0);
    EXPECT_EQ(fContext->wasChanged(setting::mediaTypeCode), 0);
    fContext->leave();
    EXPECT_EQ(setting(setting::copiesAsked), 3);
    EXPECT_EQ(setting(setting::orientation), 90);
    EXPECT_EQ(setting(setting::mediaTypeCode), 17);
    EXPECT_EQ(fFeature->currentName(), u"Draft 2-up");
    EXPECT_EQ(fFeature->unsavedFlag(), 0);
    EXPECT_EQ(fFeature->currentDiffers(), 0);
}

TEST_F(QuicksetFeatureTest, APoolOverTheLimitRefusesEvenAReplacement) {
    fFeature->makeFactoryDefaults(u" Factory Defaults");
    fContext->enter(nullptr);
    // With the factory entry the pool ends at 26. The last save, "Set Y", still succeeds because
    // it finds 25 entries; from 26 on a save is refused.
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(fFeature->saveCurrentAs(u"Set " + std::u16string(1, static_cast<char16_t>(u'A' + i))), 1);
    // Each of the two refused saves shows a message box, so two answers are queued beforehand.
    queueMessageBoxAnswer(IDOK);
    queueMessageBoxAnswer(IDOK);
    // "Set A" exists and would not make the pool grow, yet it is refused, since the size is tested
    // before the name matters.
    EXPECT_EQ(fFeature->saveCurrentAs(u"Set A"), 0);
    EXPECT_EQ(fFeature->saveCurrentAs(u"Another"), 0);
    fContext->leave();
    const auto boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"There are too many quicksets defined.  Please delete some before adding new ones.");
    EXPECT_EQ(boxes[0].caption, u"Quick Sets");
    EXPECT_EQ(fFeature->pool()->entries(), 26u);
}

TEST_F(QuicksetFeatureTest, RevertingASaveRenameOrDeletePutsTheOldPoolBack) {
    fContext->enter(nullptr);
    fFeature->setCurrentName(u"Old");
    ASSERT_EQ(fFeature->saveCurrentAs(u"Old"), 1);
    fContext->leave();
    // An independent copy, because the actions change the pool itself.
    const std::unique_ptr<MPersistent> before(fFeature->pool()->deepCopy());
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"save", [&] { fFeature->saveCurrentAs(u"New"); }},
        {"rename", [&] { EXPECT_EQ(fFeature->renameCurrent(u"Renamed"), 1); }},
        {"delete", [&] { EXPECT_EQ(fFeature->removeByName(u"Old"), 1); }},
    };
    for (const auto& [what, action] : actions) {
        SCOPED_TRACE(what);
        fContext->enter(nullptr);
        action();
        // Shows that the action had an effect; without this the comparison after the revert would
        // pass for an action that did nothing.
        EXPECT_FALSE(fFeature->pool()->equalContents(before.get()));
        EXPECT_EQ(fFeature->poolChanged(), 1);
        fContext->revertAll();
        fContext->leave();
        EXPECT_TRUE(fFeature->pool()->equalContents(before.get()));
    }
    fContext->enter(nullptr);
    fContext->beginTransaction();
    fFeature->saveCurrentAs(u"In a dialog");
    // Ending the transaction with 1 takes back what was saved since beginTransaction, with no call
    // to revertAll.
    fContext->endTransaction(1);
    fContext->leave();
    EXPECT_TRUE(fFeature->pool()->equalContents(before.get()));
}

TEST_F(QuicksetFeatureTest, RenameReplacesAnotherSetOfTheNewName) {
    fContext->enter(nullptr);
    ASSERT_EQ(fFeature->saveCurrentAs(u"Other"), 1);
    fFeature->setCurrentName(u"Mine");
    ASSERT_EQ(fFeature->saveCurrentAs(u"Mine"), 1);
    // "Mine" takes the name "Other" and the set that had it is removed, so two sets become one.
    EXPECT_EQ(fFeature->renameCurrent(u"Other"), 1);
    fContext->leave();
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Other"}));
    EXPECT_EQ(fFeature->currentName(), u"Other");
    fContext->enter(nullptr);
    // Rename acts on the current name. When no set has it, the call returns 0, as does removing an
    // unknown name.
    fFeature->setCurrentName(u"Gone");
    EXPECT_EQ(fFeature->renameCurrent(u"X"), 0);
    EXPECT_EQ(fFeature->removeByName(u"Gone"), 0);
    fContext->leave();
}

/// A paper model that knows no user-defined size.
class NoUserPapers : public GCustomPaperModel {
public:
    // Null for every code, so a set's paper 0x4001 counts as a size that no longer exists.
    const GCustomMediaSize* sizeFor(SHORT) const override { return nullptr; }
};

TEST_F(QuicksetFeatureTest, ASetWhosePaperIsGoneFallsBackToLetterAndIsStoredAgain) {
    const NoUserPapers papers;
    fContext->setCustomPaperModel(&papers);
    fContext->enter(nullptr);
    // Added to the pool directly, not saved, so that it can hold a paper that the current settings
    // do not have.
    auto* quickset = composite(0, {text("Custom", setting::quicksetName), value(0x4001, setting::paperSize),
                                   value(2, setting::copiesAsked), text("Poster", setting::quicksetPaperName)});
    fFeature->pool()->add(quickset);
    fFeature->applyQuickset(u"Custom");
    fContext->leave();
    // The missing paper becomes 1, while the rest of the set, here 2 copies, is still applied.
    EXPECT_EQ(setting(setting::paperSize), 1);
    EXPECT_EQ(setting(setting::copiesAsked), 2);
    // Looked up again by name, since storing the corrected set may have replaced the entry that
    // was added above.
    const MPersistent* stored = GQuicksetFeature::findByName(u"Custom", fFeature->pool());
    int paper = 0;
    GSettingsView(const_cast<MPersistent*>(stored), nullptr, true).getValue(setting::paperSize, &paper);
    EXPECT_EQ(paper, 1);
    EXPECT_EQ(stored->findById(setting::quicksetPaperName), nullptr);
}

// Before a paper page has installed its model nothing is known of the
// user's sizes, so a set's user-defined paper stays as it is.
TEST_F(QuicksetFeatureTest, WithoutThePaperModelASetKeepsItsUserDefinedPaper) {
    fContext->enter(nullptr);
    fFeature->pool()->add(composite(0, {text("Custom", setting::quicksetName), value(0x4001, setting::paperSize),
                                        value(2, setting::copiesAsked), text("Poster", setting::quicksetPaperName)}));
    fFeature->applyQuickset(u"Custom");
    fContext->leave();
    // The same set as in the test before, but with no model installed: 0x4001 is applied unchanged
    // instead of falling back to 1.
    EXPECT_EQ(setting(setting::paperSize), 0x4001);
    EXPECT_EQ(setting(setting::copiesAsked), 2);
}

TEST_F(QuicksetFeatureTest, ASetWhoseWatermarkIsGoneClearsTheSelectionAndIsStoredAgain) {
    // The template now includes the watermark settings, so they take part in capturing and
    // matching.
    putItem(device(), composite(setting::quicksetItemList,
                                {text("", setting::quicksetName), value(1, setting::copiesAsked),
                                 text("", setting::watermarkSelection), value(0, setting::watermarkMode)}));
    putItem(edited(), composite(setting::watermarkList, {composite(0, {text("Kept", setting::watermarkName)})}));
    putItem(edited(), text("", setting::watermarkSelection));
    putItem(edited(), value(2, setting::watermarkMode));
    fContext->enter(nullptr);
    fFeature->pool()->add(composite(0, {text("Marked", setting::quicksetName), value(1, setting::copiesAsked),
                                        text("Lost", setting::watermarkSelection), value(0, setting::watermarkMode)}));
    fFeature->pool()->add(composite(0, {text("Kept", setting::quicksetName), value(1, setting::copiesAsked),
                                        text("Kept", setting::watermarkSelection), value(0, setting::watermarkMode)}));
    // Applying this set first makes the selection non-empty. It starts as an empty text, so
    // clearing it for "Marked" would otherwise prove nothing.
    fFeature->applyQuickset(u"Kept");
    std::u16string selected;
    fContext->settingsView().getString(setting::watermarkSelection, selected);
    EXPECT_EQ(selected, u"Kept");
    fFeature->applyQuickset(u"Marked");
    fContext->settingsView().getString(setting::watermarkSelection, selected);
    fContext->leave();
    EXPECT_EQ(selected, u"");
    // The mode ends at 2, the value put in above, although both sets carry 0.
    EXPECT_EQ(setting(setting::watermarkMode), 2);
    // A match is possible only if the stored set was corrected too, because it was added with
    // "Lost" as its selection.
    EXPECT_EQ(fFeature->matches(u"Marked"), 1);
}

TEST_F(QuicksetFeatureTest, PermissionFollowsTheLock) {
    EXPECT_EQ(fFeature->isPermitted(), 1);
    // The lock is written to the private view, not to the settings, and the existing model must
    // notice it without being rebuilt.
    fContext->privateView().setValue(setting::permissionLock, 1);
    EXPECT_EQ(fFeature->isPermitted(), 0);
}

// ---- bad stored data ----

TEST_F(QuicksetFeatureTest, OddStoredSetsAreReadWithoutHarm) {
    fFeature.reset();
    const std::unique_ptr<GAttributeComposite> pool(composite(setting::quicksetPool, {}));
    // Forty sets without a name, then one with a 300-character name and a bare value where a set
    // is expected.
    for (int i = 0; i < 40; ++i) pool->add(composite(0, {value(static_cast<SHORT>(i), setting::copiesAsked)}));
    pool->add(
        composite(0, {text(std::string(300, 'n').c_str(), setting::quicksetName), value(2, setting::copiesAsked)}));
    pool->add(value(3, 0));
    ASSERT_EQ(GOSFactory::instance()->storeObject(fSession.get(), u"QuicksetPool", pool.get()), 1);
    // The context is remade after the odd pool is stored, so that the new model reads it from the
    // store.
    remakeContext();
    storeDMCQuickset({text("not a value", setting::outputBin), value(3, setting::copiesAsked)});
    fFeature = std::make_unique<GQuicksetFeature>(fContext.get());
    // Sets without a name are not found under the empty name, and the long name is kept at its
    // full length.
    EXPECT_EQ(fFeature->exists(u""), 0);
    EXPECT_EQ(fFeature->exists(std::u16string(300, u'n')), 1);
    // The imported bin is a text, not a number, so it is passed over and the default 1 remains.
    EXPECT_EQ(fFeature->defaultOutputBin(), 1);
    fFeature->makeFactoryDefaults(u" Factory Defaults");
    fContext->enter(nullptr);
    queueMessageBoxAnswer(IDOK);
    // Refused because the nameless sets still count: the pool is well past the 25 entries at which
    // a save last succeeds.
    EXPECT_EQ(fFeature->saveCurrentAs(u"More"), 0);
    fContext->leave();
    takeMessageBoxes();
}

}  // namespace
