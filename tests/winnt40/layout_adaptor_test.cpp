#include "framework/settings/setting_ids.h"
#include "winnt40/layout_adaptors.h"
#include "winnt40/watermark_adaptors.h"

#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "tests/winnt40/adaptor_fixture.h"
#include "winnt40/ui_session.h"

#include <gtest/gtest.h>

namespace {

class LayoutAdaptorTest : public AdaptorTest {
protected:
    void holdFirstPageSettings() {
        value(setting::jobSettingsGroup, setting::differentFirstPage, 0);
        value(setting::documentSettingsGroup, setting::backCover, 0);
        text(setting::jobSettingsGroup, setting::otherPagesMediaType, "x");
        value(setting::jobSettingsGroup, setting::otherPagesPaperSource, kUntouched);
        text(setting::documentSettingsGroup, setting::backCoverMediaType, "x");
        value(setting::documentSettingsGroup, setting::backCoverTray, kUntouched);
    }
};

TEST_F(LayoutAdaptorTest, ADifferentFirstPageBringsTheRestAndTheBackCover) {
    const struct {
        const char* first;
        const char* cover;
        SHORT coverValue;
        const char* rest;
        const char* coverMedia;
    } cases[] = {{"SameFirstPage", "UseAlternateSource", 0, "x", "x"},
                 {"DifferentFirstPage", "UseFirstPage", 1, "Bond", "x"},
                 {"DifferentFirstPage", "UseAlternateSource", 2, "Bond", "Labels"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.first) + " " + test.cover);
        fTree = std::make_unique<GConfiguration>(198);
        holdFirstPageSettings();
        offer(std::string("printing/UseDiffFirstPageChoice=") + test.first +
              "\nprinting/UseDiffFirstPageChoice/MediaTypeRest=BOND\n"
              "printing/UseDiffFirstPageChoice/BackCoverChoice=" + test.cover +
              "\nprinting/UseDiffFirstPageChoice/BackCoverChoice/BackCoverMediaTypeSetting=LABELS\n");
        EXPECT_EQ(GUseDiffFirstPageChoiceAdaptor(&fBridge, fSession).importValue(fTree.get(), &fImported), 1);
        EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::backCover), test.coverValue);
        EXPECT_EQ(textAt(setting::jobSettingsGroup, setting::otherPagesMediaType), test.rest);
        EXPECT_EQ(textAt(setting::documentSettingsGroup, setting::backCoverMediaType), test.coverMedia);
    }
    // The last case exports the whole chain.
    EXPECT_EQ(GUseDiffFirstPageChoiceAdaptor(&fBridge, fSession).exportValue(fTree.get()), 1);
    const DMCExports written = exports();
    ASSERT_EQ(written.size(), 6u);
    EXPECT_EQ(written[0].second, "DifferentFirstPage");
    EXPECT_EQ(written[1], (std::pair<std::string, std::string>{"printing/UseDiffFirstPageChoice/MediaTypeRest", "BOND"}));
    EXPECT_EQ(written[3].second, "UseAlternateSource");
    EXPECT_EQ(written[4].second, "LABELS");
}

TEST_F(LayoutAdaptorTest, BookletHoldsNUpAtOnePage) {
    value(setting::documentSettingsGroup, setting::booklet, 0);
    value(setting::documentSettingsGroup, setting::pagesPerSheet, 4);
    value(setting::documentSettingsGroup, setting::nupBorders, kUntouched);
    value(setting::documentSettingsGroup, setting::nupPageOrder, kUntouched);
    offer("printing/BookletPrintingChoice=LeftEdge\nprinting/NUpChoice=SixUp\n"
          "printing/NUpChoice/NUpBordersChoice=PrintBorders\n");
    fImported.add(new GValueAttribute(4, 266));
    EXPECT_EQ(GBookletPrintingChoiceAdaptor(&fBridge).importValue(fTree.get(), &fImported), 1);
    EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::pagesPerSheet), 1);
    EXPECT_EQ(static_cast<GValueAttribute*>(fImported.findById(setting::pagesPerSheet))->value(), 1);
    EXPECT_EQ(GNUpChoiceAdaptor(&fBridge).importValue(fTree.get(), &fImported), 0);
    EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::pagesPerSheet), 1);
    EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::nupBorders), kUntouched);
}

