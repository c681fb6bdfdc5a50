#include "ui/pages/quickset_feature.h"

#include "framework/services/os_factory.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/ui_automation.h"
#include "platform/win32/code_pages.h"
#include "tests/support/sheet_fixture.h"
#include "ui/pages/quickset_state.h"
#include "ui/sheet/custom_paper_model.h"
#include "ui/sheet/private_ids.h"
#include "ui/sheet/resource_module.h"

#include <initializer_list>

namespace {

constexpr DWORD kCopies = 291;
constexpr DWORD kOrientation = 265;
constexpr DWORD kMediaType = 907;
constexpr DWORD kOutputBin = 248;
constexpr DWORD kPaper = 260;
constexpr DWORD kName = 376;
constexpr DWORD kUnsaved = 377;
constexpr DWORD kOutputDevice = 918;
constexpr DWORD kOutputDeviceKind = 1004;
constexpr DWORD kLocalePreset = 1003;

GValueAttribute* value(SHORT v, DWORD id) {
    return new GValueAttribute(v, id);
}

GStringAttribute* text(const char* t, DWORD id) {
    return new GStringAttribute(RWCString(t), id);
}

GAttributeComposite* composite(DWORD id, std::initializer_list<MPersistent*> children) {
    auto* group = new GAttributeComposite(id);
    for (MPersistent* child : children)
        group->add(child);
    return group;
}

class QuicksetFeatureTest : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        resetUserState();
        ASSERT_TRUE(loadResourceModule(widenText(PD_UI_RESOURCE_FILE, CP_UTF8)));
        // What a set captures here: the settings the Basics tab shows, the
        // output bin and the paper.
        putItem(device(), composite(375, {text("", kName), value(1, kPaper), value(0, kOrientation),
                                          value(1, kCopies), value(1, kMediaType), value(1, kOutputBin)}));
        putItem(edited(), value(1, kOutputBin));
        putItem(edited(), value(1, kPaper));
        fFeature = std::make_unique<GQuicksetFeature>(fContext.get());
    }
    void TearDown() override {
        fFeature.reset();
        freeResourceModule();
        EXPECT_EQ(takeUiFaults(), std::vector<std::string>{});
        resetUserState();
        SheetTest::TearDown();
    }

    void setSetting(DWORD id, SHORT v) {
        fContext->enter(nullptr);
        ASSERT_EQ(fContext->settingsView().setValue(id, v), 1) << id;
        fContext->leave();
    }
    int setting(DWORD id) {
        int v = -99;
        fContext->settingsView().getValue(id, &v);
        return v;
    }
    /// The names of the pool's sets, in order.
    std::vector<std::u16string> names() {
        std::vector<std::u16string> result;
        const GAttributeComposite* pool = fFeature->pool();
        for (DWORD i = 0; i < pool->childSlots()->entries(); ++i) {
            std::u16string name;
            GSettingsView((*pool->childSlots())[i].get(), nullptr, true).getString(kName, name);
            result.push_back(name);
        }
        return result;
    }
    void storeDMCQuickset(std::initializer_list<MPersistent*> children) {
        const std::unique_ptr<GAttributeComposite> imported(composite(0x7402, children));
        ASSERT_EQ(GOSFactory::instance()->storeObject(fSession.get(), u"DMCQuickset", imported.get()), 1);
    }
    /// A new sheet over the same printer: the old one's models go first.
    void reopen() {
        fFeature.reset();
        remakeContext();
        fFeature = std::make_unique<GQuicksetFeature>(fContext.get());
    }

    std::unique_ptr<GQuicksetFeature> fFeature;
};

// ---- seeding and the factory entry ----

