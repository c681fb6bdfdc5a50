#include "fonts/mass_storage_fonts.h"

#include "fonts/font_data_file_reader.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/settings/setting_ids.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "tests/fonts/font_data_file_image.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/test_printer_instance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

std::vector<GDeviceFontDescription> fontsOf(const GDeviceFontList& list) {
    std::vector<GDeviceFontDescription> fonts(list.fontCount());
    for (DWORD i = 0; i < list.fontCount(); ++i)
        list.fontAt(i, fonts[i]);
    return fonts;
}

struct Enumerated {
    std::vector<std::string> names;
    std::vector<std::string> selections;
};

int collect(const std::string& name, const std::string& selection, const GFontDataRecord&, void* caller) {
    auto* seen = static_cast<Enumerated*>(caller);
    seen->names.push_back(name);
    seen->selections.push_back(selection);
    return 2;
}

class MassStorageFonts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(installPrinter());
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(const_cast<WCHAR*>(u"Office Laser"), &fFactory.fPrinterHandle, &defaults));
        fs::create_directories(fRoot.path() / "driver");
        fFactory.fModuleDirectory = driverDirectory();
    }
    void TearDown() override {
        ClosePrinter(fFactory.fPrinterHandle);
        fFactory.fPrinterHandle = nullptr;
    }

    std::u16string driverDirectory() const { return widenText(fRoot.path().string(), CP_UTF8) + u"\\driver"; }
    /// Writes `bytes` as the driver directory's `name` and names it for
    /// `device`.
    void install(int device, const std::string& name, const std::vector<BYTE>& bytes) {
        std::ofstream out(fRoot.path() / "driver" / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        writeMassStorageFontPath(&fInstance, device, driverDirectory() + u"\\" + widenText(name, CP_UTF8));
    }
    std::unique_ptr<GDeviceFontList> listOf(int device) {
        GFontDataFileReader reader(device, &fInstance);
        DWORD listId = 0;
        reader.open(listId);
        return reader.buildFontList();
    }
    DWORD number(const char16_t* name) { return fFactory.printerDataNumber(&fInstance, name, 0); }
    void setNumber(const char16_t* name, DWORD value) {
        ASSERT_EQ(fFactory.setPrinterDataNumber(&fInstance, name, value), 1);
    }

    TemporaryRoot fRoot;
    FontTestFactory& fFactory = FontTestFactory::make();
    TestPrinterInstance fInstance;
};

TEST_F(MassStorageFonts, PathsInTheDriverDirectoryAreStoredBare) {
    struct Case {
        std::u16string given;
        std::u16string stored;
        std::u16string read;
    };
    const std::u16string dir = driverDirectory();
    const Case cases[] = {
        {dir + u"\\dimm.fdx", u"dimm.fdx", dir + u"\\dimm.fdx"},
        {u"D:\\fonts\\dimm.fdx", u"D:\\fonts\\dimm.fdx", u"D:\\fonts\\dimm.fdx"},
        {dir + u"x\\dimm.fdx", dir + u"x\\dimm.fdx", dir + u"x\\dimm.fdx"},
        {u"", u"", u""},
    };
    // An empty path reads as none, however the store keeps it.
    for (const Case& c : cases) {
        SCOPED_TRACE(hostPath(c.given));
        writeMassStorageFontPath(&fInstance, 7, c.given);
        if (!c.given.empty()) {
            EXPECT_EQ(fFactory.printerDataString(&fInstance, u"DIMMFonts2", u"?"), c.stored);
        }
        EXPECT_EQ(readMassStorageFontPath(&fInstance, 7), c.read);
    }
    EXPECT_EQ(readMassStorageFontPath(&fInstance, 6), u"");
    EXPECT_EQ(readMassStorageFontPath(&fInstance, 10), u"");
}

TEST_F(MassStorageFonts, TheDeviceTableNamesSettingsListsAndLocations) {
    const char16_t* settings[] = {u"ROMAddOnFonts1", u"ROMAddOnFonts2", u"DiskFonts1", u"DiskFonts2", u"FlashFonts1",
                                  u"FlashFonts2",    u"DIMMFonts1",     u"DIMMFonts2", u"DIMMFonts3", u"DIMMFonts4"};
    const DWORD lists[] = {416, 417, 420, 421, 418, 419, 422, 423, 428, 429};
    const LONG locations[] = {1, 1, 2, 2, 3, 3, 4, 4, 4, 4};
    for (int device = 0; device < kMassStorageDevices; ++device) {
        EXPECT_EQ(std::u16string(massStorageFontPathSetting(device)), settings[device]);
        EXPECT_EQ(massStorageFontListId(device), lists[device]);
        EXPECT_EQ(massStorageFontLocation(device), locations[device]);
    }
    EXPECT_EQ(massStorageFontPathSetting(kNoMassStorageDevice), nullptr);
    EXPECT_EQ(massStorageFontListId(-1), 0u);
}

