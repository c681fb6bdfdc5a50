#include "ui/rules/quality_rules.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/value_attribute.h"
#include "tests/ui/rules/rules_fixture.h"
#include "ui/sheet/private_ids.h"
#include "winnt/services/setting_values.h"
#include "winnt40/ui_session.h"

namespace {

using namespace privateid;

/// A row of the quality rules: the printer's bitmap-font capability
/// (absent: no capability set 135 at all) and the access flags join the
/// settings.
struct QualityCase {
    RuleCase rule;
    std::optional<bool> drawsBitmapFonts;
    DWORD accessFlags = 0;
};

class QualityRules : public RulesTest, public testing::WithParamInterface<QualityCase> {
protected:
    void setBitmapCapability(std::optional<bool> set) {
        MPersistent* group = fSession->configuration()->findById(112);
        ASSERT_NE(group, nullptr);
        std::unique_ptr<MPersistent> old(group->removeById(135));
        if (!set)
            return;
        auto* capabilities = new GCapabilities(135, 32);
        if (*set)
            capabilities->set(0);
        group->add(capabilities);
    }
};

std::vector<QualityCase> qualityCases() {
    return {
        {{"with the capability bit only page as raster locks TrueType as bitmaps",
          {{269, 150}, {266, 2}},
          {{255, 3}},
          {},
          {},
          {{220, 0}},
          {{kTrueTypeAsBitmapLock, 1}, {kTrueTypeAsBitmapReason, 5153}}},
         true},
        {{"with the capability bit the layout settings do not lock it",
          {{269, 150}, {266, 2}, {220, 1}},
          {{270, 1}},
          {},
          {},
          {{220, 1}},
          {{kTrueTypeAsBitmapLock, 0}, {kTrueTypeAsBitmapReason, 0}}},
         true},
        {{"without the bit % of normal size comes first and clears the preset",
          {{266, 2}, {220, 1}},
          {{269, 150}},
          {},
          {},
          {{220, 0}},
          {{kTrueTypeAsBitmapLock, 1}, {kTrueTypeAsBitmapReason, 5108}}},
         false},
        {{"then pages per sheet",
          {{270, 1}, {272, 1}},
          {{266, 2}},
          {},
          {},
          {},
          {{kTrueTypeAsBitmapReason, 5109}}},
         false},
        {{"then fit to",
          {{272, 1}, {308, 1}, {253, 1}, {279, 1}},
          {{270, 1}},
          {},
          {},
          {},
          {{kTrueTypeAsBitmapReason, 5135}}},
         false},
        {{"then booklet printing",
          {{308, 1}, {253, 1}},
          {{279, 1}},
          {},
          {},
          {},
          {{kTrueTypeAsBitmapReason, 5115}}},
         false},
        {{"without capability set 135 the layout settings decide",
          {},
          {{269, 150}},
          {},
          {},
          {},
          {{kTrueTypeAsBitmapReason, 5108}}},
         std::nullopt},
        {{"Finedot 1200 locks Crispel",
          {},
          {{323, 1200}, {324, 1200}},
          {},
          {},
          {},
          {{kEdgeSmoothingLock, 1}, {kEdgeSmoothingReason, 5152}}},
         false},
        {{"1200 by 600 leaves Crispel enabled",
          {},
          {{323, 1200}, {324, 600}},
          {},
          {},
          {},
          {{kEdgeSmoothingLock, 0}, {kEdgeSmoothingReason, 0}}},
         false},
        {{"without the right to change printer settings the lock holds 5137",
          {},
          {{269, 90}},
          {},
          {},
          {},
          {{kPermissionLock, 1}, {kPermissionReason, 5137}}},
         false,
         1},
        {{"with the right the permission lock is 0",
          {},
          {{269, 90}},
          {},
          {},
          {},
          {{kPermissionLock, 0}, {kPermissionReason, 0}}},
         false},
        {{"auto-configuration unavailable",
          {{313, 2}},
          {{313, 0}},
          {},
          {},
          {},
          {{kAutoConfigurationLock, 0}, {kAutoConfigurationSecondLock, 1},
           {kAutoConfigurationSecondReason, 5144}, {kAutoConfigurationReason, 0}}},
         false},
        {{"options set from the printer",
          {{313, 0}},
          {{313, 2}},
          {},
          {},
          {},
          {{kAutoConfigurationLock, 0}, {kAutoConfigurationReason, 5136}, {kAutoConfigurationSecondLock, 0},
           {kAutoConfigurationSecondReason, 0}}},
         false},
    };
}

TEST_P(QualityRules, EndsInTheExpectedSettingsLocksAndReasons) {
    const QualityCase& row = GetParam();
    setBitmapCapability(row.drawsBitmapFonts);
    fRecord->accessFlags = row.accessFlags;
    // The preset member lives in group 328 of the edited settings.
    if (!edited()->findById(328)) {
        auto* presets = new GAttributeComposite(328);
        presets->add(new GValueAttribute(1, 220));
        edited()->add(presets);
    }
    runCase(row.rule);
}

TEST_P(QualityRules, AFreshlyOpenedSheetSettlesWithinTheLoopLimit) {
    const QualityCase& row = GetParam();
    setBitmapCapability(row.drawsBitmapFonts);
    fRecord->accessFlags = row.accessFlags;
    openWith(row.rule);
}

void PrintTo(const QualityCase& row, std::ostream* out) {
    *out << row.rule.name;
}

std::string qualityName(const testing::TestParamInfo<QualityCase>& info) {
    return "case" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Quality, QualityRules, testing::ValuesIn(qualityCases()), qualityName);

using JobRetention = RulesTest;

TEST_F(JobRetention, TheDiskCopiesAvailabilityAndItsRemovalEndsRetentionWhenTheDefaultsSay) {
    MPersistent* defaults = fContext->defaults();
    ASSERT_NE(defaults, nullptr);
    settings::setValue(defaults, 441, 1);
    defaults->add(new GValueAttribute(1, 519));
    give({{239, 0}, {441, 0}, {287, 0}});
    openSheet();
    act({{239, 1}});
    expectSettings({{441, 1}});
    act({{287, 2}});
    act({{239, 0}});
    expectSettings({{287, 0}});
}

TEST_F(JobRetention, WithoutSetting519RemovingTheDiskKeepsMode2) {
    give({{239, 1}, {287, 2}});
    openSheet();
    act({{239, 0}});
    expectSettings({{287, 2}});
}

}  // namespace
