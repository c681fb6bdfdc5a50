/*
 * Exercises the print quality presets at two levels: directly through GPrintQualityFeature and
 * GResolutionFeature, and through the Finishing page with its Details dialog. Applying a preset
 * copies a stored collection into the live settings, and recognising one compares the live
 * settings with those collections. The best and middle collections are read from the device's
 * settings, while the Custom one sits among the edited settings next to the live values. The
 * dialog tests open the page first, then hand a script to runDetails, which plays it inside the
 * dialog and ends it with OK or Cancel; the live and Custom values are checked afterwards.
 */
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "pclxl/lynxel.h"
#include "platform/gdi/rgb_surface.h"
#include "platform/user/control_messages.h"
#include "platform/user/painter.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "tests/support/library_page.h"
#include "ui/pages/page_builders.h"
#include "ui/pages/print_quality.h"
#include "ui/pages/quality_details.h"
#include "platform/win32/code_pages.h"
#include "ui/sheet/combo_control.h"
#include "ui/sheet/window_text.h"

#include <functional>
#include <vector>

namespace {

/// Preset id and live id of the pairs outside the resolution group.
constexpr std::pair<DWORD, DWORD> kPlainPairs[] = {{setting::presetCrispel, setting::crispel},
                                                   {setting::presetScalePatterns, setting::scalePatterns},
                                                   {setting::presetEdgeToEdge, setting::edgeToEdge},
                                                   {setting::presetCompactel, setting::compactel},
                                                   {setting::presetRenderingMode, setting::renderingMode},
                                                   {setting::presetTrueTypeAsBitmaps, setting::trueTypeAsBitmaps},
                                                   {setting::presetTextAsBlack, setting::textAsBlack},
                                                   {setting::presetImageLightness, setting::imageLightness}};
// On the live side these four sit inside resolutionGroup. On the preset side the first three sit
// inside presetResolutionGroup, but presetLineScreen lies directly in the collection, which is why
// preset() treats it apart.
constexpr std::pair<DWORD, DWORD> kResolutionPairs[] = {{setting::presetXResolution, setting::xResolution},
                                                        {setting::presetYResolution, setting::yResolution},
                                                        {setting::presetBitsPerPixel, setting::bitsPerPixel},
                                                        {setting::presetLineScreen, setting::lineScreen}};

// Reads and writes both sides of a preset comparison and drives the Details dialog. The helpers
// hide where a value is stored, so a test names only the id, the collection and whether the value
// belongs to the resolution group.
class PrintQuality : public LibraryPageTest {
protected:
    // The writer reaches the page through the builder lambda, and the dialog tests use it to vary
    // which controls are offered. Null is the default and gives the dialog with the Crispel
    // buttons.
    HWND openFinishing(const MPersistent* writer = nullptr) {
        return open([writer](PROPSHEETPAGEW* page, GUIContext* context, int hasHelp) -> std::unique_ptr<GPropertyPage> {
            return buildFinishingPage(page, context, hasHelp, writer);
        });
    }
    // Writes at the top level of the edited settings. Values of the resolution group need setLive,
    // which enters the group first. A failed ASSERT ends only this helper, not the calling test.
    void set(DWORD id, SHORT value) { ASSERT_TRUE(fContext->settingsView().setValue(id, value)) << id; }
    // Enters the groups of `path` in order, then reads `id` in the last one. A missing group and a
    // missing value both give -999, so tests can expect absence as a number; no setting under test
    // may use -999 as a real value.
    static int in(GSettingsView view, std::initializer_list<DWORD> path, DWORD id) {
        for (const DWORD group : path)
            if (!view.selectComposite(group))
                return -999;
        int out = 0;
        return view.getValue(id, &out) ? out : -999;
    }
    int live(DWORD id, bool inResolution) const {
        return inResolution ? in(fContext->settingsView(), {setting::resolutionGroup}, id) : value(id);
    }
    // Custom is looked up in the edited settings, any other collection in the device's. For
    // instance presetXResolution is found under collection, then presetResolutionGroup, while
    // presetLineScreen is found right under the collection.
    int preset(DWORD collection, DWORD id, bool inResolution) const {
        GSettingsView view =
            collection == setting::customQualityPresetGroup ? fContext->settingsView() : fContext->deviceView();
        return inResolution && id != setting::presetLineScreen
                   ? in(view, {collection, setting::presetResolutionGroup}, id)
                   : in(view, {collection}, id);
    }
    void setLive(DWORD id, SHORT value) {
        GSettingsView view = fContext->settingsView();
        ASSERT_TRUE(view.selectComposite(setting::resolutionGroup));
        ASSERT_TRUE(view.setValue(id, value));
    }
    /// Every live value equals its preset value in `collection`.
    void expectLiveIs(DWORD collection) {
        for (const auto& [presetId, liveId] : kPlainPairs)
            EXPECT_EQ(live(liveId, false), preset(collection, presetId, false)) << liveId;
        for (const auto& [presetId, liveId] : kResolutionPairs)
            EXPECT_EQ(live(liveId, true), preset(collection, presetId, true)) << liveId;
    }
    bool checked(HWND dialog, int id) const { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    /// Runs the Details dialog from the page with `actions`, then ends it
    /// with `end`.
    void runDetails(const std::function<void(HWND)>& actions, int end) {
        // The script has to be queued before the button is clicked, because the dialog runs inside
        // that click. `actions` and `end` are captured by value, so the queued script does not
        // depend on this call's parameters.
        queueDialogScript([actions, end](HWND dialog) {
            actions(dialog);
            clickControl(GetDlgItem(dialog, end));
        });
        // Callers read the locals their script filled as soon as this returns, so they rely on the
        // dialog having ended by then.
        ASSERT_TRUE(clickControl(item(3034)));
    }
    // Finds the entry by its item data, not its position, because the list isn't sorted by choice.
    // With the default entries 2, 1, 3, choice 1 is at index 1 and choice 3 at index 2. Gives that
    // index, or -1 when the choice is not listed or can't be selected.
    static int selectResolution(HWND dialog, LPARAM choice) {
        GComboControl list;
        list.bind(dialog, 9009);
        for (int i = 0; i < list.count(); ++i)
            if (list.itemData(i) == choice)
                return selectItem(GetDlgItem(dialog, 9009), i) ? i : -1;
        return -1;
    }
    static std::vector<LPARAM> resolutionChoices(HWND dialog) {
        GComboControl list;
        list.bind(dialog, 9009);
        std::vector<LPARAM> data;
        for (int i = 0; i < list.count(); ++i)
            data.push_back(list.itemData(i));
        return data;
    }
    /// Adds the lighter-images line screens to the device's resolutions.
    void addLineScreens() {
        auto* list = dynamic_cast<GAttributeComposite*>(fContext->deviceView().findComposite(setting::resolutionList));
        ASSERT_NE(list, nullptr);
        // The three entries differ only in their line screen; resolution and depth are those of
        // Finedot, 1200 by 1200 at 1 bit. The dialog lists them as choices 4, 5 and 6 in this
        // order.
        for (const SHORT screen : {141, 180, 212}) {
            auto* entry = new GAttributeComposite(0);
            entry->add(new GValueAttribute(1200, setting::xResolution));
            entry->add(new GValueAttribute(1200, setting::yResolution));
            entry->add(new GValueAttribute(1, setting::bitsPerPixel));
            entry->add(new GValueAttribute(screen, setting::lineScreen));
            list->add(entry);
        }
    }
};

TEST_F(PrintQuality, ThePresetsAreRecognisedAndAppliedFromTheDevicesTables) {
    GPrintQualityFeature quality(fContext.get());
    EXPECT_EQ(quality.currentPreset(), GPrintQualityFeature::kMiddle) << "the defaults are the middle preset";
    struct Case {
        SHORT preset;
        DWORD collection;
    };
    // Best comes first because the defaults already equal the middle preset, so applying middle at
    // the start would change nothing. The second round of best shows that it also overwrites the
    // middle values.
    for (const Case c : {Case{0, setting::bestQualityPresetGroup}, Case{1, setting::middleQualityPresetGroup},
                         Case{0, setting::bestQualityPresetGroup}}) {
        SCOPED_TRACE(c.preset);
        quality.applyPreset(c.preset);
        expectLiveIs(c.collection);
        EXPECT_EQ(quality.currentPreset(), c.preset);
    }
    EXPECT_EQ(live(setting::xResolution, true), 1200);
    set(setting::scalePatterns, 0);
    // Best holds 1 for scalePatterns, so 0 breaks a single pair. The stored Custom collection
    // doesn't match either, as the live resolution is 1200 and Custom starts at 600: kCustom is
    // also the answer when no collection fits.
    EXPECT_EQ(quality.currentPreset(), GPrintQualityFeature::kCustom) << "one value changed";
}

TEST_F(PrintQuality, ComparisonsCountCrispelLevelsAsOnAndAnUnknownEdgeAsAny) {
    GPrintQualityFeature quality(fContext.get());
    quality.applyPreset(1);
    struct Case {
        DWORD id;
        SHORT value;
        SHORT preset;
    };
    // The changes add up, so the order of rows matters. Crispel 2 and 4 both match the middle
    // preset, 0 and -1 do not. The fourth row leaves Crispel at 4, a match again, so the edge rows
    // are decided by the edge value alone: -1 and 0 match, 1 does not.
    for (const Case c : {Case{setting::crispel, 2, 1}, Case{setting::crispel, 0, 2}, Case{setting::crispel, -1, 2},
                         Case{setting::crispel, 4, 1}, Case{setting::edgeToEdge, -1, 1},
                         Case{setting::edgeToEdge, 1, 2}, Case{setting::edgeToEdge, 0, 1}}) {
        set(c.id, c.value);
        EXPECT_EQ(quality.currentPreset(), c.preset) << c.id << " = " << c.value;
    }
}

TEST_F(PrintQuality, PairsWhoseConditionFailsTakeNoPart) {
    // 582 to 584 pair with 586 to 588 only while the device's 593 is not 0.
    auto* best = fContext->deviceView().findComposite(setting::bestQualityPresetGroup);
    ASSERT_NE(best, nullptr);
    // Live and preset values differ on purpose, so that taking part would show. Item 582 gets 7 in
    // the edited settings and its partner 586 gets 3 in the best collection; the other two ids
    // follow the same step of 4.
    for (const DWORD id : {582u, 583u, 584u}) {
        putItem(edited(), new GValueAttribute(7, id));
        best->add(new GValueAttribute(3, id + 4));
    }
    GPrintQualityFeature quality(fContext.get());
    quality.applyPreset(0);
    EXPECT_EQ(value(setting::renderingSetupOff), 7) << "not applied";
    EXPECT_EQ(quality.currentPreset(), 0) << "not compared";
    quality.saveCustom();
    // Here -999 means that saveCustom did not create the item in the Custom collection, not that
    // it stored some other value.
    EXPECT_EQ(preset(setting::customQualityPresetGroup, setting::presetRenderingSetupOff, false), -999) << "not saved";

    putItem(device(), new GValueAttribute(1, setting::presetsHoldScreen));
    // Nothing live has changed since the last check; only the device's condition has. The pairs
    // now count, 7 differs from 3, and the best preset is no longer recognised until it is applied
    // again and writes the 3.
    EXPECT_EQ(quality.currentPreset(), 2) << "now compared";
    quality.applyPreset(0);
    EXPECT_EQ(value(setting::renderingSetupOff), 3);
    EXPECT_EQ(quality.currentPreset(), 0);
}

TEST_F(PrintQuality, SaveCustomKeepsTheLiveValuesInTheCustomPreset) {
    GPrintQualityFeature quality(fContext.get());
    setLive(setting::xResolution, 300);
    setLive(setting::yResolution, 300);
    set(setting::textAsBlack, 1);
    set(setting::imageLightness, 18);
    quality.saveCustom();
    EXPECT_EQ(preset(setting::customQualityPresetGroup, setting::presetXResolution, true), 300);
    EXPECT_EQ(preset(setting::customQualityPresetGroup, setting::presetYResolution, true), 300);
    EXPECT_EQ(preset(setting::customQualityPresetGroup, setting::presetTextAsBlack, false), 1);
    EXPECT_EQ(preset(setting::customQualityPresetGroup, setting::presetImageLightness, false), 22)
        << "lighter images are not saved";
    EXPECT_EQ(quality.currentPreset(), 2);
    // Moves the live values away from Custom first, so that applying Custom has something to bring
    // back: the resolution goes from 300 to 600 and then to 300 again.
    quality.applyPreset(1);
    EXPECT_EQ(live(setting::xResolution, true), 600);
    quality.applyPreset(2);
    EXPECT_EQ(live(setting::xResolution, true), 300);
    EXPECT_EQ(value(setting::textAsBlack), 1);
}

/// A preset collection (326, 327, 328) or the middle preset's resolution
/// group (222) is missing.
class MissingPreset : public PrintQuality, public testing::WithParamInterface<DWORD> {};

// Removes one piece of stored preset data, then applies the three presets in turn. A preset
// without its collection must leave the live settings alone, and the presets that are still
// complete must keep working.
TEST_P(MissingPreset, ComparesUnequalAndWritesNothing) {
    const DWORD removed = GetParam();
    if (removed == setting::presetResolutionGroup) {
        auto* middle =
            reinterpret_cast<MPersistent*>(fContext->deviceView().findComposite(setting::middleQualityPresetGroup));
        ASSERT_NE(middle, nullptr);
        ASSERT_TRUE(removeItem(middle, setting::presetResolutionGroup));
    } else {
        // Custom is removed from the edited settings and the others from the device, the same
        // split that preset() uses for reading.
        ASSERT_TRUE(removeItem(removed == setting::customQualityPresetGroup ? edited() : device(), removed));
    }
    // The number of the preset that lost data. For presetResolutionGroup this is 1, since only the
    // middle collection had its group removed.
    const SHORT missing = removed == setting::bestQualityPresetGroup     ? 0
                          : removed == setting::customQualityPresetGroup ? 2
                                                                         : 1;
    GPrintQualityFeature quality(fContext.get());
    for (SHORT p = 0; p <= 2; ++p) {
        set(setting::scalePatterns, 5);
        quality.applyPreset(p);
        // The 5 written before each apply is a marker that no complete preset holds, so it
        // survives only if nothing was written. The resolution group case is left out because
        // there the middle collection still exists and has merely lost a part.
        if (removed != setting::presetResolutionGroup) {
            EXPECT_EQ(value(setting::scalePatterns) == 5, p == missing) << p;
        }
        if (p != missing) {
            // Applying Custom normally reports 1, because its starting values equal the middle
            // preset and that match wins. With the middle preset damaged (missing is 1) it can't
            // match, and the same values report 2.
            EXPECT_EQ(quality.currentPreset(), p == 2 && missing != 1 ? 1 : p)
                << "the Custom preset starts as the middle one";
        }
    }
    quality.applyPreset(missing);
    EXPECT_NE(quality.currentPreset(), missing == 2 ? 3 : missing);
    // Saving fills an existing Custom collection but doesn't create one: where it was removed it
    // stays absent, and in the other cases it is still there.
    quality.saveCustom();
    EXPECT_EQ(fContext->settingsView().exists(setting::customQualityPresetGroup),
              removed == setting::customQualityPresetGroup ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Presets, MissingPreset,
                         testing::Values(setting::bestQualityPresetGroup, setting::middleQualityPresetGroup,
                                         setting::customQualityPresetGroup, setting::presetResolutionGroup));

// Button 3031 stands for best, 3032 for middle and 3033 for Custom. Clicking writes the preset
// straight to the live settings, without a Details dialog.
TEST_F(PrintQuality, TheRadioButtonsApplyAndShowThePreset) {
    ASSERT_NE(openFinishing(), nullptr);
    EXPECT_TRUE(IsDlgButtonChecked(fPage->window(), 3032) == BST_CHECKED);
    EXPECT_EQ(text(3032), "Faster Printing");
    ASSERT_TRUE(clickControl(item(3031)));
    EXPECT_EQ(live(setting::xResolution, true), 1200);
    EXPECT_EQ(value(setting::scalePatterns), 1);
    set(setting::scalePatterns, 0);
    // The value was changed behind the page's back, so the buttons show the new match only after
    // an update. The lock below needs one too, and it disables the Custom button while best stays
    // usable.
    fPage->updateAll(0);
    EXPECT_TRUE(IsDlgButtonChecked(fPage->window(), 3033) == BST_CHECKED) << "Custom";

    fContext->privateView().setValue(setting::customQualityLock, 1);
    fPage->updateAll(1);
    EXPECT_FALSE(IsWindowEnabled(item(3033)));
    EXPECT_TRUE(IsWindowEnabled(item(3031)));
}

TEST_F(PrintQuality, TheDetailsDialogFollowsTheWriter) {
    const GLynxel lynxel;
    struct Case {
        const MPersistent* writer;
        size_t binders;
        bool crispel;
    };
    for (const Case c : {Case{nullptr, 11, true}, Case{&lynxel, 9, false}}) {
        SCOPED_TRACE(c.binders);
        ASSERT_NE(openFinishing(c.writer), nullptr);
        const WORD dialogId = static_cast<GFinishingPage*>(fPage.get())->detailsDialog();
        EXPECT_EQ(buildQualityDetailsDialog(fContext.get(), dialogId)->wrapperCount(), c.binders);
        // Starts as the opposite of the expected result, and resolutionShown starts false, so the
        // checks fail if the script never runs.
        bool crispelShown = !c.crispel;
        bool resolutionShown = false;
        runDetails(
            [&](HWND dialog) {
                crispelShown = GetDlgItem(dialog, 9013) != nullptr && GetDlgItem(dialog, 9018) != nullptr;
                resolutionShown = IsWindowVisible(GetDlgItem(dialog, 9009)) != 0;
            },
            IDCANCEL);
        EXPECT_EQ(crispelShown, c.crispel);
        EXPECT_TRUE(resolutionShown);
        // Closes this round's page before the next round opens one for the other writer.
        DestroyWindow(fPage->window());
    }
}

TEST_F(PrintQuality, FinedotTurnsCrispelOffAndShowsIt) {
    ASSERT_NE(openFinishing(), nullptr);
    bool onBefore = false;
    bool offAfter = false;
    std::string current;
    std::vector<LPARAM> offered;
    runDetails(
        [&](HWND dialog) {
            offered = resolutionChoices(dialog);
            onBefore = checked(dialog, 9013);
            // A failed ASSERT returns from this lambda only. The wrapper in runDetails still
            // clicks the end button, so the dialog closes instead of waiting for input.
            ASSERT_GE(selectResolution(dialog, 1), 0);
            offAfter = checked(dialog, 9014) && !checked(dialog, 9013);
            current = narrowText(windowText(GetDlgItem(dialog, 9002)), CP_UTF8);
        },
        IDOK);
    EXPECT_EQ(offered, (std::vector<LPARAM>{2, 1, 3}));
    EXPECT_TRUE(onBefore);
    EXPECT_TRUE(offAfter);
    EXPECT_EQ(live(setting::xResolution, true), 1200);
    EXPECT_EQ(live(setting::yResolution, true), 1200);
    EXPECT_EQ(live(setting::bitsPerPixel, true), 1);
    EXPECT_EQ(value(setting::crispel), 0);
    EXPECT_EQ(current, "This is the \"Best Quality\" setting") << "the defaults at Finedot are Best Quality";
    EXPECT_EQ(preset(setting::customQualityPresetGroup, setting::presetXResolution, true), 600)
        << "a preset match is not kept as Custom";

    // Clicking 9026 sets textAsBlack to 1, which no longer fits the best preset, so the text
    // changes to Custom. Ending with OK then stores the live values, and the Custom resolution
    // goes from 600 to 1200. In the first run the values matched best, and OK left Custom alone.
    runDetails(
        [&](HWND dialog) {
            clickControl(GetDlgItem(dialog, 9026));
            current = narrowText(windowText(GetDlgItem(dialog, 9002)), CP_UTF8);
        },
        IDOK);
    EXPECT_EQ(current, "This is a \"Custom\" setting");
    EXPECT_EQ(preset(setting::customQualityPresetGroup, setting::presetXResolution, true), 1200)
        << "OK on a Custom match keeps it";
    EXPECT_EQ(preset(setting::customQualityPresetGroup, setting::presetCrispel, false), 0);
    EXPECT_EQ(preset(setting::customQualityPresetGroup, setting::presetTextAsBlack, false), 1);
}

// Finedot 1200 repaints the resolution list, the Crispel buttons and the
// current-setting text, nothing else.
TEST_F(PrintQuality, FinedotRepaintsOnlyResolutionCrispelAndTheCurrentSetting) {
    ASSERT_NE(openFinishing(), nullptr);
    std::unique_ptr<RgbSurface> before;
    std::unique_ptr<RgbSurface> after;
    // Rows in dialog units: the current setting at 19, the resolution at
    // 154 and Crispel at 172.
    RECT currentRows{0, 17, 0, 33};
    RECT outputRows{0, 152, 0, 184};
    runDetails(
        [&](HWND dialog) {
            // Dialog units depend on the dialog's font, so the rows can be turned into pixels only
            // while the dialog exists. The mapped values replace the originals and are used after
            // it has closed.
            MapDialogRect(dialog, &currentRows);
            MapDialogRect(dialog, &outputRows);
            before = paintWindow(dialog);
            selectResolution(dialog, 1);
            after = paintWindow(dialog);
        },
        IDCANCEL);
    ASSERT_TRUE(before && after);
    ASSERT_EQ(before->width, after->width);
    ASSERT_EQ(before->height, after->height);
    const auto allowed = [&](LONG row) {
        return (row >= currentRows.top && row <= currentRows.bottom) ||
               (row >= outputRows.top && row <= outputRows.bottom);
    };
    int changedRows = 0;
    for (LONG y = 0; y < after->height; ++y) {
        bool changed = false;
        // One differing pixel is enough to mark the row, so the scan of that row stops there.
        for (LONG x = 0; x < after->width && !changed; ++x)
            changed = before->at(x, y) != after->at(x, y);
        if (!changed)
            continue;
        ++changedRows;
        EXPECT_TRUE(allowed(y)) << "pixel row " << y;
    }
    // Without this the test would also pass if the selection had repainted nothing.
    EXPECT_GT(changedRows, 0);
}

TEST_F(PrintQuality, CancelRestoresEveryValueChangedInTheDialog) {
    ASSERT_NE(openFinishing(), nullptr);
    runDetails(
        [&](HWND dialog) {
            // Choice 3 is the 300 dot entry, which also alters Crispel. The clicks after it change
            // further settings, so Cancel has several kinds of value to undo. The settings start
            // equal to the middle preset, which is why that collection serves as the expected
            // state afterwards.
            selectResolution(dialog, 3);
            clickControl(GetDlgItem(dialog, 9026));
            clickControl(GetDlgItem(dialog, 9015));
            clickControl(GetDlgItem(dialog, 3021));
            clickControl(GetDlgItem(dialog, 9006));
            clickControl(GetDlgItem(dialog, 9023));
            clickControl(GetDlgItem(dialog, 9028));
        },
        IDCANCEL);
    expectLiveIs(setting::middleQualityPresetGroup);
    // Cancel must also close the transaction the dialog worked in, not just put the values back.
    EXPECT_EQ(fContext->openTransactions(), 0u);
    EXPECT_EQ(preset(setting::customQualityPresetGroup, setting::presetXResolution, true), 600);
}

TEST_F(PrintQuality, EveryControlOfTheDialogWritesItsSetting) {
    ASSERT_NE(openFinishing(), nullptr);
    runDetails(
        [&](HWND dialog) {
            // No resolution is picked here, because that would write Crispel as well and blur
            // which control wrote what. The result fits neither device preset, so OK also stores
            // it as Custom.
            for (const int id : {9026, 9015, 3021, 9006, 9023, 9028, 9014})
                clickControl(GetDlgItem(dialog, id));
        },
        IDOK);
    EXPECT_EQ(value(setting::textAsBlack), 1);
    EXPECT_EQ(value(setting::scalePatterns), 0);
    EXPECT_EQ(value(setting::trueTypeAsBitmaps), 1);
    EXPECT_EQ(value(setting::compactel), 0);
    EXPECT_EQ(value(setting::renderingMode), 2);
    EXPECT_EQ(value(setting::imageLightness), 18);
    EXPECT_EQ(value(setting::crispel), 0);
    EXPECT_EQ(preset(setting::customQualityPresetGroup, setting::presetRenderingMode, false), 2) << "kept as Custom";
}

TEST_F(PrintQuality, LineScreensWriteTheirScreenAndCrispel) {
    addLineScreens();
    ASSERT_NE(openFinishing(), nullptr);
    struct Case {
        LPARAM choice;
        int screen;
        int crispel;
        int dots;
    };
    // One page serves all rows and OK keeps each result, so every row starts from the one before.
    // Choice 1 follows screen 212 and must bring the screen back to 0; choice 3 then has to raise
    // Crispel from 0 to 4 and lower the resolution from 1200 to 300.
    for (const Case c : {Case{4, 141, -1, 1200}, Case{5, 180, -1, 1200}, Case{6, 212, 0, 1200}, Case{1, 0, 0, 1200},
                         Case{3, 0, 4, 300}}) {
        SCOPED_TRACE(c.choice);
        runDetails([&](HWND dialog) { ASSERT_GE(selectResolution(dialog, c.choice), 0); }, IDOK);
        EXPECT_EQ(live(setting::lineScreen, true), c.screen);
        EXPECT_EQ(value(setting::crispel), c.crispel);
        EXPECT_EQ(live(setting::xResolution, true), c.dots);
        EXPECT_EQ(live(setting::bitsPerPixel, true), 1);
    }
}

TEST_F(PrintQuality, UnknownResolutionsAreOfferedAsSixHundred) {
    auto* list = dynamic_cast<GAttributeComposite*>(fContext->deviceView().findComposite(setting::resolutionList));
    ASSERT_NE(list, nullptr);
    auto* odd = new GAttributeComposite(0);
    odd->add(new GValueAttribute(720, setting::xResolution));
    odd->add(new GValueAttribute(360, setting::yResolution));
    // This entry has an unlisted resolution and no bit depth, and the next one is empty. Neither
    // adds a choice: the list still holds 2, 1 and 3, without a duplicate.
    list->add(odd);
    list->add(new GAttributeComposite(0));
    GResolutionFeature resolution(fContext.get());
    EXPECT_EQ(resolution.offeredChoices(), (std::vector<SHORT>{2, 1, 3}));
    for (const SHORT bad : {-1, 7, 99}) {
        resolution.setChoice(bad);
        EXPECT_EQ(live(setting::xResolution, true), 600) << bad;
        EXPECT_EQ(live(setting::bitsPerPixel, true), 1) << bad;
    }
}

TEST_F(PrintQuality, LighterImagesNeedALineScreenWhereTheDeviceSaysSo) {
    putItem(device(), new GValueAttribute(1, setting::lighterImagesNeedLineScreen));
    set(setting::imageLightness, 18);
    ASSERT_NE(openFinishing(), nullptr);
    // Starts true, so the first check fails if the script does not run. After it the variable is
    // false, which protects the second check in the same way.
    bool enabled = true;
    runDetails([&](HWND dialog) { enabled = IsWindowEnabled(GetDlgItem(dialog, 9028)) != 0; }, IDOK);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(value(setting::imageLightness), 22);

    // With a screen other than 0 in the resolution group the lighter images control becomes
    // available. Before, with no screen, it was disabled and the stored 18 went back to 22.
    setLive(setting::lineScreen, 141);
    runDetails([&](HWND dialog) { enabled = IsWindowEnabled(GetDlgItem(dialog, 9028)) != 0; }, IDOK);
    EXPECT_TRUE(enabled);
}

TEST_F(PrintQuality, DevicesWithoutRenderingModesOrCompactelHideThoseGroups) {
    putItem(device(), new GValueAttribute(0, setting::renderingModeOffered));
    putItem(device(), new GValueAttribute(0, setting::compactelOffered));
    ASSERT_NE(openFinishing(), nullptr);
    std::vector<int> shown;
    runDetails(
        [&](HWND dialog) {
            // 9028 and 9009 belong to neither group and must stay visible. They show that the
            // dialog itself is on screen, since IsWindowVisible reports 0 for a control whose
            // parent is hidden.
            for (const int id : {9020, 9021, 9022, 9023, 9024, 9005, 9006, 9025, 9028, 9009})
                if (IsWindowVisible(GetDlgItem(dialog, id)))
                    shown.push_back(id);
        },
        IDCANCEL);
    EXPECT_EQ(shown, (std::vector<int>{9028, 9009}));
}

}  // namespace