TEST_F(MassStorageFonts, AFontDimmCountsUnlessTheUserSwitchedItOff) {
    writeMassStorageFontPath(&fInstance, 6, u"D:\\fonts\\dimm.fdx");
    const struct {
        int state;
        DWORD enabled;
    } cases[] = {{2, 0}, {0, 1}, {3, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(setMassStorageDeviceState(&fInstance, 6, c.state), 1);
        EXPECT_EQ(getMassStorageDeviceState(&fInstance, 6), c.state);
        updateMassStorageFontsSetting(&fInstance);
        EXPECT_EQ(number(u"MassStorageFonts"), c.enabled);
        EXPECT_EQ(isMassStorageFontsEnabled(&fInstance), c.enabled == 1);
        EXPECT_EQ(updateMassStorageFontsSetting(&fInstance), 0);  // nothing changes twice
    }
    // A disk counts whatever its state.
    writeMassStorageFontPath(&fInstance, 6, u"");
    writeMassStorageFontPath(&fInstance, 2, u"D:\\fonts\\disk.fdx");
    setMassStorageDeviceState(&fInstance, 2, 2);
    updateMassStorageFontsSetting(&fInstance);
    EXPECT_EQ(number(u"MassStorageFonts"), 1u);

    setMassStorageFontsEnabled(&fInstance, 5);
    EXPECT_EQ(number(u"MassStorageFonts"), 0u);
    setMassStorageFontsEnabled(&fInstance, 1);
    EXPECT_TRUE(isMassStorageFontsEnabled(&fInstance));
}

TEST_F(MassStorageFonts, StatesOfMinusOneReadAsNone) {
    setNumber(u"DisabledMSDs", 0xFFFFFFFF);
    for (int device = 0; device < kMassStorageDevices; ++device)
        EXPECT_EQ(getMassStorageDeviceState(&fInstance, device), 0);
    setMassStorageDeviceState(&fInstance, 1, 2);
    EXPECT_EQ(number(u"DisabledMSDs"), 2u << 2);
}

TEST_F(MassStorageFonts, AFreeDeviceIsOneWithoutPathThenOneUndecidedOrOff) {
    for (int device = 6; device <= 9; ++device)
        writeMassStorageFontPath(&fInstance, device, u"D:\\fonts\\dimm.fdx");
    const struct {
        int states[4];
        int free;
    } cases[] = {{{1, 1, 2, 1}, 8}, {{1, 1, 1, 1}, 10}, {{1, 0, 2, 1}, 7}, {{3, 3, 3, 1}, 10}};
    for (const auto& c : cases) {
        for (int i = 0; i < 4; ++i)
            setMassStorageDeviceState(&fInstance, 6 + i, c.states[i]);
        EXPECT_EQ(findFreeMassStorageDevice(&fInstance, 6, 9), c.free);
    }
    writeMassStorageFontPath(&fInstance, 9, u"");
    EXPECT_EQ(findFreeMassStorageDevice(&fInstance, 6, 9), 9);
    EXPECT_EQ(findFreeMassStorageDevice(&fInstance, 0, 1), 0);
    EXPECT_EQ(findFreeMassStorageDevice(&fInstance, 6, 12), kNoMassStorageDevice);
}

std::vector<FdxFont> sampleFonts() {
    FdxFont boldItalic{"Courier", "\x1b(s3T", 700, 1, 0x31, 2};
    boldItalic.codes = {101, 207};
    FdxFont hidden{"Secret", "sel", 400, 0, 0x20, 3, true};
    FdxFont plain{"Univers", "u", 400, 0, 0x20, 4};
    plain.codes = {101, 102};
    FdxFont symbol{"Marigold", "m", 400, 0, 0x90, 9};
    symbol.height = 12;
    symbol.codes = {101, 5};
    FdxFont empty{"Empty", "e"};
    empty.codes = {};
    return {boldItalic, hidden, plain, symbol, empty};
}

TEST_F(MassStorageFonts, AListHoldsTheVisibleFontsWithTheirKinds) {
    install(6, "dimm.fdx", fdxImage(sampleFonts(), 42));
    const auto list = listOf(6);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectId(), 422u);
    EXPECT_EQ(list->sourceStamp(), 42u);
    ASSERT_EQ(fontsOf(*list).size(), 3u);

    const GDeviceFontDescription courier = fontsOf(*list)[0];
    EXPECT_EQ(courier.familyName(), RWCString("Courier"));
    EXPECT_EQ(courier.selectionString(), RWCString("\x1b(s3T"));
    EXPECT_EQ(courier.characterSet(), 16);
    EXPECT_EQ(courier.characterSets(), (std::vector<LONG>{4, 16}));
    EXPECT_EQ(courier.weight(), 700);
    EXPECT_EQ(courier.italic(), 1);
    EXPECT_EQ(courier.family(), 48);
    EXPECT_EQ(courier.fixedPitch(), 1);
    EXPECT_EQ(courier.scalableKind(), 1);
    EXPECT_EQ(courier.location(), 4);
    EXPECT_EQ(courier.mappingKey(), 0);

    const GDeviceFontDescription univers = fontsOf(*list)[1];
    EXPECT_EQ(univers.characterSet(), 16);
    EXPECT_EQ(univers.characterSets(), (std::vector<LONG>{4, 4, 16}));
    EXPECT_EQ(univers.scalableKind(), 5);
    EXPECT_EQ(univers.fixedPitch(), 0);

    const GDeviceFontDescription marigold = fontsOf(*list)[2];
    EXPECT_EQ(marigold.characterSet(), 4);
    EXPECT_EQ(marigold.characterSets(), (std::vector<LONG>{4, 3}));
    EXPECT_EQ(marigold.family(), 0);        // 0x90 names no family
    EXPECT_EQ(marigold.scalableKind(), 0);  // an unknown format is a fixed bitmap font
    EXPECT_EQ(marigold.fixedPitch(), 1);
    EXPECT_EQ(marigold.height(), 12);
}

