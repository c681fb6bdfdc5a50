#include "winnt40/uniform_adaptor.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/value_attribute.h"
#include "tests/winnt40/dmc_stand_in.h"
#include "winnt40/dmc_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Put into a setting before an import, so that one the adaptor leaves alone can be told from one
// it writes.
constexpr SHORT kUniformUntouched = 999;

// Cuts each 16-bit unit down to a char, which keeps the text intact only for ASCII such as these
// keys and option names.
std::string narrowWide(const WCHAR* text) {
    return std::string(text, text + std::char_traits<char16_t>::length(text));
}

// A tree holding one key's setting, the library offering `file`.
class UniformAdaptorTest : public testing::Test {
protected:
    // The configuration is started again after every rewrite so that the bridge works with the new
    // options. The calls made by the start itself are thrown away, leaving the record to the
    // adaptor under test.
    void offer(const std::string& file) {
        fStandIn.rewrite(file);
        fBridge.startConfig(u"Laser", 0, u"DMC_DRIVER", 0);
        fStandIn.takeCalls();
    }
    // Builds the smallest tree an adaptor can work on: root, the key's group, the key's setting.
    // The previous tree is replaced, so a pointer from an earlier call must not be used any more.
    GValueAttribute* holdSetting(const GUniformKey& key, SHORT value) {
        fRoot = std::make_unique<GConfiguration>(198);
        auto* group = new GAttributeComposite(key.group);
        auto* setting = new GValueAttribute(value, key.setting);
        group->add(setting);
        fRoot->add(group);
        return setting;
    }
    // Needs a tree from holdSetting first. The answer is the adaptor's own: 1 when the option was
    // taken, 0 when it was refused.
    int importOption(const GUniformKey& key, const std::string& option) {
        offer(narrowWide(key.key) + "=" + option + "\n");
        return GUniformAdaptor(&fBridge, key).importValue(fRoot.get(), &fImported);
    }

    DMCStandIn fStandIn{""};
    GDMCBridge fBridge{fStandIn.directory()};
    std::unique_ptr<GConfiguration> fRoot;
    // Gathers the settings an import reports as collected. It keeps them for the length of a test
    // unless it is cleared.
    GAttributeComposite fImported{1101};
};

// Every row of every option table: its name imports the first row of that
// name, and its value exports the first row of that value.
TEST_F(UniformAdaptorTest, EveryRowImportsItsFirstNameAndExportsItsFirstValue) {
    for (const GUniformKey& key : uniformKeys()) {
        for (const GOptionRow& row : key.options) {
            SCOPED_TRACE(narrowWide(key.key) + " " + narrowWide(row.name));
            GValueAttribute* setting = holdSetting(key, kUniformUntouched);
            ASSERT_EQ(importOption(key, narrowWide(row.name)), 1);
            // Names are compared as text because equal names may sit at different addresses. The
            // row itself always matches, so neither search can reach the end of the table.
            const auto firstNamed = std::find_if(key.options.begin(), key.options.end(), [&](const GOptionRow& other) {
                return narrowWide(other.name) == narrowWide(row.name);
            });
            const auto firstValued = std::find_if(key.options.begin(), key.options.end(),
                                                  [&](const GOptionRow& other) { return other.value == row.value; });
            EXPECT_EQ(setting->value(), firstNamed->value);
            // The import may have stored the value of an earlier row with the same name, so the
            // row's own value is set before the export is tried.
            setting->setValue(row.value);
            fStandIn.takeExports();
            EXPECT_EQ(GUniformAdaptor(&fBridge, key).exportValue(fRoot.get()), 1);
            EXPECT_EQ(fStandIn.takeExports(),
                      (std::vector<std::pair<std::string, std::string>>{
                          {narrowWide(key.exportKey), narrowWide(firstValued->name)}}));
        }
    }
}

TEST_F(UniformAdaptorTest, AnOptionNoRowNamesKeepsTheSetting) {
    for (const GUniformKey& key : uniformKeys()) {
        // A key without rows has no names to match against, so the refusal tested here does not
        // apply to it.
        if (key.options.empty())
            continue;
        SCOPED_TRACE(narrowWide(key.key));
        GValueAttribute* setting = holdSetting(key, kUniformUntouched);
        EXPECT_EQ(importOption(key, "on"), 0);
        EXPECT_EQ(setting->value(), kUniformUntouched);
        // A value that is expected to be in none of the tables, so the export finds no name to
        // write and answers 0.
        setting->setValue(12345);
        EXPECT_EQ(GUniformAdaptor(&fBridge, key).exportValue(fRoot.get()), 0);
    }
}