TEST_F(LayoutAdaptorTest, NUpBringsItsPageOrderAndBordersEvenWhenUnmatched) {
    value(setting::documentSettingsGroup, setting::booklet, 0);
    value(setting::documentSettingsGroup, setting::pagesPerSheet, 1);
    value(setting::documentSettingsGroup, setting::nupBorders, 0);
    value(setting::documentSettingsGroup, setting::nupPageOrder, 0);
    const struct {
        const char* option;
        int answer;
        SHORT pages;
    } cases[] = {{"NineUp", 1, 9}, {"ThreeUp", 0, 9}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.option);
        offer(std::string("printing/NUpChoice=") + test.option +
              "\nprinting/NUpChoice/NUpBordersChoice=PrintBorders\nprinting/NUpChoice/NUpPageOrderChoice=DownThenLeft\n");
        EXPECT_EQ(GNUpChoiceAdaptor(&fBridge).importValue(fTree.get(), &fImported), test.answer);
        EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::pagesPerSheet), test.pages);
        EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::nupBorders), 1);
        EXPECT_EQ(valueAt(setting::documentSettingsGroup, setting::nupPageOrder), 3);
    }
    EXPECT_EQ(GNUpChoiceAdaptor(&fBridge).exportValue(fTree.get()), 1);
    EXPECT_EQ(exports(), (DMCExports{{"printing/NUpChoice", "NineUp"},
                                     {"printing/NUpChoice/NUpPageOrderChoice", "DownThenLeft"},
                                     {"printing/NUpChoice/NUpBordersChoice", "PrintBorders"}}));
    static_cast<GValueAttribute*>(fTree->findById(setting::pagesPerSheet))->setValue(1);
    EXPECT_EQ(GNUpChoiceAdaptor(&fBridge).exportValue(fTree.get()), 1);
    EXPECT_EQ(exports(), (DMCExports{{"printing/NUpChoice", "OneUp"}}));
}

class WatermarkAdaptorTest : public AdaptorTest {
protected:
    void SetUp() override {
        AdaptorTest::SetUp();
        fCurrent = group(setting::watermarkGroup, group(setting::jobSettingsGroup));
        fCurrent->add(new GStringAttribute("", 383));
        fCurrent->add(new GValueAttribute(0, 1112));
        fList = group(setting::watermarkList, group(setting::printerOptionsGroup));
    }
    GAttributeComposite* store(SHORT number, const char* name) {
        auto* entry = new GAttributeComposite(0);
        entry->add(new GValueAttribute(number, 1112));
        entry->add(new GStringAttribute(name, 384));
        for (const DWORD id : {403u, 388u, 382u, 393u, 398u, 399u, 400u})
            entry->add(new GValueAttribute(0, id));
        entry->add(new GStringAttribute("Courier New", 386));
        fList->add(entry);
        return entry;
    }
    SHORT current(DWORD id) const {
        auto* setting = dynamic_cast<GValueAttribute*>(fCurrent->findById(id));
        return setting ? setting->value() : -999;
    }

    GAttributeComposite* fCurrent = nullptr;
    GAttributeComposite* fList = nullptr;
};

constexpr const char* kAppearance =
    "printing/Watermarks/WMShadeLevel=Dark\nprinting/Watermarks/WMFontStyle=Bold\n"
    "printing/Watermarks/WMFirstPageOnly=FirstPageOnly\nprinting/Watermarks/WMFontEscapement=Vertical\n"
    "printing/Watermarks/WMFont=Helvetica\nprinting/Watermarks/WMColor=Red\n";

TEST_F(WatermarkAdaptorTest, AChoiceBringsItsStoredWatermarkAndItsAppearance) {
    GAttributeComposite* sample = store(3, "SAMPLE");
    offer(std::string("printing/Watermarks=Sample\n") + kAppearance);
    EXPECT_EQ(GWatermarksAdaptor(&fBridge).importValue(fTree.get(), &fImported), 1);
    EXPECT_EQ(textAt(setting::watermarkGroup, setting::watermarkSelection), "SAMPLE");
    EXPECT_EQ(current(setting::watermarkNumber), 3);
    EXPECT_EQ(current(setting::watermarkShade), 64);
    EXPECT_EQ(current(setting::watermarkStyle), 1);
    EXPECT_EQ(current(setting::watermarkMode), 1);
    EXPECT_EQ(current(setting::watermarkAngleMode), 2);
    EXPECT_EQ(current(setting::watermarkRed), 255);
    EXPECT_EQ(current(setting::watermarkGreen), 0);
    EXPECT_EQ(textAt(setting::watermarkGroup, setting::watermarkFace), "Helvetica");
    // The stored watermark takes the appearance too.
    EXPECT_EQ(static_cast<GValueAttribute*>(sample->findById(setting::watermarkShade))->value(), 64);
    EXPECT_EQ(std::string(static_cast<GStringAttribute*>(sample->findById(setting::watermarkFace))->value().data()),
              "Helvetica");

    EXPECT_EQ(GWatermarksAdaptor(&fBridge).exportValue(fTree.get()), 1);
    const DMCExports written = exports();
    ASSERT_EQ(written.size(), 7u);
    EXPECT_EQ(written[0], (std::pair<std::string, std::string>{"printing/Watermarks", "Sample"}));
    EXPECT_EQ(written[1], (std::pair<std::string, std::string>{"printing/Watermarks/WMFont", "Helvetica"}));
    EXPECT_EQ(written[2].second, "Dark");
    EXPECT_EQ(written[3].second, "Red");
    EXPECT_EQ(written[4].second, "FirstPageOnly");
    EXPECT_EQ(written[5].second, "Bold");
    EXPECT_EQ(written[6].second, "Vertical");
}

