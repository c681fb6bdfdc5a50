/*
 * Drives the Configure page and the font DIMM dialogs behind it by clicking, typing and selecting,
 * then checks the files, device states and stored objects they leave. A script for a modal dialog
 * is queued before the click that opens it, and scripts for nested dialogs are queued from inside
 * the outer script. Expectations written after the click see the state once the dialog has closed.
 * The fixture keeps a driver folder and a fonts folder under one root and points the factory's
 * module directory at the driver folder.
 */
#include "tests/support/build_paths.h"
#include "ui/fontdimm/font_dimm_dialogs.h"

#include "fonts/mass_storage_fonts.h"
#include "framework/device/device_font_description.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/file_search.h"
#include "platform/png/png_image.h"
#include "platform/user/painter.h"
#include "tests/support/library_page.h"
#include "tests/support/png_compare.h"
#include "tests/support/pfm_fixture.h"
#include "ui/fontdimm/font_data_file_writer.h"
#include "ui/pages/page_builders.h"
#include "ui/sheet/window_text.h"
#include "winnt40/ui_session.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Device number of the first DIMM. The tests use 6 to 9, so a full printer has four.
constexpr int kFirstDimm = 6;

// Gives the tests a page on a printer session, plus helpers that install DIMMs directly through
// the file writer, so a dialog can be opened on a known starting state.
class FontDimmDialogs : public LibraryPageTest {
protected:
    void SetUp() override {
        LibraryPageTest::SetUp();
        fs::create_directories(driverFolder());
        fs::create_directories(fontsFolder());
        fs::copy_file(kPdfnt32File, driverFolder() / "pdfnt32.DLL");
        fFactory->fModuleDirectory = wide(driverFolder());
    }
    void TearDown() override {
        // Undone before the base class tears down, in the reverse order of SetUp().
        fFactory->fModuleDirectory.reset();
        LibraryPageTest::TearDown();
    }

    fs::path driverFolder() const { return fRoot->path() / "driver"; }
    fs::path fontsFolder() const { return fRoot->path() / "fonts"; }
    static std::u16string wide(const fs::path& path) { return widenText(path.string(), CP_UTF8); }
    GPrinterInstance* printer() const { return fSession.get(); }
    HWND openConfigure() { return open(buildConfigurePage); }

