/*
 * Works through the dialog that edits watermark records and checks the dialog's controls, the
 * record under edit and the settings kept after it closes. A test selects a record through fProbe,
 * then edit() queues a script, clicks the button that opens the dialog, and returns once the
 * script and the closing button have run. What happens inside the dialog can therefore be checked
 * only from the script, and answers to message boxes have to be queued before edit(). Controls go
 * by their numbers, and choices by the string ids kept as combo item data.
 */
#include "framework/settings/attribute_composite.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/gdi/dc_text.h"
#include "platform/gdi/device_context.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/painter.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "tests/support/library_page.h"
#include "ui/pages/page_builders.h"
#include "ui/pages/wm_list_feature.h"
#include "ui/pages/wm_names.h"
#include "ui/sheet/window_text.h"
#include "winnt/services/setting_values.h"

#include <functional>
#include <string>
#include <vector>

namespace {

/// The TrueType families the screen lists now: its own and those a font
/// installed earlier in the process added.
int screenTrueTypeFamilies() {
    int families = 0;
    const HDC screen = CreateCompatibleDC(nullptr);
    // A null family name gives one callback for each family, so this counts families and not
    // styles. The callback captures nothing, as a function pointer needs, so the counter travels
    // in the LPARAM; answering 1 keeps the enumeration going.
    EnumFontFamiliesW(
        screen, nullptr,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM data) {
            if (type & TRUETYPE_FONTTYPE)
                ++*reinterpret_cast<int*>(data);
            return 1;
        },
        reinterpret_cast<LPARAM>(&families));
    DeleteDC(screen);
    return families;
}

/// The Watermark Details dialog, opened from the Effects tab's Edit...
/// button; each test acts in it through a script and reads the record
/// being edited through a model of its own, which shares the sheet's
/// editing state.
class WatermarkDetails : public LibraryPageTest {
protected:
    void SetUp() override {
        LibraryPageTest::SetUp();
        fProbe = std::make_unique<GWMListFeature>(fContext.get());
    }
    void TearDown() override {
        // The probe works on the raw context pointer taken in SetUp, so it goes before the base
        // class cleans up.
        fProbe.reset();
        LibraryPageTest::TearDown();
    }

    /// Opens the dialog over the selected record, runs `script` in it and
    /// ends it with `button`.
    void edit(const std::function<void(HWND)>& script, int button = IDOK) {
        // The page opens at the first edit only. Tests can prepare the device and the settings
        // before that, and a second edit() reuses the page.
        if (!fPage) {
            ASSERT_NE(open(buildEffectsPage), nullptr);
        }
        // The script and the button are copied into the queued closure. A failed ASSERT in a
        // test's script leaves that script alone, so the button is still clicked and the dialog
        // closes.
        queueDialogScript([=](HWND dialog) {
            script(dialog);
            clickControl(GetDlgItem(dialog, button));
        });
        ASSERT_TRUE(clickControl(item(6013)));
    }
    // Sends the focus-loss notice by hand. The angle and size fields take over typed text at that
    // notice; the name field is followed while typing and needs none.
    static void leave(HWND dialog, int id) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), EN_KILLFOCUS),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    static std::string textOf(HWND dialog, int id) { return narrowText(windowText(GetDlgItem(dialog, id)), CP_UTF8); }
    static int count(HWND dialog, int id, UINT message) {
        return static_cast<int>(SendMessageW(GetDlgItem(dialog, id), message, 0, 0));
    }
    /// Selects the combo item whose data is the string id.
    static bool chooseData(HWND dialog, int id, WORD data) {
        const HWND combo = GetDlgItem(dialog, id);
        const int items = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < items; ++i)
            if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data)
                return selectItem(combo, i);
        return false;
    }
    void selectDraft() {
        // Has to be done before edit(), as the dialog opens on the record selected at that time.
        fProbe->beginEdit();
        fProbe->selectByName("Draft");
    }

    std::unique_ptr<GWMListFeature> fProbe;
};