TEST_F(UniformAdaptorTest, QuicksetColumnDecidesWhatIsCollected) {
    const struct {
        const GUniformKey& key;
        const char* option;
        bool collected;
    } cases[] = {{GPageOrderAdaptor::kKey, "FrontToBack", true},
                 {GOrientationAdaptor::kKey, "Landscape", true},
                 {GIgnoreCollationChoiceAdaptor::kKey, "ON", false},
                 {GScaleFromLargePaperAdaptor::kKey, "TRUE", false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.option);
        // The list is shared by all the cases, and the count below is meant for one import only.
        fImported.clear();
        // Starting from 0 lets the last check show that the collected value comes from the option
        // and not from the tree's earlier state.
        holdSetting(test.key, 0);
        ASSERT_EQ(importOption(test.key, test.option), 1);
        ASSERT_EQ(fImported.entries() == 1, test.collected);
        if (test.collected) {
            auto* value = static_cast<GValueAttribute*>(fImported.findById(test.key.setting));
            ASSERT_NE(value, nullptr);
            EXPECT_NE(value->value(), 0);
        }
    }
}

TEST_F(UniformAdaptorTest, NumbersKeepTheirLowSixteenBitsWithinTheirRange) {
    // The number is cut to its low 16 bits first and checked against the range afterwards. 65536
    // becomes 0 and is refused as a number of copies, 65537 becomes 1, and 65561 becomes 25, the
    // lowest scale allowed; 400 is the highest. Leading blanks and a sign are accepted and reading
    // stops at the first other character, so "  +12x" is 12. The forty-digit number wraps instead
    // of stopping at a maximum, which leaves 2770.
    const struct {
        const GUniformKey& key;
        const char* option;
        int answer;
        SHORT stored;
    } cases[] = {{GCopiesAdaptor::kKey, "0", 0, kUniformUntouched},
                 {GCopiesAdaptor::kKey, "abc", 0, kUniformUntouched},
                 {GCopiesAdaptor::kKey, "65536", 0, kUniformUntouched},
                 {GCopiesAdaptor::kKey, "65537", 1, 1},
                 {GCopiesAdaptor::kKey, "  +12x", 1, 12},
                 {GCopiesAdaptor::kKey, "-3", 1, -3},
                 {GCopiesAdaptor::kKey, "1234567890123456789012345678901234567890", 1, 2770},
                 {GMemoryAdaptor::kKey, "64", 1, 64},
                 {GDriverWorkSpaceSettingAdaptor::kKey, "7", 1, 7},
                 {GScaleChoiceAdaptor::kKey, "20", 0, kUniformUntouched},
                 {GScaleChoiceAdaptor::kKey, "25", 1, 25},
                 {GScaleChoiceAdaptor::kKey, "400", 1, 400},
                 {GScaleChoiceAdaptor::kKey, "401", 0, kUniformUntouched},
                 {GScaleChoiceAdaptor::kKey, "65561", 1, 25}};
    for (const auto& test : cases) {
        SCOPED_TRACE(narrowWide(test.key.key) + " " + test.option);
        GValueAttribute* setting = holdSetting(test.key, kUniformUntouched);
        EXPECT_EQ(importOption(test.key, test.option), test.answer);
        EXPECT_EQ(setting->value(), test.stored);
    }
}

TEST_F(UniformAdaptorTest, NumbersExportAsUnsignedDecimal) {
    offer("");
    // The 16 bits are written without a sign, so -1 leaves as 65535.
    for (const SHORT value : {SHORT(-1), SHORT(1), SHORT(400)}) {
        holdSetting(GCopiesAdaptor::kKey, value);
        EXPECT_EQ(GCopiesAdaptor(&fBridge).exportValue(fRoot.get()), 1);
    }
    holdSetting(GMemoryAdaptor::kKey, 32);
    EXPECT_EQ(GMemoryAdaptor(&fBridge).exportValue(fRoot.get()), 1);
    EXPECT_EQ(fStandIn.takeExports(), (std::vector<std::pair<std::string, std::string>>{{"printing/Copies", "65535"},
                                                                                        {"printing/Copies", "1"},
                                                                                        {"printing/Copies", "400"},
                                                                                        {"physical/memory", "32"}}));
}