TEST_F(QuicksetFeatureTest, FirstOpenSeedsThePresetsAndTheLocalePresetFollowsThePrinter) {
    fFeature.reset();
    putItem(device(), composite(431, {composite(375, {}),
                                      composite(1, {value(11075, 432), value(2, kCopies), value(9, kPaper),
                                                    value(9, kOutputBin)}),
                                      composite(2, {value(14001, 432), value(3, kCopies), value(9, kPaper)}),
                                      composite(3, {value(5, kCopies)})}));
    putItem(edited(), text("Draft", kLocalePreset));
    putItem(edited(), value(1, kOutputDevice));
    putItem(edited(), value(3, kOutputDeviceKind));
    remakeContext();
    fFeature = std::make_unique<GQuicksetFeature>(fContext.get());
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Draft", u"Stapled Booklet"}));
    const MPersistent* draft = GQuicksetFeature::findByName(u"Draft", fFeature->pool());
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(draft->objectId(), 0u);
    EXPECT_EQ(draft->findById(432), nullptr);
    GSettingsView view(const_cast<MPersistent*>(draft), nullptr, true);
    int v = 0;
    view.getValue(kPaper, &v);
    EXPECT_EQ(v, fContext->platformCode());
    view.getValue(kOutputBin, &v);
    EXPECT_EQ(v, 12);
    GSettingsView(GQuicksetFeature::findByName(u"Stapled Booklet", fFeature->pool()), nullptr, true)
        .getValue(kPaper, &v);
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
    const Case cases[] = {
        {"nothing imported", -1, -1, -1, 1},  {"imported without a bin", 0, -1, -1, 1},
        {"imported bin", 7, -1, -1, 7},       {"device 0", 7, 0, 1, 7},
        {"kind 0", 7, 1, 0, 2},               {"kind 1", 7, 1, 1, 4},
        {"kind 2", 7, 1, 2, 4},               {"kind 3", 7, 1, 3, 12},
        {"kind 9", 7, 1, 9, 7},               {"kind absent", 7, 1, -1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeItem(edited(), kOutputDevice);
        removeItem(edited(), kOutputDeviceKind);
        if (c.device >= 0)
            putItem(edited(), value(static_cast<SHORT>(c.device), kOutputDevice));
        if (c.kind >= 0)
            putItem(edited(), value(static_cast<SHORT>(c.kind), kOutputDeviceKind));
        if (c.imported == 0)
            storeDMCQuickset({value(3, kCopies)});
        else if (c.imported > 0)
            storeDMCQuickset({value(static_cast<SHORT>(c.imported), kOutputBin)});
        EXPECT_EQ(fFeature->defaultOutputBin(), c.bin);
    }
}

TEST_F(QuicksetFeatureTest, FactoryDefaultsComeFromTheDescriptionMergedWithTheImportedSet) {
    storeDMCQuickset({value(4, kCopies), value(5, 9999)});
    setSetting(kCopies, 7);
    fFeature->makeFactoryDefaults(u" Factory Defaults");
    fFeature->makeFactoryDefaults(u" Factory Defaults");
    EXPECT_EQ(names(), (std::vector<std::u16string>{u" Factory Defaults"}));
    const MPersistent* factory = GQuicksetFeature::findByName(u" Factory Defaults", fFeature->pool());
    GSettingsView view(const_cast<MPersistent*>(factory), nullptr, true);
    int v = 0;
    view.getValue(kCopies, &v);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(view.exists(9999), 0);
    view.getValue(kPaper, &v);
    EXPECT_EQ(v, fContext->platformCode());
    EXPECT_EQ(fFeature->sharedState().name, u" Factory Defaults");
}

TEST_F(QuicksetFeatureTest, TheFactoryEntryIsNeverStoredAndOwnSetsAre) {
    fFeature->makeFactoryDefaults(u" Factory Defaults");
    setSetting(kCopies, 3);
    fContext->enter(nullptr);
    ASSERT_EQ(fFeature->saveCurrentAs(u"Draft 2-up"), 1);
    fContext->leave();
    const std::unique_ptr<MPersistent> saved(GQuicksetFeature::findByName(u"Draft 2-up", fFeature->pool())->deepCopy());
    reopen();
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Draft 2-up"}));
    EXPECT_TRUE(GQuicksetFeature::findByName(u"Draft 2-up", fFeature->pool())->equalContents(saved.get()));
}

TEST_F(QuicksetFeatureTest, TwoModelsShareOneStateUntilTheLastGoes) {
    auto second = std::make_unique<GQuicksetFeature>(fContext.get());
    EXPECT_EQ(&second->sharedState(), &fFeature->sharedState());
    EXPECT_EQ(fFeature->sharedState().useCount, 2);
    fFeature->makeFactoryDefaults(u" Factory Defaults");
    second.reset();
    EXPECT_EQ(fFeature->exists(u" Factory Defaults"), 1);
    fFeature.reset();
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
    EXPECT_EQ(fFeature->matches(u"mine"), 0);
    for (const DWORD id : {kCopies, kOrientation, kMediaType}) {
        SCOPED_TRACE(id);
        const int old = setting(id);
        setSetting(id, static_cast<SHORT>(old + 1));
        EXPECT_EQ(fFeature->currentDiffers(), 1);
        setSetting(id, static_cast<SHORT>(old));
        EXPECT_EQ(fFeature->currentDiffers(), 0);
    }
}

TEST_F(QuicksetFeatureTest, ApplyingPutsEverySettingBackWithoutChangeRecords) {
    setSetting(kCopies, 3);
    setSetting(kOrientation, 90);
    setSetting(kMediaType, 17);
    fContext->enter(nullptr);
    ASSERT_EQ(fFeature->saveCurrentAs(u"Draft 2-up"), 1);
    fContext->leave();
    setSetting(kCopies, 1);
    setSetting(kOrientation, 0);
    setSetting(kMediaType, 1);
    fContext->enter(nullptr);
    fFeature->applyQuickset(u"Draft 2-up");
    EXPECT_EQ(fContext->wasChanged(kCopies), 0);
    EXPECT_EQ(fContext->wasChanged(kMediaType), 0);
    fContext->leave();
    EXPECT_EQ(setting(kCopies), 3);
    EXPECT_EQ(setting(kOrientation), 90);
    EXPECT_EQ(setting(kMediaType), 17);
    EXPECT_EQ(fFeature->currentName(), u"Draft 2-up");
    EXPECT_EQ(fFeature->unsavedFlag(), 0);
    EXPECT_EQ(fFeature->currentDiffers(), 0);
}

TEST_F(QuicksetFeatureTest, APoolOverTheLimitRefusesEvenAReplacement) {
    fFeature->makeFactoryDefaults(u" Factory Defaults");
    fContext->enter(nullptr);
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(fFeature->saveCurrentAs(u"Set " + std::u16string(1, static_cast<char16_t>(u'A' + i))), 1);
    queueMessageBoxAnswer(IDOK);
    queueMessageBoxAnswer(IDOK);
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
        EXPECT_FALSE(fFeature->pool()->equalContents(before.get()));
        EXPECT_EQ(fFeature->poolChanged(), 1);
        fContext->revertAll();
        fContext->leave();
        EXPECT_TRUE(fFeature->pool()->equalContents(before.get()));
    }
    fContext->enter(nullptr);
    fContext->beginTransaction();
    fFeature->saveCurrentAs(u"In a dialog");
    fContext->endTransaction(1);
    fContext->leave();
    EXPECT_TRUE(fFeature->pool()->equalContents(before.get()));
}