TEST_F(WatermarkDetails, ALightShadeAndAnAngleChangeTheSelectedRecord) {
    selectDraft();
    edit([&](HWND dialog) {
        EXPECT_EQ(textOf(dialog, 5006), "Draft");
        EXPECT_EQ(textOf(dialog, 5014), "Very Light");
        // The dialog deals in string ids while the record keeps plain numbers: 11091 chosen here
        // is stored as 192 under 403, and 11064 further down as 3 under 388.
        ASSERT_TRUE(chooseData(dialog, 5014, 11091));
        EXPECT_EQ(fProbe->shadeName(), 11091);
        // An untouched existing record has state 3; the first change makes it 4.
        EXPECT_EQ(fProbe->editState(), 4);
        ASSERT_TRUE(clickControl(GetDlgItem(dialog, 5021)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 5022)));
        ASSERT_TRUE(typeText(GetDlgItem(dialog, 5022), u"45"));
        leave(dialog, 5022);
        EXPECT_EQ(fProbe->orientation(), 4);
        EXPECT_EQ(fProbe->angle(), 45);
        ASSERT_TRUE(chooseData(dialog, 5019, 11064));
    });
    const MPersistent* draft = fProbe->findByName("Draft");
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(settings::value(draft, 403), 192);
    EXPECT_EQ(settings::value(draft, 393), 4);
    EXPECT_EQ(settings::value(draft, 394), 45);
    EXPECT_EQ(settings::value(draft, 388), 3);
    EXPECT_EQ(settings::text(edited(), setting::watermarkSelection), "Draft");
}

TEST_F(WatermarkDetails, TheAngleIsDiagonalHorizontalOrTypedWithinRange) {
    settings::setValue(edited(), 260, 1);
    settings::setValue(edited(), 265, 0);
    selectDraft();
    edit([&](HWND dialog) {
        EXPECT_TRUE(IsDlgButtonChecked(dialog, 5008));
        // 11 / 8.5 is about 1.294, and its arc tangent is 52.3 degrees, shown as 52. The field
        // shows the angle but stays locked for the diagonal choice.
        EXPECT_EQ(textOf(dialog, 5022), "52") << "Letter portrait: atan(11 / 8.5)";
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 5022)));
        // Orientation tells how the angle is found: 0 is horizontal with angle 0, 1 the diagonal
        // of the paper, 4 a typed angle.
        ASSERT_TRUE(clickControl(GetDlgItem(dialog, 5009)));
        EXPECT_EQ(fProbe->orientation(), 0);
        EXPECT_EQ(fProbe->angle(), 0);
        ASSERT_TRUE(clickControl(GetDlgItem(dialog, 5008)));
        EXPECT_EQ(fProbe->orientation(), 1);
        EXPECT_EQ(fProbe->angle(), 52);
        ASSERT_TRUE(clickControl(GetDlgItem(dialog, 5021)));
        // The rows run in order and build on each other: 400 is cut to 360, "x" is no number and
        // leaves 360, 30 is taken, and an empty field leaves 30.
        const std::pair<const char16_t*, int> typed[] = {{u"400", 360}, {u"x", 360}, {u"30", 30}, {u"", 30}};
        for (const auto& [text, angle] : typed) {
            ASSERT_TRUE(typeText(GetDlgItem(dialog, 5022), text));
            leave(dialog, 5022);
            EXPECT_EQ(fProbe->angle(), angle);
            EXPECT_EQ(fProbe->orientation(), 4);
        }
        ASSERT_TRUE(clickUpDown(GetDlgItem(dialog, 5025), 1));
        EXPECT_EQ(fProbe->angle(), 31);
    });
}

TEST_F(WatermarkDetails, TheSizeStaysWithinTheDevicesRange) {
    putItem(device(), new GRangeAttribute(1, 999, 1, 24, 391));
    selectDraft();
    edit([&](HWND dialog) {
        EXPECT_EQ(textOf(dialog, 5016), "220");
        // Unlike the angle, a size outside the range is not cut to the limit: 0 and 1000 both
        // leave the last valid size, 220.
        const std::pair<const char16_t*, int> typed[] = {{u"0", 220}, {u"1000", 220}, {u"abc", 220}, {u"999", 999}};
        for (const auto& [text, size] : typed) {
            ASSERT_TRUE(typeText(GetDlgItem(dialog, 5016), text));
            leave(dialog, 5016);
            EXPECT_EQ(fProbe->size(), size);
        }
        ASSERT_TRUE(clickUpDown(GetDlgItem(dialog, 5017), 1));
        EXPECT_EQ(fProbe->size(), 999) << "the top stays";
        ASSERT_TRUE(clickUpDown(GetDlgItem(dialog, 5017), -1));
        EXPECT_EQ(fProbe->size(), 998);
        EXPECT_EQ(textOf(dialog, 5016), "998");
    });
}