TEST_F(UniformAdaptorTest, ScaleFromLargePaperTakesOnlyUpperCaseTrue) {
    // Unlike the adaptors that refuse unknown options, this one answers 1 for any text here: only
    // the exact "TRUE" stores 1, while "true" and even an empty option store 0.
    for (const auto& [option, stored] : {std::pair{"TRUE", 1}, {"true", 0}, {"FALSE", 0}, {"", 0}}) {
        SCOPED_TRACE(option);
        GValueAttribute* setting = holdSetting(GScaleFromLargePaperAdaptor::kKey, kUniformUntouched);
        EXPECT_EQ(importOption(GScaleFromLargePaperAdaptor::kKey, option), 1);
        EXPECT_EQ(setting->value(), stored);
    }
    fStandIn.takeExports();
    // holdSetting sits in the condition because that is evaluated before fRoot.get(), so the
    // adaptor receives the new tree. Only the value 1 is written as TRUE; 2 leaves as FALSE.
    for (const SHORT value : {SHORT(1), SHORT(2)})
        EXPECT_EQ(GScaleFromLargePaperAdaptor(&fBridge).exportValue(holdSetting(GScaleFromLargePaperAdaptor::kKey,
                                                                               value) ? fRoot.get() : nullptr), 1);
    EXPECT_EQ(fStandIn.takeExports(), (std::vector<std::pair<std::string, std::string>>{
                                          {"physical/ScaleFromLargePaper", "TRUE"},
                                          {"physical/ScaleFromLargePaper", "FALSE"}}));
}

TEST_F(UniformAdaptorTest, RefusedExportTriesTheNextRowOfTheSameValueOnlyWhereAsked) {
    offer("refuse printing/PageOrder\nrefuse printing/Orientation\n");
    holdSetting(GPageOrderAdaptor::kKey, 0);
    EXPECT_EQ(GPageOrderAdaptor(&fBridge).exportValue(fRoot.get()), 0);
    holdSetting(GOrientationAdaptor::kKey, 90);
    EXPECT_EQ(GOrientationAdaptor(&fBridge).exportValue(fRoot.get()), 1);
    const DMCCallLog calls = fStandIn.takeCalls();
    EXPECT_EQ(calls, (DMCCallLog{"DMCSetExport printing/PageOrder=BackToFront",
                                 "DMCSetExport printing/Orientation=Landscape"}));
}

TEST_F(UniformAdaptorTest, TwoKeysOfOneSettingLeaveTheLaterOption) {
    offer("physical/CollationUnit=TRUE\nphysical/DeviceIsReplicer=NotInstalled\n");
    // Both keys lead to the same setting, so a tree built for one serves the other. TRUE sets it
    // to 1 and the later NotInstalled puts it back to 0, which makes the order of the imports
    // decide the result.
    GValueAttribute* setting = holdSetting(GCollationUnitAdaptor::kKey, kUniformUntouched);
    EXPECT_EQ(GCollationUnitAdaptor(&fBridge).importValue(fRoot.get(), &fImported), 1);
    EXPECT_EQ(setting->value(), 1);
    EXPECT_EQ(GDeviceIsReplicerAdaptor(&fBridge).importValue(fRoot.get(), &fImported), 1);
    EXPECT_EQ(setting->value(), 0);
}

TEST_F(UniformAdaptorTest, MissingSettingOrRefusedContextChangesNothing) {
    offer("");
    // The tree holds the orientation only and the library offers nothing. Copies therefore fails
    // for want of a setting, in both directions, and orientation for want of an option.
    holdSetting(GOrientationAdaptor::kKey, 90);
    EXPECT_EQ(GCopiesAdaptor(&fBridge).importValue(fRoot.get(), &fImported), 0);
    EXPECT_EQ(GOrientationAdaptor(&fBridge).importValue(fRoot.get(), &fImported), 0);
    EXPECT_EQ(GCopiesAdaptor(&fBridge).exportValue(fRoot.get()), 0);
    EXPECT_EQ(fImported.entries(), 0u);
    EXPECT_EQ(fStandIn.takeExports().size(), 0u);
}

}  // namespace