TEST_F(MassStorageFonts, EnumerationNamesStylesAndListsHiddenFonts) {
    install(0, "rom.fdx", fdxImage(sampleFonts(), 1));
    GFontDataFileReader reader(0, &fInstance);
    Enumerated seen;
    EXPECT_EQ(reader.enumerateFonts(collect, &seen), 0);  // nothing open
    DWORD listId = 0;
    ASSERT_NE(reader.open(listId), nullptr);
    EXPECT_EQ(listId, 416u);
    EXPECT_EQ(reader.enumerateFonts(collect, &seen), 8);
    EXPECT_EQ(seen.names, (std::vector<std::string>{"Courier -Bd -It", "Secret", "Univers", "Marigold"}));
    EXPECT_EQ(seen.selections[1], "sel");
}

TEST_F(MassStorageFonts, CodesStandForTheirKinds) {
    const std::pair<WORD, LONG> cases[] = {{5, 3},    {6, 53},   {7, 55},   {8, 54},   {58, 9},   {214, 9},
                                           {153, 7},  {215, 12}, {213, 8},  {210, 4},  {208, 5},  {212, 6},
                                           {151, 14}, {201, 15}, {202, 17}, {203, 18}, {204, 19}, {205, 21},
                                           {206, 23}, {207, 16}, {216, 22}, {217, 20}, {0, 0},    {104, 0}};
    for (const auto& [code, kind] : cases)
        EXPECT_EQ(GFontDataFileReader::fontKindForCode(code), kind) << code;
}

TEST_F(MassStorageFonts, ARecordOfMoreThanSixteenCodesKeepsSixteen) {
    FdxFont many{"Many", "m"};
    many.codes.assign(18, 101);
    many.codes[15] = 5;
    many.codes[16] = 6;  // past the sixteenth: not read
    install(1, "many.fdx", fdxImage({many, FdxFont{"After", "a"}}, 1));
    const auto list = listOf(1);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(fontsOf(*list).size(), 2u);
    EXPECT_EQ(fontsOf(*list)[0].characterSets().size(), 17u);  // sixteen and the Unicode kind
    EXPECT_EQ(fontsOf(*list)[0].characterSets()[15], 3);
    EXPECT_EQ(fontsOf(*list)[1].familyName(), RWCString("After"));
}