TEST_F(WatermarkDetails, AMonochromePrinterOffersOnlyGray) {
    selectDraft();
    edit([&](HWND dialog) {
        EXPECT_GE(screenTrueTypeFamilies(), 4);
        EXPECT_EQ(count(dialog, 5012, CB_GETCOUNT), screenTrueTypeFamilies()) << "the screen's TrueType families";
        EXPECT_EQ(textOf(dialog, 5012), "Arial");
        EXPECT_EQ(count(dialog, 5024, CB_GETCOUNT), 1);
        EXPECT_EQ(textOf(dialog, 5024), "Gray");
        ASSERT_TRUE(selectItem(GetDlgItem(dialog, 5024), 0));
        EXPECT_EQ(fProbe->editState(), 3) << "a colour choice writes nothing";
    });
    // Gives the device colour for the second dialog. The page is already open, so this works
    // because the dialog fills its combos each time it opens.
    putItem(device(), new GValueAttribute(1, 339));
    edit([&](HWND dialog) {
        EXPECT_EQ(count(dialog, 5024, CB_GETCOUNT), 7);
        ASSERT_TRUE(chooseData(dialog, 5024, 11083));
        EXPECT_EQ(fProbe->colorName(), 11083);
        const HWND faces = GetDlgItem(dialog, 5012);
        // The search begins behind row 0 and wraps round, so the first row is covered too; a
        // missing font gives -1.
        const auto courier = SendMessageW(faces, CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(u"Courier New"));
        ASSERT_TRUE(selectItem(faces, static_cast<int>(courier)));
        EXPECT_EQ(fProbe->face(), "Courier New");
    });
    EXPECT_EQ(settings::value(fProbe->findByName("Draft"), 398), 255);
    EXPECT_EQ(settings::value(fProbe->findByName("Draft"), 399), 0);
}

// The colour combo closed shows its field: the chosen colour's swatch and
// the button's arrow, and the dialog below it down to the next combo; the
// list with every colour shows, over the controls below, only while dropped.
TEST_F(WatermarkDetails, TheClosedColourComboShowsOnlyTheChosenColour) {
    putItem(device(), new GValueAttribute(1, 339));
    selectDraft();
    edit([&](HWND dialog) {
        const HWND combo = GetDlgItem(dialog, 5024);
        ASSERT_TRUE(chooseData(dialog, 5024, 11085));
        // Both start at the combo's top. The area is 80 dialog units high and takes in the dropped
        // list, the band only 18, enough for the closed field. MapDialogRect turns them into
        // pixels in place.
        RECT area{213, 146, 303, 226};
        RECT band{213, 146, 303, 164};  // down to the shading combo
        MapDialogRect(dialog, &area);
        MapDialogRect(dialog, &band);
        const auto pixels = [](const RgbSurface& s, RECT r, DWORD colour) {
            int n = 0;
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x)
                    n += s.at(x, y) == colour;
            return n;
        };
        // The swatches as the picture holds them (0xRRGGBB): gray, red,
        // yellow, green, cyan, blue, magenta; green is chosen. A swatch
        // fills far more than the few pixels of a letter's smoothed edge.
        const DWORD swatches[] = {0x7F7F7F, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF};
        const auto closed = paintWindow(dialog);
        ASSERT_TRUE(closed);
        for (const DWORD swatch : swatches)
            EXPECT_EQ(pixels(*closed, band, swatch) > 20, swatch == 0x00FF00) << std::hex << swatch;
        // Already in pixels, since band has been mapped: a box 12 wide and 16 high at the right
        // end of the field.
        const RECT arrow{band.right - 14, band.top + 2, band.right - 2, band.top + 18};
        EXPECT_GT(pixels(*closed, arrow, 0x000000), 4) << "the button's arrow";
        // One pixel row at the bottom of the band. Equal counts mean that the whole width is the
        // dialog's background, so the list does not hang below the closed field.
        const RECT lastRow{band.left, band.bottom - 1, band.right, band.bottom};
        EXPECT_EQ(pixels(*closed, lastRow, 0xF0F0F0), band.right - band.left) << "the dialog below the field";
        EXPECT_EQ(SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
        EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
        const auto dropped = paintWindow(dialog);
        for (const DWORD swatch : swatches)
            EXPECT_GT(pixels(*dropped, area, swatch), 20) << std::hex << swatch;
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    });
}