TEST_F(QuicksetFeatureTest, RenameReplacesAnotherSetOfTheNewName) {
    fContext->enter(nullptr);
    ASSERT_EQ(fFeature->saveCurrentAs(u"Other"), 1);
    fFeature->setCurrentName(u"Mine");
    ASSERT_EQ(fFeature->saveCurrentAs(u"Mine"), 1);
    EXPECT_EQ(fFeature->renameCurrent(u"Other"), 1);
    fContext->leave();
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Other"}));
    EXPECT_EQ(fFeature->currentName(), u"Other");
    fContext->enter(nullptr);
    fFeature->setCurrentName(u"Gone");
    EXPECT_EQ(fFeature->renameCurrent(u"X"), 0);
    EXPECT_EQ(fFeature->removeByName(u"Gone"), 0);
    fContext->leave();
}

/// A paper model that knows no user-defined size.
class NoUserPapers : public GCustomPaperModel {
public:
    const GCustomMediaSize* sizeFor(SHORT) const override { return nullptr; }
};

TEST_F(QuicksetFeatureTest, ASetWhosePaperIsGoneFallsBackToLetterAndIsStoredAgain) {
    const NoUserPapers papers;
    fContext->setCustomPaperModel(&papers);
    fContext->enter(nullptr);
    auto* quickset = composite(0, {text("Custom", kName), value(0x4001, kPaper), value(2, kCopies),
                                   text("Poster", privateid::kQuicksetPaperName)});
    fFeature->pool()->add(quickset);
    fFeature->applyQuickset(u"Custom");
    fContext->leave();
    EXPECT_EQ(setting(kPaper), 1);
    EXPECT_EQ(setting(kCopies), 2);
    const MPersistent* stored = GQuicksetFeature::findByName(u"Custom", fFeature->pool());
    int paper = 0;
    GSettingsView(const_cast<MPersistent*>(stored), nullptr, true).getValue(kPaper, &paper);
    EXPECT_EQ(paper, 1);
    EXPECT_EQ(stored->findById(privateid::kQuicksetPaperName), nullptr);
}