TEST_F(MassStorageFonts, DamagedFilesGiveNoListOrThePartBeforeTheDamage) {
    const std::vector<BYTE> good = fdxImage({FdxFont{"One", "1"}, FdxFont{"Two", "2"}}, 3);
    const size_t secondRecord = good[36] | good[37] << 8;
    auto patched = [&](size_t at, DWORD value) {
        std::vector<BYTE> image = good;
        for (int i = 0; i < 4; ++i)
            image[at + i] = static_cast<BYTE>(value >> (8 * i));
        return image;
    };
    struct Case {
        const char* what;
        std::vector<BYTE> image;
        int fonts;  // -1: no list
    };
    std::vector<BYTE> unterminated = good;
    unterminated[secondRecord - 2] = 'X';  // the first selection's NUL
    const Case cases[] = {
        {"length field of all ones", patched(4, 0xFFFFFFFF), -1},
        {"length beyond the file", patched(4, static_cast<DWORD>(good.size() + 1)), -1},
        {"35 bytes", std::vector<BYTE>(good.begin(), good.begin() + 35), -1},
        {"length too short for the count", patched(4, 20), -1},
        {"second record outside", patched(36, 0x7FFFFFF0), 1},
        {"record count past the offsets", patched(28, 0xFFFFFFFF), 2},
        {"second name outside", patched(secondRecord + 6, 0xFFFFFFF0), 1},
        {"first name longer than the file", patched(32 + 4 * 2 + 4, 0xFFFF0000 | 0xFFFF), 0},
        {"selection without NUL", unterminated, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(2, "disk.fdx", c.image);
        const auto list = listOf(2);
        if (c.fonts < 0) {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(fontsOf(*list).size(), static_cast<size_t>(c.fonts));
    }
}

TEST_F(MassStorageFonts, CutAndMutatedFilesNeverReadPastTheirBytes) {
    FdxFont wide{"Wide", "w", 700, 1};
    wide.codes = {101, 102, 207, 5};
    const std::vector<BYTE> good = fdxImage({wide, FdxFont{"Two", "2"}, FdxFont{"Hidden", "h", 400, 0, 0x20, 3, true}}, 7);
    const std::string file = (fRoot.path() / "driver" / "mutated.fdx").string();
    writeMassStorageFontPath(&fInstance, 0, driverDirectory() + u"\\mutated.fdx");
    for (size_t cut = 0; cut <= good.size(); ++cut)
        exerciseFontDataFile(&fInstance, file, std::span(good).first(cut));
    std::mt19937 random(142);
    for (int round = 0; round < 500; ++round) {
        std::vector<BYTE> image = good;
        for (int f = 0; f < 3; ++f)
            image[random() % image.size()] = static_cast<BYTE>(random());
        exerciseFontDataFile(&fInstance, file, image);
    }
}

TEST_F(MassStorageFonts, TheAddedFontsTakeANewerFileAndKeepANewerList) {
    auto refreshedStamp = [&] {
        const auto lists = fInstance.refreshAddedFonts();
        const auto* list = lists ? dynamic_cast<const GDeviceFontList*>(lists->findById(setting::romAddOnFontList1)) : nullptr;
        return list ? static_cast<LONG>(list->sourceStamp()) : -1;
    };
    install(0, "rom.fdx", fdxImage(sampleFonts(), 5));
    EXPECT_EQ(refreshedStamp(), 5);
    EXPECT_EQ(number(u"MassStorageFonts"), 1u);
    EXPECT_EQ(getMassStorageDeviceState(&fInstance, 0), 1);

    install(0, "rom.fdx", fdxImage({FdxFont{"Older", "o"}}, 3));
    const auto kept = fInstance.refreshAddedFonts();
    const auto* list = dynamic_cast<const GDeviceFontList*>(kept->findById(setting::romAddOnFontList1));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->sourceStamp(), 5u);
    EXPECT_EQ(fontsOf(*list).size(), 3u);

    install(0, "rom.fdx", fdxImage({FdxFont{"Newer", "n"}}, 9));
    const auto taken = fInstance.refreshAddedFonts();
    list = dynamic_cast<const GDeviceFontList*>(taken->findById(setting::romAddOnFontList1));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->sourceStamp(), 9u);
    ASSERT_EQ(fontsOf(*list).size(), 1u);
    EXPECT_EQ(fontsOf(*list)[0].familyName(), RWCString("Newer"));

    // The file goes: so do the device's state and, the printer being local,
    // its list.
    fs::remove(fRoot.path() / "driver" / "rom.fdx");
    const auto gone = fInstance.refreshAddedFonts();
    EXPECT_TRUE(!gone || !gone->findById(setting::romAddOnFontList1));
    EXPECT_EQ(getMassStorageDeviceState(&fInstance, 0), 0);
}

}  // namespace
