/*
 * Checks which quality and configuration controls the rules lock, and the reason id shown for
 * each, depending on the printer's capabilities and the user's access flags. A row wraps an
 * ordinary rule row with those two inputs. The tests put them into the session first and then hand
 * the inner row to the fixture, since opening the sheet already runs the rules. The job retention
 * tests at the end use the plain fixture and vary the default settings instead.
 */
#include "ui/rules/quality_rules.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "tests/ui/rules/rules_fixture.h"
#include "winnt/services/setting_values.h"
#include "winnt40/ui_session.h"

namespace {

using namespace setting;

/// A row of the quality rules: the printer's bitmap-font capability
/// (absent: no capability set 135 at all) and the access flags join the
/// settings.
struct QualityCase {
    RuleCase rule;
    // Three states: true is a capability set with bit 0 on, false a set with the bit off, and
    // nullopt no set at all. The last two must behave alike.
    std::optional<bool> drawsBitmapFonts;
    // The default 0 leaves the user the right to change printer settings; the row with 1 expects
    // the permission lock with reason 5137.
    DWORD accessFlags = 0;
};

class QualityRules : public RulesTest, public testing::WithParamInterface<QualityCase> {
protected:
    // Must run before the sheet is opened. A failed assertion here ends only this helper, though
    // the test is still marked as failed.
    void setBitmapCapability(std::optional<bool> set) {
        MPersistent* group = fSession->configuration()->findById(capabilitiesGroup);
        ASSERT_NE(group, nullptr);
        // The old set is taken out and deleted first, so the group never holds two sets under one
        // id.
        std::unique_ptr<MPersistent> old(group->removeById(pageScalingCapabilities));
        // Leaving before a new set is added is what produces the nullopt state.
        if (!set)
            return;
        auto* capabilities = new GCapabilities(pageScalingCapabilities, 32);
        if (*set)
            capabilities->set(0);
        group->add(capabilities);
    }
};

// Without the capability bit, the first layout setting in a fixed order gives the reason: scaling
// 5108, pages per sheet 5109, fit to 5135, booklet 5115. The first three rows keep a lower-ranked
// setting on as well, so scaling 150 with two pages per sheet must report 5108 and not 5109. With
// the bit, those settings lock nothing and only renderingMode 3 does, with 5153.
std::vector<QualityCase> qualityCases() {
    // The resolution rows differ only in yResolution: 1200 by 1200 locks edge smoothing with 5152,
    // 1200 by 600 does not, so both directions count. For auto-configuration, status 0 sets the
    // second lock with 5144, while status 2 gives reason 5136 with both locks at 0.
    return {
        {{"with the capability bit only page as raster locks TrueType as bitmaps",
          {{scalingPercent, 150}, {pagesPerSheet, 2}},
          {{renderingMode, 3}},
          {},
          {},
          {{presetTrueTypeAsBitmaps, 0}},
          {{trueTypeAsBitmapLock, 1}, {trueTypeAsBitmapReason, 5153}}},
         true},
        {{"with the capability bit the layout settings do not lock it",
          {{scalingPercent, 150}, {pagesPerSheet, 2}, {presetTrueTypeAsBitmaps, 1}},
          {{fitToPaper, 1}},
          {},
          {},
          {{presetTrueTypeAsBitmaps, 1}},
          {{trueTypeAsBitmapLock, 0}, {trueTypeAsBitmapReason, 0}}},
         true},
        {{"without the bit % of normal size comes first and clears the preset",
          {{pagesPerSheet, 2}, {presetTrueTypeAsBitmaps, 1}},
          {{scalingPercent, 150}},
          {},
          {},
          {{presetTrueTypeAsBitmaps, 0}},
          {{trueTypeAsBitmapLock, 1}, {trueTypeAsBitmapReason, 5108}}},
         false},
        {{"then pages per sheet",
          {{fitToPaper, 1}, {fitPaperSize, 1}},
          {{pagesPerSheet, 2}},
          {},
          {},
          {},
          {{trueTypeAsBitmapReason, 5109}}},
         false},
        {{"then fit to",
          {{fitPaperSize, 1}, {duplexUnitInstalled, 1}, {duplex, 1}, {booklet, 1}},
          {{fitToPaper, 1}},
          {},
          {},
          {},
          {{trueTypeAsBitmapReason, 5135}}},
         false},
        {{"then booklet printing",
          {{duplexUnitInstalled, 1}, {duplex, 1}},
          {{booklet, 1}},
          {},
          {},
          {},
          {{trueTypeAsBitmapReason, 5115}}},
         false},
        {{"without capability set 135 the layout settings decide",
          {},
          {{scalingPercent, 150}},
          {},
          {},
          {},
          {{trueTypeAsBitmapReason, 5108}}},
         std::nullopt},
        {{"Finedot 1200 locks Crispel",
          {},
          {{xResolution, 1200}, {yResolution, 1200}},
          {},
          {},
          {},
          {{edgeSmoothingLock, 1}, {edgeSmoothingReason, 5152}}},
         false},
        {{"1200 by 600 leaves Crispel enabled",
          {},
          {{xResolution, 1200}, {yResolution, 600}},
          {},
          {},
          {},
          {{edgeSmoothingLock, 0}, {edgeSmoothingReason, 0}}},
         false},
        {{"without the right to change printer settings the lock holds 5137",
          {},
          {{scalingPercent, 90}},
          {},
          {},
          {},
          {{permissionLock, 1}, {permissionReason, 5137}}},
         false,
         1},
        {{"with the right the permission lock is 0",
          {},
          {{scalingPercent, 90}},
          {},
          {},
          {},
          {{permissionLock, 0}, {permissionReason, 0}}},
         false},
        {{"auto-configuration unavailable",
          {{autoConfigurationStatus, 2}},
          {{autoConfigurationStatus, 0}},
          {},
          {},
          {},
          {{autoConfigurationLock, 0}, {autoConfigurationSecondLock, 1},
           {autoConfigurationSecondReason, 5144}, {autoConfigurationReason, 0}}},
         false},
        {{"options set from the printer",
          {{autoConfigurationStatus, 0}},
          {{autoConfigurationStatus, 2}},
          {},
          {},
          {},
          {{autoConfigurationLock, 0}, {autoConfigurationReason, 5136}, {autoConfigurationSecondLock, 0},
           {autoConfigurationSecondReason, 0}}},
         false},
    };
}

TEST_P(QualityRules, EndsInTheExpectedSettingsLocksAndReasons) {
    const QualityCase& row = GetParam();
    // The capability and the flags have to be in place before runCase opens the sheet.
    setBitmapCapability(row.drawsBitmapFonts);
    fRecord->accessFlags = row.accessFlags;
    // The preset member lives in the Custom preset group of the edited settings.
    if (!edited()->findById(customQualityPresetGroup)) {
        auto* presets = new GAttributeComposite(customQualityPresetGroup);
        // The value comes first, then the id. Starting from 1 gives the rows that expect the
        // preset to end at 0 something to clear.
        presets->add(new GValueAttribute(1, presetTrueTypeAsBitmaps));
        edited()->add(presets);
    }
    runCase(row.rule);
}

// The preset group is not added on this route; a row that gives the preset gets it through give.
TEST_P(QualityRules, AFreshlyOpenedSheetSettlesWithinTheLoopLimit) {
    const QualityCase& row = GetParam();
    setBitmapCapability(row.drawsBitmapFonts);
    fRecord->accessFlags = row.accessFlags;
    openWith(row.rule);
}

// The test library finds this by argument type and prints the row's name; otherwise a failure
// would show the raw bytes of the struct.
void PrintTo(const QualityCase& row, std::ostream* out) {
    *out << row.rule.name;
}

// The fixture's caseName takes rule rows only, so these rows need their own function of the same
// form.
std::string qualityName(const testing::TestParamInfo<QualityCase>& info) {
    return "case" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Quality, QualityRules, testing::ValuesIn(qualityCases()), qualityName);

using JobRetention = RulesTest;

TEST_F(JobRetention, TheDiskCopiesAvailabilityAndItsRemovalEndsRetentionWhenTheDefaultsSay) {
    MPersistent* defaults = fContext->defaults();
    ASSERT_NE(defaults, nullptr);
    // The defaults are prepared before opening: availability 1 there, against 0 in the edited
    // settings, shows where the copied value comes from.
    settings::setValue(defaults, jobRetentionAvailable, 1);
    defaults->add(new GValueAttribute(1, retentionOffWithoutDisk));
    give({{hardDiskInstalled, 0}, {jobRetentionAvailable, 0}, {jobRetentionMode, 0}});
    openSheet();
    act({{hardDiskInstalled, 1}});
    expectSettings({{jobRetentionAvailable, 1}});
    // Retention is switched on in a loop of its own, so that mode 2 is settled before the disk
    // goes. Removing the disk then resets it to 0, because retentionOffWithoutDisk is 1 in the
    // defaults.
    act({{jobRetentionMode, 2}});
    act({{hardDiskInstalled, 0}});
    expectSettings({{jobRetentionMode, 0}});
}

// The counterpart of the test above: the defaults are left as they are, and mode 2 outlives the
// disk.
TEST_F(JobRetention, WithoutSetting519RemovingTheDiskKeepsMode2) {
    give({{hardDiskInstalled, 1}, {jobRetentionMode, 2}});
    openSheet();
    act({{hardDiskInstalled, 0}});
    expectSettings({{jobRetentionMode, 2}});
}

}  // namespace