TEST_F(WatermarkDetails, NewRecordsAreNumberedAndTheReservedNameIsRefused) {
    fProbe->beginEdit();
    queueMessageBoxAnswer(IDOK);
    edit([&](HWND dialog) {
        ASSERT_TRUE(clickControl(GetDlgItem(dialog, 5003)));
        EXPECT_EQ(textOf(dialog, 5006), "Untitled");
        EXPECT_EQ(fProbe->editState(), 1);
        ASSERT_TRUE(typeText(GetDlgItem(dialog, 5006), u"Confidential"));
        // The list already has "Confidential", so the name gets the first free number. The second
        // new record finds #2 taken and becomes #3.
        EXPECT_EQ(fProbe->name(), "Confidential #2");
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 5002), LB_FINDSTRINGEXACT, 0,
                               reinterpret_cast<LPARAM>(u"Confidential #2")) >= 0,
                  true);
        ASSERT_TRUE(clickControl(GetDlgItem(dialog, 5003)));
        ASSERT_TRUE(typeText(GetDlgItem(dialog, 5006), u"Confidential"));
        EXPECT_EQ(fProbe->name(), "Confidential #3");
        // The refused name changes neither part of the record: its text stays "Confidential" and
        // its name "Confidential #3", as the checks after the dialog show.
        ASSERT_TRUE(typeText(GetDlgItem(dialog, 5006), u" (none)"));
        EXPECT_EQ(fProbe->text(), "Confidential") << "the reserved name is refused";
    });
    const std::vector<MessageBoxRecord> boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"That item can't be added because the name is either reserved, in use or zero-length.");
    EXPECT_EQ(boxes[0].caption, u"Warning");
    EXPECT_NE(fProbe->findByName("Confidential #2"), nullptr);
    EXPECT_NE(fProbe->findByName("Confidential #3"), nullptr);
    EXPECT_EQ(settings::text(edited(), setting::watermarkSelection), "Confidential #3");
}

TEST_F(WatermarkDetails, DeleteAsksFirst) {
    selectDraft();
    queueMessageBoxAnswer(IDCANCEL);
    queueMessageBoxAnswer(IDOK);
    edit([&](HWND dialog) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 5004)));
        ASSERT_TRUE(clickControl(GetDlgItem(dialog, 5004)));
        EXPECT_NE(fProbe->findByName("Draft"), nullptr) << "cancelled";
        ASSERT_TRUE(clickControl(GetDlgItem(dialog, 5004)));
        EXPECT_EQ(fProbe->findByName("Draft"), nullptr);
        EXPECT_EQ(fProbe->editState(), 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 5004))) << "nothing left to delete";
    });
    const std::vector<MessageBoxRecord> boxes = takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"Are you sure you want to delete the selected item?");
    EXPECT_EQ(boxes[0].caption, u"Warning");
    EXPECT_EQ(settings::text(edited(), setting::watermarkSelection), "");
}

TEST_F(WatermarkDetails, AFullListLocksNew) {
    fProbe->beginEdit();
    // 27 records on top of those already there make the list full. Each has a name, "Mark 0" to
    // "Mark 26", and nothing else.
    for (int i = 0; i < 27; ++i) {
        auto* entry = new GAttributeComposite(setting::watermarkRecord);
        const std::string name = "Mark " + std::to_string(i);
        entry->add(new GStringAttribute(RWCString(name.c_str(), name.size()), 384));
        edited()->findById(setting::watermarkList)->add(entry);
    }
    edit([&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 5003)));
        EXPECT_EQ(settings::value(edited(), setting::newWatermarkReason), 11081);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 5020))) << "the tip tells why";
    });
}

TEST_F(WatermarkDetails, ChoosingAnotherRecordCommitsThePendingOne) {
    fProbe->beginEdit();
    edit([&](HWND dialog) {
        ASSERT_TRUE(clickControl(GetDlgItem(dialog, 5003)));
        ASSERT_TRUE(typeText(GetDlgItem(dialog, 5006), u"Mine"));
        const HWND list = GetDlgItem(dialog, 5002);
        const auto sample = SendMessageW(list, LB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(u"SAMPLE"));
        ASSERT_GE(sample, 0);
        // Moving to another record stores the pending one at once. IDCANCEL closes the dialog
        // afterwards and does not take "Mine" back.
        ASSERT_TRUE(selectItem(list, static_cast<int>(sample)));
        EXPECT_NE(fProbe->findByName("Mine"), nullptr);
        EXPECT_EQ(fProbe->name(), "SAMPLE");
        EXPECT_EQ(textOf(dialog, 5006), "SAMPLE");
    }, IDCANCEL);
    EXPECT_NE(fProbe->findByName("Mine"), nullptr) << "committed before the cancel";
}

}  // namespace
