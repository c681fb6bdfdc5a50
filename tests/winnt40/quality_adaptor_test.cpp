#include "winnt40/quality_adaptors.h"

#include "framework/core/persistent.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/huewise_attribute.h"
#include "tests/winnt40/adaptor_fixture.h"
#include "winnt40/ui_session.h"

#include <gtest/gtest.h>

namespace {

class QualityAdaptorTest : public AdaptorTest {
protected:
    /// The model printer's presets make way for the ones each test adds.
    void SetUp() override {
        AdaptorTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const DWORD id : {326u, 327u})
            deleteIfUnheld(fSession->configuration()->removeById(id));
    }
    /// A preset group of the printer's configuration: crispel (218) and the
    /// resolution (222: 223, 224, 225).
    void addPreset(DWORD id, SHORT crispel, SHORT resolution) {
        auto* preset = new GAttributeComposite(id);
        preset->add(new GValueAttribute(crispel, setting::presetCrispel));
        auto* dots = new GAttributeComposite(222);
        dots->add(new GValueAttribute(resolution, 223));
        dots->add(new GValueAttribute(resolution, 224));
        dots->add(new GValueAttribute(1, 225));
        preset->add(dots);
        fSession->configuration()->add(preset);
    }
    void holdQualityTargets() {
        value(setting::documentSettingsGroup, setting::crispel, kUntouched);
        auto* dots = group(249, group(362));
        for (const DWORD id : {323u, 324u, 325u})
            dots->add(new GValueAttribute(kUntouched, id));
        value(setting::jobSettingsGroup, setting::textAsBlack, 0);
        value(setting::jobSettingsGroup, setting::trueTypeAsBitmaps, 0);
    }
    int importQuality(const std::string& file) {
        offer(file);
        return GPrintQualityAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported);
    }
    SHORT resolution(DWORD id) const {
        return static_cast<GValueAttribute*>(fTree->findById(362)->findById(249)->findById(id))->value();
    }
};

TEST_F(QualityAdaptorTest, QualityWithItsOwnSettingIsATableKey) {
    value(362, 901, 0);
    EXPECT_EQ(importQuality("printing/PrintQuality=Best\n"), 1);
    EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::printQuality), 1);
    ASSERT_NE(fImported.findById(901), nullptr);
    EXPECT_EQ(importQuality("printing/PrintQuality=Fastest\n"), 0);
    EXPECT_EQ(valueAt(362, 901), 1);
    EXPECT_EQ(GPrintQualityAdaptor(&fBridge, fSession).exportValue(fTree.get()), 1);
    EXPECT_EQ(exports(), (DMCExports{{"printing/PrintQuality", "Best"}}));
}

TEST_F(QualityAdaptorTest, PresetImportCopiesThePresetAndThenTextAndTrueTypeKeysDecide) {
    addPreset(setting::bestQualityPresetGroup, 3, 0);
    addPreset(327, 1, 2);
    const struct {
        const char* file;
        int answer;
        SHORT crispel;
        SHORT dots;
    } cases[] = {
        {"printing/PrintQuality=Fast\nprinting/TextAsBlack=TRUE\n", 0, kUntouched, kUntouched},
        {"printing/PrintQuality=Custom\nprinting/TextAsBlack=TRUE\n", 0, kUntouched, kUntouched},
        {"printing/PrintQuality=Best\nprinting/TextAsBlack=TRUE\n", 1, 3, 0},
        {"printing/PrintQuality=Normal\nprinting/TTAsBitmapSetting=TTModeBitmap\n", 1, 1, 2},
        // The preset is copied, but neither follow-up key is offered.
        {"printing/PrintQuality=Best\n", 0, 3, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        fTree = std::make_unique<GConfiguration>(198);
        holdQualityTargets();
        fImported.clear();
        EXPECT_EQ(importQuality(test.file), test.answer);
        EXPECT_EQ(valueAt(362, 250), test.crispel);
        EXPECT_EQ(resolution(setting::xResolution), test.dots);
        EXPECT_EQ(resolution(setting::yResolution), test.dots);
        EXPECT_EQ(fImported.findById(250) != nullptr, test.crispel != kUntouched);
    }
}

// The follow-up keys' settings live in the job group too: without it nothing
// is taken.
TEST_F(QualityAdaptorTest, PresetImportWithoutJobGroupCopiesNothingAndTheFollowUpsFindNothing) {
    addPreset(setting::bestQualityPresetGroup, 3, 0);
    value(setting::documentSettingsGroup, setting::crispel, kUntouched);
    EXPECT_EQ(importQuality("printing/PrintQuality=Best\nprinting/TextAsBlack=TRUE\n"), 0);
    EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::crispel), kUntouched);
}