TEST_F(WatermarkAdaptorTest, DraftWithoutAStoredEntryStillReadsTheAppearance) {
    store(3, "SAMPLE");
    offer(std::string("printing/Watermarks=Draft\n") + kAppearance);
    EXPECT_EQ(GWatermarksAdaptor(&fBridge).importValue(fTree.get(), &fImported), 1);
    EXPECT_EQ(textAt(setting::watermarkGroup, setting::watermarkSelection), "");
    EXPECT_EQ(current(setting::watermarkNumber), 0);
    EXPECT_EQ(current(setting::watermarkShade), 64);
    offer("printing/Watermarks=Drafty\n");
    EXPECT_EQ(GWatermarksAdaptor(&fBridge).importValue(fTree.get(), &fImported), 0);
}

TEST_F(WatermarkAdaptorTest, NoneExportsOneKey) {
    offer("");
    EXPECT_EQ(GWatermarksAdaptor(&fBridge).exportValue(fTree.get()), 1);
    EXPECT_EQ(exports(), (DMCExports{{"printing/Watermarks", "None"}}));
}

TEST_F(WatermarkAdaptorTest, MissingPropertiesTakeTheirDefaultsFirst) {
    offer("printing/Watermarks/WMShadeLevel=Medium\n");
    EXPECT_EQ(GWMColorAdaptor(&fBridge).importValue(fTree.get(), &fImported), 0);
    EXPECT_EQ(current(setting::watermarkRed), 224);
    EXPECT_EQ(current(setting::watermarkBlue), 224);
    EXPECT_EQ(GWMFontAdaptor(&fBridge).importValue(fTree.get(), &fImported), 0);
    EXPECT_EQ(textAt(setting::watermarkGroup, setting::watermarkFace), "Arial");
    EXPECT_EQ(current(setting::watermarkCharSet), 0);
    // The default colour is no row of the table.
    EXPECT_EQ(GWMColorAdaptor(&fBridge).exportValue(fCurrent), 0);
    EXPECT_EQ(exports(), DMCExports{});
}

TEST_F(WatermarkAdaptorTest, CustomAngleIsANumberAndZeroIsRefused) {
    const struct {
        const char* file;
        int answer;
        SHORT choice;
        SHORT angle;
    } cases[] = {
        {"printing/Watermarks/WMFontEscapement=Custom\nprinting/Watermarks/WMFontEscapement/WMCustomAngle=30\n", 1, 4,
         30},
        {"printing/Watermarks/WMFontEscapement=Custom\nprinting/Watermarks/WMFontEscapement/WMCustomAngle=0\n", 0, 4,
         0},
        {"printing/Watermarks/WMFontEscapement=Custom\n", 0, 4, 0},
        {"printing/Watermarks/WMFontEscapement=Diagonal\n", 1, 1, -999}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        deleteIfUnheld(fCurrent->removeById(setting::watermarkAngleMode));
        deleteIfUnheld(fCurrent->removeById(setting::watermarkAngle));
        offer(test.file);
        EXPECT_EQ(GWMFontEscapementAdaptor(&fBridge).importValue(fTree.get(), &fImported), test.answer);
        EXPECT_EQ(current(setting::watermarkAngleMode), test.choice);
        EXPECT_EQ(current(setting::watermarkAngle), test.angle);
    }
    static_cast<GValueAttribute*>(fCurrent->findById(setting::watermarkAngleMode))->setValue(4);
    fCurrent->add(new GValueAttribute(45, 394));
    EXPECT_EQ(GWMFontEscapementAdaptor(&fBridge).exportValue(fCurrent), 1);
    EXPECT_EQ(exports(), (DMCExports{{"printing/Watermarks/WMFontEscapement", "Custom"},
                                     {"printing/Watermarks/WMFontEscapement/WMCustomAngle", "45"}}));
}

}  // namespace