    /// A DIMM on the device named `name` with the fonts, active.
    void installDimm(int device, const std::string& name, const std::vector<std::string>& fonts) {
        // The writer is loaded before the name and fonts are set, so both are applied on top of
        // what the device already has.
        GFontDataFileWriter writer(device, printer());
        DWORD listId = 0;
        writer.load(listId);
        writer.setName(name);
        for (const std::string& font : fonts)
            writer.addFont(font, "\x1b(8U", GFontDataFileWriter::makeEntry(400, 0, 0, 0, {210}));
        // A failed save returns from this helper only: the device state stays unset, but the
        // calling test carries on.
        ASSERT_TRUE(writer.save());
        setMassStorageDeviceState(printer(), device, 1);
    }
    static void writeFont(const fs::path& file, const std::vector<BYTE>& bytes) {
        // Binary mode keeps a 0x0A byte in the font image from being expanded to a line end, which
        // would shift the offsets after it.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Reads the list box row by row in its display order. LB_GETTEXT is told no buffer size, so a
    // row must fit in 255 characters and the terminator. A control that does not exist answers the
    // count with 0 and gives an empty vector, just like an empty list.
    static std::vector<std::string> listTexts(HWND dialog, int id) {
        std::vector<std::string> texts;
        const int count = static_cast<int>(SendDlgItemMessageW(dialog, id, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            WCHAR buffer[256] = {};
            SendDlgItemMessageW(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            texts.push_back(narrowText(buffer, CP_UTF8));
        }
        return texts;
    }
    // A missing control also counts as disabled, because IsWindowEnabled() returns FALSE for a
    // null window. Expecting false therefore does not prove that the id exists.
    static bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
    /// Opens the Configure page and runs dialog 7100 through its button with
    /// `script`.
    void runDimmDialog(DialogScript script) {
        // Set before the page is opened: without an installed DIMM the page starts with button
        // 7048 disabled, and the click below could not open the dialog.
        fContext->settingsView().setValue(setting::fontDimmsInstalled, 1);
        ASSERT_NE(openConfigure(), nullptr);
        // The click returns only after the dialog has closed, so the script must be waiting
        // already. For the same reason scripts may capture the test's locals by reference.
        queueDialogScript(std::move(script));
        ASSERT_TRUE(clickControl(item(7048)));
    }
};

// The attribute's value doubles as the expected visibility: with 0 all three controls are hidden,
// with 1 all three show.
TEST_F(FontDimmDialogs, APrinterWithoutDimmsShowsNoControls) {
    for (int takes : {0, 1}) {
        SCOPED_TRACE(takes);
        putItem(device(), new GValueAttribute(static_cast<SHORT>(takes), setting::fontDimmsSupported));
        ASSERT_NE(openConfigure(), nullptr);
        for (int id : {7071, 7047, 7048})
            EXPECT_EQ(IsWindowVisible(item(id)) != FALSE, takes == 1) << id;
        // The page is closed so that the next round builds a new one from the changed attribute.
        DestroyWindow(fPage->window());
    }
}

TEST_F(FontDimmDialogs, UnusableControlsAreDisabled) {
    putItem(device(), new GValueAttribute(0, setting::fontDimmControlsUsable));
    // With a DIMM marked as installed, 7048 would normally be enabled, so its disabled state here
    // comes from the attribute.
    fContext->settingsView().setValue(setting::fontDimmsInstalled, 1);
    ASSERT_NE(openConfigure(), nullptr);
    for (int id : {7071, 7047, 7048})
        EXPECT_FALSE(IsWindowEnabled(item(id))) << id;
}

// Ticks, unticks and ticks 7047 again with only one script queued. The counter shows that the
// dialog ran during the first tick and not during the later one.
TEST_F(FontDimmDialogs, OnlyTheFirstTickOpensTheDimmDialog) {
    ASSERT_NE(openConfigure(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(item(7048)));
    int runs = 0;
    queueDialogScript([&](HWND dialog) {
        ++runs;
        EXPECT_EQ(narrowText(windowText(dialog), CP_UTF8), "Configure Font DIMMs");
        EXPECT_FALSE(enabled(dialog, IDOK)) << "no DIMM yet";
        EXPECT_FALSE(enabled(dialog, 7107));
        EXPECT_TRUE(enabled(dialog, 7110));
        clickControl(GetDlgItem(dialog, IDCANCEL));
    });
    ASSERT_TRUE(clickControl(item(7047)));
    EXPECT_EQ(runs, 1);
    // The script left the dialog through Cancel, yet the tick stays: cancelling does not take back
    // the setting.
    EXPECT_EQ(value(setting::fontDimmsInstalled), 1);
    EXPECT_TRUE(IsWindowEnabled(item(7048)));
    ASSERT_TRUE(clickControl(item(7047)));
    EXPECT_EQ(value(setting::fontDimmsInstalled), 0);
    EXPECT_FALSE(IsWindowEnabled(item(7048)));
    ASSERT_TRUE(clickControl(item(7047)));
    EXPECT_EQ(runs, 1) << "the second tick opens nothing";
    EXPECT_EQ(value(setting::fontDimmsInstalled), 1);
}

// Follows two cartridge files from the file chooser to one new DIMM on the next device, and
// watches what happens to the existing DIMM's file meanwhile.
TEST_F(FontDimmDialogs, TwoCartridgesChosenWithTheFirstFilterCloseTheAddDialogAsOneDimm) {
    PfmFixture mono;
    mono.face = "Cartridge Mono";
    writeFont(fontsFolder() / "a.pcm", pcmImage("Office Cartridge", {pfmImage(PfmFixture{})}));
    writeFont(fontsFolder() / "b.pcm", pcmImage("Second Cartridge", {pfmImage(mono)}));
    installDimm(kFirstDimm, "Older DIMM", {"Old Font"});
    fs::path older = hostPath(readMassStorageFontPath(printer(), kFirstDimm));
    DWORD olderAttributes = 0;
    runDimmDialog([&](HWND dimms) {
        EXPECT_EQ(listTexts(dimms, 7105), std::vector<std::string>{"Older DIMM"});
        // The answer holds the folder, the chosen names and the filter number, here 1 for all font
        // files. "B.PCM" was written as "b.pcm", so the names have to match without regard to
        // case.
        queueOpenFileAnswer({wide(fontsFolder()), {u"a.pcm", u"B.PCM"}, 1});
        queueDialogScript([&](HWND add) {
            // One DIMM is installed already, so the suggested name carries the number 2.
            EXPECT_EQ(narrowText(windowText(GetDlgItem(add, 7204)), CP_UTF8), "DIMM Fonts 2");
            EXPECT_FALSE(enabled(add, IDOK));
            // Sampled while the add dialog is open, because the file is hidden only for that time.
            // The check itself waits until the dialogs have closed.
            olderAttributes = GetFileAttributesW(wide(older).c_str());
            // This click ends the add dialog by itself when the first filter was used, so the
            // script never presses OK.
            clickControl(GetDlgItem(add, 7201));
        });
        clickControl(GetDlgItem(dimms, 7110));
        // Both cartridges share one entry, which bears the title of the second.
        EXPECT_EQ(listTexts(dimms, 7105), (std::vector<std::string>{"Older DIMM", "Second Cartridge"}));
        clickControl(GetDlgItem(dimms, IDOK));
    });
    EXPECT_EQ(olderAttributes & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN) << "hidden while choosing";
    EXPECT_EQ(GetFileAttributesW(wide(older).c_str()), FILE_ATTRIBUTE_NORMAL);
    const std::vector<OpenFileCall> calls = takeOpenFileCalls();
    // Stops the test here if the chooser did not run exactly once, since the checks below index
    // the first call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, u"Font DIMM Files");
    EXPECT_EQ(calls[0].flags, 0x80A04u);
    EXPECT_EQ(calls[0].structSize, 76u);
    EXPECT_FALSE(calls[0].ownerEnabled);
    EXPECT_EQ(calls[0].filter, u"Font Files (*.pfm; *.pcm; *.fdx)|*.pfm;*.pcm;*.fdx|PFM Files (*.pfm)|*.pfm|"
                               u"PCM Files (*.pcm)|*.pcm|ZQ Font Data Files (*.fdx)|*.fdx");
    EXPECT_EQ(getMassStorageDeviceState(printer(), kFirstDimm + 1), 1);
    GFontDataFileReader reader(kFirstDimm + 1, printer());
    DWORD listId = 0;
    ASSERT_NE(reader.open(listId), nullptr);
    const auto list = reader.buildFontList();
    ASSERT_NE(list, nullptr);
    // One font from each cartridge, which shows that the second did not replace the first.
    EXPECT_EQ(list->fontCount(), 2u);
}

// Counterpart to the attribute check in the previous test: the file was hidden before the dialog
// opened, so closing the add dialog has to bring back the earlier attributes and not simply clear
// the hidden one.
TEST_F(FontDimmDialogs, AHiddenFileStaysHiddenAfterAdding) {
    installDimm(kFirstDimm, "Hidden DIMM", {"Font"});
    const std::u16string path = readMassStorageFontPath(printer(), kFirstDimm);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
    runDimmDialog([&](HWND dimms) {
        queueDialogScript([](HWND add) { clickControl(GetDlgItem(add, IDCANCEL)); });
        clickControl(GetDlgItem(dimms, 7110));
        clickControl(GetDlgItem(dimms, IDCANCEL));
    });
    EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(FontDimmDialogs, WithAllFourDimmsInUseAddIsDisabled) {
    // Devices 6, 7, 8 and 9 are filled, which leaves no free device for a new DIMM.
    for (int device = kFirstDimm; device <= 9; ++device)
        installDimm(device, "DIMM " + std::to_string(device), {"Font"});
    runDimmDialog([&](HWND dimms) {
        EXPECT_EQ(listTexts(dimms, 7105).size(), 4u);
        EXPECT_FALSE(enabled(dimms, 7110));
        EXPECT_TRUE(enabled(dimms, IDOK));
        clickControl(GetDlgItem(dimms, IDOK));
    });
}

TEST_F(FontDimmDialogs, RemoveThenOkStoresEmptyAddedFontsAndSwitchesTheDeviceOff) {
    installDimm(kFirstDimm, "Gone DIMM", {"Font"});
    runDimmDialog([&](HWND dimms) {
        selectItem(GetDlgItem(dimms, 7105), 0);
        EXPECT_TRUE(enabled(dimms, 7107));
        clickControl(GetDlgItem(dimms, 7107));
        EXPECT_TRUE(listTexts(dimms, 7105).empty());
        // The removed row took the selection with it, so there is nothing left to remove.
        EXPECT_FALSE(enabled(dimms, 7107));
        clickControl(GetDlgItem(dimms, IDOK));
    });
    EXPECT_EQ(getMassStorageDeviceState(printer(), kFirstDimm), 2);
    const std::unique_ptr<MPersistent> stored = fFactory->restoreObject(printer(), u"AddedFonts", 0);
    const auto* lists = dynamic_cast<const GDeviceFontListComposite*>(stored.get());
    ASSERT_NE(lists, nullptr);
    // OK stores a composite even when no DIMM is left. It exists but has no entries, whereas after
    // Cancel nothing is stored at all.
    EXPECT_EQ(lists->entries(), 0u);
}

TEST_F(FontDimmDialogs, RemoveThenCancelPutsTheDimmBack) {
    installDimm(kFirstDimm, "Kept DIMM", {"Font"});
    const std::u16string path = readMassStorageFontPath(printer(), kFirstDimm);
    runDimmDialog([&](HWND dimms) {
        selectItem(GetDlgItem(dimms, 7105), 0);
        clickControl(GetDlgItem(dimms, 7107));
        // Removing switches the device to state 2 at once, before OK. Cancel therefore has to undo
        // a change already made, not just drop a pending one.
        EXPECT_EQ(getMassStorageDeviceState(printer(), kFirstDimm), 2);
        clickControl(GetDlgItem(dimms, IDCANCEL));
    });
    EXPECT_EQ(getMassStorageDeviceState(printer(), kFirstDimm), 1);
    EXPECT_EQ(readMassStorageFontPath(printer(), kFirstDimm), path);
    EXPECT_EQ(fFactory->restoreObject(printer(), u"AddedFonts", 0), nullptr);
}

TEST_F(FontDimmDialogs, FontsAreDisabledAndEnabledOnTheirDimm) {
    installDimm(kFirstDimm, "First", {"Alpha", "Beta"});
    installDimm(kFirstDimm + 1, "Second", {"Gamma"});
    // Counts the fonts in the list built for the first DIMM. A new reader on each call makes it
    // see the file as the last dialog left it; without a list the count is 0.
    auto fonts = [&] {
        GFontDataFileReader reader(kFirstDimm, printer());
        DWORD listId = 0;
        reader.open(listId);
        const auto list = reader.buildFontList();
        return list ? list->fontCount() : 0u;
    };
    runDimmDialog([&](HWND dimms) {
        selectItem(GetDlgItem(dimms, 7105), 0);
        // The second selection adds to the first, so the font list shows the fonts of both DIMMs,
        // in DIMM order.
        selectItem(GetDlgItem(dimms, 7105), 1);
        EXPECT_EQ(listTexts(dimms, 7109),
                  (std::vector<std::string>{"Alpha (Enabled)", "Beta (Enabled)", "Gamma (Enabled)"}));
        EXPECT_FALSE(enabled(dimms, 7106));
        selectItem(GetDlgItem(dimms, 7109), 0);
        EXPECT_EQ(narrowText(windowText(GetDlgItem(dimms, 7106)), CP_UTF8), "Disable Font");
        clickControl(GetDlgItem(dimms, 7106));
        EXPECT_EQ(listTexts(dimms, 7109),
                  (std::vector<std::string>{"Alpha (Disabled)", "Beta (Enabled)", "Gamma (Enabled)"}));
        // Selected again after the toggle, so that the button's text can be checked against the
        // font's new state.
        selectItem(GetDlgItem(dimms, 7109), 0);
        EXPECT_EQ(narrowText(windowText(GetDlgItem(dimms, 7106)), CP_UTF8), "Enable Font");
        clickControl(GetDlgItem(dimms, IDOK));
    });
    EXPECT_EQ(fonts(), 1u) << "Alpha is left out of the printer's list";
    // A fresh dialog starts from the saved state. The same button now enables Alpha, and the count
    // goes from 1 back to 2.
    runDimmDialog([&](HWND dimms) {
        selectItem(GetDlgItem(dimms, 7105), 0);
        selectItem(GetDlgItem(dimms, 7109), 0);
        clickControl(GetDlgItem(dimms, 7106));
        clickControl(GetDlgItem(dimms, IDOK));
    });
    EXPECT_EQ(fonts(), 2u);
}

TEST_F(FontDimmDialogs, FilesThatCannotBeAddedAreListedByReason) {
    // Sixty bytes end well before the face offset at byte 105, so no face name can be read and the
    // file counts as damaged.
    writeFont(fontsFolder() / "bad.pfm", std::vector<BYTE>(60, 7));
    PfmFixture refused;
    refused.face = "Refused";
    // This file is well formed and its face can be read. It is the selection string that the
    // printer does not accept, which puts it in the other error list.
    refused.selection = "!!Refused!";
    writeFont(fontsFolder() / "refused.pfm", pfmImage(refused));
    runDimmDialog([&](HWND dimms) {
        queueOpenFileAnswer({wide(fontsFolder()), {u"bad.pfm", u"refused.pfm"}, 2});
        queueDialogScript([&](HWND add) {
            clickControl(GetDlgItem(add, 7201));
            // Unlike the cartridges chosen with the first filter, files chosen with filter 2 leave
            // the add dialog open, now with OK enabled.
            EXPECT_TRUE(enabled(add, IDOK));
            // Queued just before the OK click that brings up the error dialog, while the add
            // dialog's own script is still running.
            queueDialogScript([&](HWND errors) {
                EXPECT_EQ(listTexts(errors, 7303).size(), 1u);
                ASSERT_EQ(listTexts(errors, 7306).size(), 1u);
                EXPECT_TRUE(listTexts(errors, 7306)[0].starts_with("Refused  ("));
                EXPECT_FALSE(enabled(errors, 7309));
                clickControl(GetDlgItem(errors, IDOK));
            });
            clickControl(GetDlgItem(add, IDOK));
        });
        clickControl(GetDlgItem(dimms, 7110));
        EXPECT_TRUE(listTexts(dimms, 7105).empty());
        clickControl(GetDlgItem(dimms, IDCANCEL));
    });
}

}  // namespace

namespace {

/// The family names of the DIMM fonts a graphics-side instance of the
/// printer offers.
std::vector<std::string> offeredDimmFonts(GPrinterInstance& printer) {
    std::vector<std::string> names;
    const std::unique_ptr<GDeviceFontListComposite> lists = printer.refreshAddedFonts();
    // The found list belongs to `lists`, which must stay alive through the loop below. If there is
    // no composite, no entry under this id or an entry of another type, the pointer is null and
    // the result is empty.
    const auto* list = lists ? dynamic_cast<const GDeviceFontList*>(lists->findById(massStorageFontListId(kFirstDimm)))
                             : nullptr;
    for (DWORD i = 0; list && i < list->fontCount(); ++i) {
        GDeviceFontDescription font;
        list->fontAt(i, font);
        names.emplace_back(font.familyName().data());
    }
    return names;
}

TEST_F(FontDimmDialogs, ADimmAddedFromPfmFilesIsOfferedToTheGraphicsSide) {
    PfmFixture serif;
    serif.face = "Office Serif";
    writeFont(fontsFolder() / "sans.pfm", pfmImage(PfmFixture{}));
    writeFont(fontsFolder() / "serif.pfm", pfmImage(serif));
    runDimmDialog([&](HWND dimms) {
        queueOpenFileAnswer({wide(fontsFolder()), {u"sans.pfm", u"serif.pfm"}, 1});
        queueDialogScript([&](HWND add) {
            // The typed name is the one the DIMM keeps, unlike a cartridge, whose title takes the
            // place of the suggested name.
            typeText(GetDlgItem(add, 7204), u"Office Fonts");
            clickControl(GetDlgItem(add, 7201));
            clickControl(GetDlgItem(add, IDOK));
        });
        clickControl(GetDlgItem(dimms, 7110));
        EXPECT_EQ(listTexts(dimms, 7105), std::vector<std::string>{"Office Fonts"});
        clickControl(GetDlgItem(dimms, IDOK));
    });
    // Made once and asked twice: the second question comes after another dialog run, so it shows
    // that the instance picks up changes made after its creation.
    const std::unique_ptr<ModelPrinterNT> graphics = makePrinter();
    ASSERT_NE(graphics, nullptr);
    // Offered in the reverse of the order in the dialog's list, where Office Sans comes first.
    // Index 0 below is therefore Office Sans.
    EXPECT_EQ(offeredDimmFonts(*graphics), (std::vector<std::string>{"Office Serif", "Office Sans"}));

    runDimmDialog([&](HWND dimms) {
        selectItem(GetDlgItem(dimms, 7105), 0);
        EXPECT_EQ(listTexts(dimms, 7109),
                  (std::vector<std::string>{"Office Sans (Enabled)", "Office Serif (Enabled)"}));
        selectItem(GetDlgItem(dimms, 7109), 0);
        clickControl(GetDlgItem(dimms, 7106));
        clickControl(GetDlgItem(dimms, IDOK));
    });
    EXPECT_EQ(offeredDimmFonts(*graphics), std::vector<std::string>{"Office Serif"}) << "Office Sans disabled";
}

}  // namespace

namespace {

/// The dialog's area of a rectangle in dialog units, in pixels.
RECT dialogArea(HWND dialog, LONG x, LONG y, LONG width, LONG height) {
    // MapDialogRect() converts edges, not sizes, so width and height are added first: 7, 44, 148,
    // 120 becomes the edges 7, 44, 155, 164.
    RECT area{x, y, x + width, y + height};
    MapDialogRect(dialog, &area);
    return area;
}

// Paints the dialog without and with two DIMMs and compares the pictures, allowing differences
// only in the areas that are meant to change.
TEST_F(FontDimmDialogs, TheDimmListIsWhereTwoDimmsShow) {
    std::vector<BYTE> empty;
    std::vector<BYTE> listed;
    std::vector<RECT> allowed;
    // Makes a script that paints into the given vector. The script refers to that vector, so it
    // must still exist when the dialog runs.
    auto paintInto = [&](std::vector<BYTE>& bytes) {
        return [&](HWND dimms) {
            const std::unique_ptr<RgbSurface> picture = paintWindow(dimms);
            ASSERT_NE(picture, nullptr);
            bytes = encodePng(*picture);
            // The DIMM list, and OK, which an empty list disables.
            allowed = {dialogArea(dimms, 7, 44, 148, 120), dialogArea(dimms, 207, 190, 50, 14)};
            clickControl(GetDlgItem(dimms, IDCANCEL));
        };
    };
    runDimmDialog(paintInto(empty));
    // Closes the first page, since runDimmDialog() opens another one below.
    DestroyWindow(fPage->window());
    installDimm(kFirstDimm, "First DIMM", {"Alpha"});
    installDimm(kFirstDimm + 1, "Second DIMM", {"Beta"});
    runDimmDialog(paintInto(listed));
    const PictureDifference difference = comparePngs(empty, listed, allowed);
    ASSERT_TRUE(difference.comparable);
    // Without this check, a dialog that never draws its list would pass, as two equal pictures
    // have no difference outside the areas either.
    EXPECT_GT(difference.differing, 0u);
    EXPECT_EQ(difference.outside, 0u) << difference.describe();
}

}  // namespace
