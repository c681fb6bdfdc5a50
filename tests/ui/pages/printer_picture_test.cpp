#include "ui/pages/printer_picture_feature.h"

#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "tests/support/sheet_fixture.h"

namespace {

constexpr DWORD kFirstTray = 258;
constexpr DWORD kOtherTray = 263;
constexpr DWORD kPaperTab = 0x40000054;

class PrinterPicture : public SheetTest {
protected:
    int value(DWORD id) const {
        int out = 0;
        fContext->settingsView().getValue(id, &out);
        return out;
    }
    int privateValue(DWORD id) const {
        int out = 0;
        return fContext->privateView().getValue(id, &out) ? out : 0x7FFF;
    }
};

TEST_F(PrinterPicture, CodeNamesTheInstalledAccessories) {
    struct Case {
        const char* accessory;
        SHORT sources;
        SHORT envelopes;
        SHORT code;
    };
    const Case cases[] = {
        {"XXXX1", 8, 1, 0x1C}, {"XXXX1", 8, 0, 12}, {"XXXX1", 2, 0, 3}, {"XXXX2", 8, 0, 4},
        {"", 0, 0, 1},         {"", 0, 1, 0x11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.accessory << " " << c.sources << " " << c.envelopes);
        putItem(edited(), new GStringAttribute(c.accessory, 315));
        fContext->settingsView().setValue(274, c.sources);
        fContext->settingsView().setValue(275, c.envelopes);
        GPrinterPictureFeature picture(fContext.get());
        EXPECT_EQ(picture.pictureCode(), c.code);
    }
}

TEST_F(PrinterPicture, NoPointSelectsATray) {
    GPrinterPictureFeature picture(fContext.get());
    picture.setOrigin(10, 20);
    for (const auto& [x, y] : {std::pair{10, 20}, std::pair{0, 0}, std::pair{50, 60}})
        EXPECT_EQ(picture.hitTest(x, y), -1);
    POINT offset{1, 1};
    picture.partOffset(picture.pictureCode(), offset);
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);
    POINT at{};
    picture.origin(at);
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 20);
}

TEST_F(PrinterPicture, SelectedPartFollowsThePaperTab) {
    for (const DWORD id : {kFirstTray, kOtherTray, DWORD{264}})
        putItem(edited(), new GValueAttribute(0, id));
    GPrinterPictureFeature picture(fContext.get());
    EXPECT_EQ(privateValue(kPaperTab), 0x7FFF);
    fContext->settingsView().setValue(264, 0);
    picture.selectPart(2);
    EXPECT_EQ(privateValue(kPaperTab), 0) << "the tab selection is created";
    EXPECT_EQ(value(kFirstTray), 2);
    EXPECT_EQ(value(kOtherTray), 2) << "without a different first page both trays follow";
    EXPECT_EQ(picture.selectedPart(), 2);
    fContext->settingsView().setValue(264, 1);
    picture.selectPart(1);
    EXPECT_EQ(value(kFirstTray), 1);
    EXPECT_EQ(value(kOtherTray), 2);
    fContext->privateView().setValue(kPaperTab, 1);
    picture.selectPart(3);
    EXPECT_EQ(value(kFirstTray), 1);
    EXPECT_EQ(value(kOtherTray), 3);
    EXPECT_EQ(picture.selectedPart(), 3);
    EXPECT_EQ(picture.changed(), 1);
}

TEST_F(PrinterPicture, StateItemsStartWithTheirDefaults) {
    GPrinterPictureFeature picture(fContext.get());
    EXPECT_EQ(picture.statePair(1), 0u);
    EXPECT_EQ(picture.stateValue4(), 0);
    EXPECT_EQ(picture.stateValue5(), -1);
    EXPECT_EQ(privateValue(0x40000068), -1) << "created";
    picture.setStatePair(2, 0x00050003);
    EXPECT_EQ(privateValue(0x40000063), 3);
    EXPECT_EQ(privateValue(0x40000064), 5);
    EXPECT_EQ(picture.statePair(2), 0x00050003u);
    picture.setStateValue5(7);
    EXPECT_EQ(picture.stateValue5(), 7);
}

}  // namespace