// Whether the presets carry the screen settings is the device description's
// to say, beside the presets: a switch inside a preset counts for nothing.
TEST_F(QualityAdaptorTest, ScreenSettingsFollowTheDeviceSwitchNotOneInThePreset) {
    auto* deviceSwitch = static_cast<GValueAttribute*>(fSession->configuration()->findById(setting::presetsHoldScreen));
    ASSERT_NE(deviceSwitch, nullptr);
    addPreset(setting::bestQualityPresetGroup, 3, 0);
    addPreset(setting::middleQualityPresetGroup, 1, 2);
    MPersistent* best = fSession->configuration()->findById(setting::bestQualityPresetGroup);
    best->add(new GValueAttribute(1, setting::presetRenderingSetupOff));
    best->add(new GValueAttribute(150, setting::presetScreenFrequency));
    best->add(new GValueAttribute(1, setting::presetsHoldScreen));
    const struct {
        SHORT deviceSwitch;
        SHORT setupOff;
        SHORT frequency;
        const char* exported;  // after the screen is changed
    } cases[] = {{0, kUntouched, kUntouched, "Best"}, {1, 1, 150, "Custom"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.deviceSwitch);
        deviceSwitch->setValue(test.deviceSwitch);
        fTree = std::make_unique<GConfiguration>(198);
        holdQualityTargets();
        value(setting::jobSettingsGroup, setting::renderingSetupOff, kUntouched);
        GValueAttribute* frequency = value(setting::jobSettingsGroup, setting::screenFrequency, kUntouched);
        EXPECT_EQ(importQuality("printing/PrintQuality=Best\nprinting/TextAsBlack=TRUE\n"), 1);
        EXPECT_EQ(valueAt(setting::jobSettingsGroup, setting::renderingSetupOff), test.setupOff);
        EXPECT_EQ(frequency->value(), test.frequency);
        // A screen the preset does not hold makes the quality a custom one
        // only where the presets carry screens.
        frequency->setValue(99);
        offer("");
        EXPECT_EQ(GPrintQualityAdaptor(&fBridge, fSession).exportValue(fTree.get()), 1);
        EXPECT_EQ(exports(), (DMCExports{{"printing/PrintQuality", test.exported}}));
    }
}

TEST_F(QualityAdaptorTest, PresetExportComparesBestThenNormal) {
    const struct {
        bool presets;
        SHORT crispel;
        const char* written;
    } cases[] = {{false, 0, "Best"}, {true, 3, "Best"}, {true, 1, "Normal"}, {true, 2, "Custom"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.written);
        if (test.presets && !fSession->configuration()->findById(326)) {
            addPreset(326, 3, 0);
            addPreset(327, 1, 0);
        }
        fTree = std::make_unique<GConfiguration>(198);
        holdQualityTargets();
        static_cast<GValueAttribute*>(fTree->findById(362)->findById(250))->setValue(test.crispel);
        for (const DWORD id : {323u, 324u})
            static_cast<GValueAttribute*>(fTree->findById(249)->findById(id))->setValue(0);
        static_cast<GValueAttribute*>(fTree->findById(249)->findById(325))->setValue(1);
        offer("");
        EXPECT_EQ(GPrintQualityAdaptor(&fBridge, fSession).exportValue(fTree.get()), 1);
        EXPECT_EQ(exports(), (DMCExports{{"printing/PrintQuality", test.written}}));
    }
}

