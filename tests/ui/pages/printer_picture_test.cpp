/*
 * Checks the feature behind the printer picture: the code that chooses the picture, the link
 * between its selected part and the paper trays, the state it keeps, and the highlight it draws.
 * Input comes from the edited settings, while the selected tab and the picture's state are kept in
 * the private settings. Most tests construct the feature on the fixture's context, call it and
 * read the settings back. The highlight test instead uses a subclass with a fixed part position
 * and inspects pixels of a memory bitmap.
 */
#include "ui/pages/printer_picture_feature.h"

#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/window_messages.h"
#include "tests/support/sheet_fixture.h"

namespace {

class PrinterPicture : public SheetTest {
protected:
    // A missing item reads as 0 here, so use this only for settings known to exist.
    int value(DWORD id) const {
        int out = 0;
        fContext->settingsView().getValue(id, &out);
        return out;
    }
    // 0x7FFF marks a missing item, which lets a test tell "not created yet" from a stored 0 or -1.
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
    // The code depends on the accessory and the number of sources together: 8 sources give 12 with
    // one accessory and 4 with the other. An envelope feeder adds 0x10, so 12 (0x0C) becomes 0x1C
    // and 1 becomes 0x11.
    const Case cases[] = {
        {"XXXX1", 8, 1, 0x1C}, {"XXXX1", 8, 0, 12}, {"XXXX1", 2, 0, 3}, {"XXXX2", 8, 0, 4},
        {"", 0, 0, 1},         {"", 0, 1, 0x11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.accessory << " " << c.sources << " " << c.envelopes);
        putItem(edited(), new GStringAttribute(c.accessory, setting::inputAccessory));
        fContext->settingsView().setValue(setting::optionalSourcesCode, c.sources);
        fContext->settingsView().setValue(setting::envelopeFeederInstalled, c.envelopes);
        GPrinterPictureFeature picture(fContext.get());
        EXPECT_EQ(picture.pictureCode(), c.code);
    }
}

TEST_F(PrinterPicture, NoPointSelectsATray) {
    GPrinterPictureFeature picture(fContext.get());
    picture.setOrigin(10, 20);
    for (const auto& [x, y] : {std::pair{10, 20}, std::pair{0, 0}, std::pair{50, 60}})
        EXPECT_EQ(picture.hitTest(x, y), -1);
    // Starts at 1, 1 so that the zeros below prove the call wrote to it.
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
    for (const DWORD id : {setting::paperSource, setting::otherPagesPaperSource, setting::differentFirstPage})
        putItem(edited(), new GValueAttribute(0, id));
    GPrinterPictureFeature picture(fContext.get());
    // Constructing the feature doesn't create the tab selection; the first selectPart does, with
    // tab 0.
    EXPECT_EQ(privateValue(setting::selectedPageTab), 0x7FFF);
    fContext->settingsView().setValue(setting::differentFirstPage, 0);
    picture.selectPart(2);
    EXPECT_EQ(privateValue(setting::selectedPageTab), 0) << "the tab selection is created";
    EXPECT_EQ(value(setting::paperSource), 2);
    EXPECT_EQ(value(setting::otherPagesPaperSource), 2) << "without a different first page both trays follow";
    EXPECT_EQ(picture.selectedPart(), 2);
    // From here the active tab decides which tray is written. Tab 0 changes paperSource to 1 and
    // leaves the other pages at 2; tab 1 changes the other pages to 3 and leaves paperSource at 1.
    // selectedPart reads the same tray, hence 3 at the end.
    fContext->settingsView().setValue(setting::differentFirstPage, 1);
    picture.selectPart(1);
    EXPECT_EQ(value(setting::paperSource), 1);
    EXPECT_EQ(value(setting::otherPagesPaperSource), 2);
    fContext->privateView().setValue(setting::selectedPageTab, 1);
    picture.selectPart(3);
    EXPECT_EQ(value(setting::paperSource), 1);
    EXPECT_EQ(value(setting::otherPagesPaperSource), 3);
    EXPECT_EQ(picture.selectedPart(), 3);
    EXPECT_EQ(picture.changed(), 1);
}

TEST_F(PrinterPicture, StateItemsStartWithTheirDefaults) {
    GPrinterPictureFeature picture(fContext.get());
    EXPECT_EQ(picture.statePair(1), 0u);
    EXPECT_EQ(picture.stateValue4(), 0);
    EXPECT_EQ(picture.stateValue5(), -1);
    EXPECT_EQ(privateValue(setting::pictureBuiltCode), -1) << "created";
    // The pair is stored as two items, the low word in one and the high word in the other:
    // 0x00050003 splits into 3 and 5, and reading joins them again.
    picture.setStatePair(2, 0x00050003);
    EXPECT_EQ(privateValue(setting::pictureReplacedObjectLow), 3);
    EXPECT_EQ(privateValue(setting::pictureReplacedObjectHigh), 5);
    EXPECT_EQ(picture.statePair(2), 0x00050003u);
    picture.setStateValue5(7);
    EXPECT_EQ(picture.stateValue5(), 7);
}

/// A picture whose every part lies at one point.
class PictureWithParts : public GPrinterPictureFeature {
public:
    // The plain feature reports an offset of 0, 0, which leaves nothing to highlight, so the tests
    // supply a position here.
    PictureWithParts(GUIContext* context, POINT part) : GPrinterPictureFeature(context), fPart(part) {}
    void partOffset(SHORT, POINT& out) override { out = fPart; }

private:
    POINT fPart;
};

// A red square on white: the highlight turns the square green and nothing
// else, and gives the DC its brush back.
TEST_F(PrinterPicture, HighlightFillsTheSelectedPartsAreaGreen) {
    struct Case {
        POINT part;
        COLORREF inside;
    };
    // The point 5, 6 lies inside the square whether or not the origin 1, 1 is added. An offset of
    // 0, 0 means there is no part, and the square must stay red.
    for (const Case& c : {Case{{5, 6}, RGB(0, 255, 0)}, Case{{0, 0}, RGB(255, 0, 0)}}) {
        SCOPED_TRACE(::testing::Message() << c.part.x << " " << c.part.y);
        // Counted before the test creates its own objects, so the equal count at the end covers
        // both the test's objects and those made by highlight.
        const size_t objects = gdiObjectCount();
        const HDC dc = CreateCompatibleDC(nullptr);
        const HBITMAP bitmap = CreateBitmap(20, 20, 1, 32, nullptr);
        const HGDIOBJ initial = SelectObject(dc, bitmap);
        const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // FillRect leaves out the right and bottom edges, so 11, 11 is the last red pixel and 12,
        // 12 is already outside.
        const RECT square{2, 2, 12, 12};
        FillRect(dc, &square, red);
        const HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));

        PictureWithParts picture(fContext.get(), c.part);
        picture.setOrigin(1, 1);
        DRAWITEMSTRUCT item{};
        item.hDC = dc;
        picture.highlight(item);
        EXPECT_EQ(GetPixel(dc, 2, 2), c.inside);
        EXPECT_EQ(GetPixel(dc, 11, 11), c.inside);
        EXPECT_EQ(GetPixel(dc, 12, 12), RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
        // SelectObject returns the brush that was selected until now, so one call both checks what
        // highlight left behind and restores the DC's first brush.
        EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH)) << "the brush is given back";

        // The bitmap must be out of the DC before it is deleted, as GDI does not delete a bitmap
        // that is still selected.
        SelectObject(dc, initial);
        DeleteObject(bitmap);
        DeleteObject(red);
        DeleteDC(dc);
        EXPECT_EQ(gdiObjectCount(), objects);
    }
}

}  // namespace