// Before a paper page has installed its model nothing is known of the
// user's sizes, so a set's user-defined paper stays as it is.
TEST_F(QuicksetFeatureTest, WithoutThePaperModelASetKeepsItsUserDefinedPaper) {
    fContext->enter(nullptr);
    fFeature->pool()->add(composite(0, {text("Custom", kName), value(0x4001, kPaper), value(2, kCopies),
                                        text("Poster", privateid::kQuicksetPaperName)}));
    fFeature->applyQuickset(u"Custom");
    fContext->leave();
    EXPECT_EQ(setting(kPaper), 0x4001);
    EXPECT_EQ(setting(kCopies), 2);
}

TEST_F(QuicksetFeatureTest, ASetWhoseWatermarkIsGoneClearsTheSelectionAndIsStoredAgain) {
    putItem(device(), composite(375, {text("", kName), value(1, kCopies), text("", 383), value(0, 382)}));
    putItem(edited(), composite(378, {composite(0, {text("Kept", 384)})}));
    putItem(edited(), text("", 383));
    putItem(edited(), value(2, 382));
    fContext->enter(nullptr);
    fFeature->pool()->add(composite(0, {text("Marked", kName), value(1, kCopies), text("Lost", 383), value(0, 382)}));
    fFeature->pool()->add(composite(0, {text("Kept", kName), value(1, kCopies), text("Kept", 383), value(0, 382)}));
    fFeature->applyQuickset(u"Kept");
    std::u16string selected;
    fContext->settingsView().getString(383, selected);
    EXPECT_EQ(selected, u"Kept");
    fFeature->applyQuickset(u"Marked");
    fContext->settingsView().getString(383, selected);
    fContext->leave();
    EXPECT_EQ(selected, u"");
    EXPECT_EQ(setting(382), 2);
    EXPECT_EQ(fFeature->matches(u"Marked"), 1);
}

TEST_F(QuicksetFeatureTest, PermissionFollowsTheLock) {
    EXPECT_EQ(fFeature->isPermitted(), 1);
    fContext->privateView().setValue(privateid::kPermissionLock, 1);
    EXPECT_EQ(fFeature->isPermitted(), 0);
}

// ---- bad stored data ----

TEST_F(QuicksetFeatureTest, OddStoredSetsAreReadWithoutHarm) {
    fFeature.reset();
    GAttributeComposite* pool = fContext->quicksetPool(nullptr);
    for (int i = 0; i < 40; ++i)
        pool->add(composite(0, {value(static_cast<SHORT>(i), kCopies)}));
    pool->add(composite(0, {text(std::string(300, 'n').c_str(), kName), value(2, kCopies)}));
    pool->add(value(3, 0));
    remakeContext();
    storeDMCQuickset({text("not a value", kOutputBin), value(3, kCopies)});
    fFeature = std::make_unique<GQuicksetFeature>(fContext.get());
    EXPECT_EQ(fFeature->exists(u""), 0);
    EXPECT_EQ(fFeature->exists(std::u16string(300, u'n')), 1);
    EXPECT_EQ(fFeature->defaultOutputBin(), 1);
    fFeature->makeFactoryDefaults(u" Factory Defaults");
    fContext->enter(nullptr);
    queueMessageBoxAnswer(IDOK);
    EXPECT_EQ(fFeature->saveCurrentAs(u"More"), 0);
    fContext->leave();
    takeMessageBoxes();
}

}  // namespace