// The library names resolutions by code; 325 tells the quick-dot code.
TEST_F(QualityAdaptorTest, ResolutionStoresTheOptionCodeInTheResolutionGroup) {
    const struct {
        const char* option;
        int answer;
        SHORT code;
        SHORT kind;
    } cases[] = {{"600dpi", 1, 2, 1},       {"300dpi", 1, 3, 1},           {"QUICKDOT_1200", 1, 0, 2},
                 {"FINEDOT_1200", 1, 1, 1}, {"FINEDOT_1200_212", 1, 6, 1}, {"1200dpi", 0, 4, 4}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.option);
        fTree = std::make_unique<GConfiguration>(198);
        holdQualityTargets();
        for (const DWORD id : {323u, 324u, 325u})
            static_cast<GValueAttribute*>(fTree->findById(249)->findById(id))->setValue(4);
        offer(std::string("printing/Resolution=") + test.option + "\n");
        EXPECT_EQ(GResolutionAdaptor(&fBridge).importValue(fTree.get(), &fImported), test.answer);
        EXPECT_EQ(resolution(setting::xResolution), test.code);
        EXPECT_EQ(resolution(setting::yResolution), test.code);
        EXPECT_EQ(resolution(setting::bitsPerPixel), test.kind);
        if (test.answer) {
            EXPECT_EQ(GResolutionAdaptor(&fBridge).exportValue(fTree.get()), 1);
            EXPECT_EQ(exports(), (DMCExports{{"printing/Resolution", test.option}}));
        }
    }
    EXPECT_EQ(fImported.entries(), 0u);
}

// The printer's own settings hold dots per inch, which the writers send:
// they take the option's dots, never its code.
TEST_F(QualityAdaptorTest, ResolutionInDotsPerInchStaysInDotsPerInch) {
    const struct {
        const char* option;
        SHORT dots;
        SHORT kind;
    } cases[] = {{"600dpi", 600, 1}, {"300dpi", 300, 1}, {"QUICKDOT_1200", 1200, 2}, {"FINEDOT_1200", 1200, 1}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.option);
        fTree = std::make_unique<GConfiguration>(198);
        holdQualityTargets();
        for (const DWORD id : {323u, 324u})
            static_cast<GValueAttribute*>(fTree->findById(249)->findById(id))->setValue(600);
        offer(std::string("printing/Resolution=") + test.option + "\n");
        EXPECT_EQ(GResolutionAdaptor(&fBridge).importValue(fTree.get(), &fImported), 1);
        EXPECT_EQ(resolution(setting::xResolution), test.dots);
        EXPECT_EQ(resolution(setting::yResolution), test.dots);
        EXPECT_EQ(resolution(setting::bitsPerPixel), test.kind);
        EXPECT_EQ(GResolutionAdaptor(&fBridge).exportValue(fTree.get()), 1);
        EXPECT_EQ(exports(), (DMCExports{{"printing/Resolution", test.option}}));
    }
}

TEST_F(QualityAdaptorTest, ResolutionNeedsAllThreeSettings) {
    group(249, group(362))->add(new GValueAttribute(600, 323));
    offer("printing/Resolution=600dpi\n");
    EXPECT_EQ(GResolutionAdaptor(&fBridge).importValue(fTree.get(), &fImported), 0);
    EXPECT_EQ(resolution(setting::xResolution), 600);
    EXPECT_EQ(GResolutionAdaptor(&fBridge).exportValue(fTree.get()), 0);
}

class ColorControlTest : public QualityAdaptorTest {
protected:
    void SetUp() override {
        QualityAdaptorTest::SetUp();
        value(364, 304, 0);
        fDetails = new GHuewiseEnhancedAttribute(295);
        group(364)->add(fDetails);
    }
    GHuewiseEnhancedAttribute::EnhancedChoices details() const { return fDetails->enhancedChoices(); }

    GHuewiseEnhancedAttribute* fDetails = nullptr;
};

constexpr const char* kManualColor =
    "printing/ZQHuewise=Manual\n"
    "printing/ZQHuewise/ZQHuewise_Text_Halftone=Smooth\n"
    "printing/ZQHuewise/ZQHuewise_Text_NeutralGrays=4-Color\n"
    "printing/ZQHuewise/ZQHuewise_Graphics_Halftone=Detail\n"
    "printing/ZQHuewise/ZQHuewise_Graphics_NeutralGrays=4-Color\n"
    "printing/ZQHuewise/ZQHuewise_Photo_Halftone=Smooth\n"
    "printing/ZQHuewise/ZQHuewise_Photo_NeutralGrays=BlackOnly\n"
    "printing/ZQHuewise/ZQHuewise_ColorOptions_RGBColor=Device\n"
    "printing/ZQHuewise/ZQHuewise_ColorOptions_EdgeControl=Light\n";

// Record order: neutral grays and halftone of text, graphics, photo, then
// edge control and sRGB colour.
TEST_F(ColorControlTest, ManualModeFillsTheEightDetailBytes) {
    offer(kManualColor);
    EXPECT_EQ(GZQHuewiseAdaptor(&fBridge).importValue(fTree.get(), &fImported), 1);
    EXPECT_EQ(valueAt(364, 304), 6);
    EXPECT_EQ(details(), (GHuewiseEnhancedAttribute::EnhancedChoices{71, 42, 81, 51, 90, 62, 94, 99}));
    EXPECT_NE(fImported.findById(295), nullptr);
    EXPECT_NE(fImported.findById(304), nullptr);

    EXPECT_EQ(GZQHuewiseAdaptor(&fBridge).exportValue(fTree.get()), 1);
    const DMCExports written = exports();
    ASSERT_EQ(written.size(), 9u);
    EXPECT_EQ(written[0], (std::pair<std::string, std::string>{"printing/ZQHuewise", "Manual"}));
    EXPECT_EQ(written[1].second, "Smooth");
    EXPECT_EQ(written[2].second, "4-Color");
    EXPECT_EQ(written[3].second, "Detail");
    EXPECT_EQ(written[6].second, "BlackOnly");
    EXPECT_EQ(written[7].second, "Device");
    EXPECT_EQ(written[8], (std::pair<std::string, std::string>{
                              "printing/ZQHuewise/ZQHuewise_ColorOptions_EdgeControl", "Light"}));
}

TEST_F(ColorControlTest, ARefusedSubKeyLeavesEveryByteAndAutomaticLeavesTheMode) {
    const auto before = details();
    const struct {
        const char* removed;
        const char* mode;
        int answer;
        SHORT stored;
    } cases[] = {{"printing/ZQHuewise/ZQHuewise_Text_Halftone=Smooth\n", "Manual", 1, 6},
                 {"printing/ZQHuewise/ZQHuewise_ColorOptions_EdgeControl=Light\n", "Manual", 1, 6},
                 {"", "Automatic", 0, 0}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.removed);
        static_cast<GValueAttribute*>(fTree->findById(304))->setValue(0);
        std::string file = kManualColor;
        file.erase(file.find(test.removed), std::string(test.removed).size());
        file.replace(file.find("Manual"), 6, test.mode);
        offer(file);
        EXPECT_EQ(GZQHuewiseAdaptor(&fBridge).importValue(fTree.get(), &fImported), test.answer);
        EXPECT_EQ(valueAt(364, 304), test.stored);
        EXPECT_EQ(details(), before);
    }
}

TEST_F(ColorControlTest, UnexpectedBytesExportTheSecondChoice) {
    fDetails->setValue(0, 1, 7);
    fDetails->setValue(2, 0, 7);
    fDetails->setValue(3, 2, 7);
    fDetails->setValue(3, 3, 7);
    static_cast<GValueAttribute*>(fTree->findById(304))->setValue(6);
    offer("");
    EXPECT_EQ(GZQHuewiseAdaptor(&fBridge).exportValue(fTree.get()), 1);
    const DMCExports written = exports();
    ASSERT_EQ(written.size(), 9u);
    EXPECT_EQ(written[1].second, "Smooth");
    EXPECT_EQ(written[6].second, "BlackOnly");
    EXPECT_EQ(written[7].second, "Device");
    EXPECT_EQ(written[8].second, "Normal");
    static_cast<GValueAttribute*>(fTree->findById(304))->setValue(1);
    EXPECT_EQ(GZQHuewiseAdaptor(&fBridge).exportValue(fTree.get()), 1);
    EXPECT_EQ(exports(), (DMCExports{{"printing/ZQHuewise", "Automatic"}}));
}

}  // namespace
