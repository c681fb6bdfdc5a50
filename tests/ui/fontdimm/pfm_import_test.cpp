/*
 * Checks how PFM fonts, PCM cartridges and FDX data files are turned into the fonts of a DIMM. The
 * first tests hand font images to the PFM import and look at the entry bytes, the chosen selection
 * string and how far a damaged image was read. The later ones put files in a fonts folder, let the
 * add feature choose and install them, and read the result back from the device. Images start out
 * valid and are then damaged at known offsets or by seeded random bytes.
 */
#include "ui/fontdimm/pfm_import.h"

#include "fonts/mass_storage_fonts.h"
#include "pcl5e/pcl5e.h"
#include "pclxl/lynxel.h"
#include "platform/win32/code_pages.h"
#include "tests/support/pfm_fixture.h"
#include "tests/ui/fontdimm/dimm_fixture.h"
#include "ui/fontdimm/add_font_dimm_feature.h"
#include "ui/fontdimm/font_data_file_writer.h"
#include "ui/fontdimm/pcm_import.h"
#include "ui/fontdimm/screen_font.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The device a new model offers while no DIMM is in use.
constexpr int kPfmDimm = 6;

// Reads the codes at the end of an entry: their number is the word at 24, and the codes follow
// from 26. With two codes they lie at 26 and 28, and the entry is 30 bytes long.
std::vector<WORD> codesOf(const std::vector<BYTE>& entry) {
    std::vector<WORD> codes;
    for (size_t i = 0; i < le16(entry, 24); ++i)
        codes.push_back(le16(entry, 26 + 2 * i));
    return codes;
}

// Adds a fonts folder and one writer of each language, so that the same image can be judged by
// either.
class PfmImportTest : public FontDimmTest {
protected:
    // Writes a file into the fonts folder, which SetUp() has created, and returns its full path in
    // the form the importers take.
    std::u16string put(const std::string& name, const std::vector<BYTE>& bytes) {
        writeFile(fRoot.path() / "fonts" / name, bytes);
        return fontsDirectory() + u"\\" + widenText(name, CP_UTF8);
    }
    std::u16string fontsDirectory() const { return widenText((fRoot.path() / "fonts").string(), CP_UTF8); }
    void SetUp() override {
        FontDimmTest::SetUp();
        std::filesystem::create_directories(fRoot.path() / "fonts");
    }

    GPcl5e fPcl;
    GLynxel fXl;
};

TEST_F(PfmImportTest, SelectionsGiveTheirStringsAndCodes) {
    // One font image, the writer that judges it, and the selection string and codes that must come
    // out. Which string is taken depends on the writer as well as the font.
    struct Case {
        const char* what;
        PfmFixture font;
        const GPdl* writer;
        std::string selection;
        std::vector<WORD> codes;
        bool bang;
    };
    PfmFixture escape;
    PfmFixture eastern;
    // Differs from the case above only in its character set, which adds 208 after the 210 that
    // both cases give.
    eastern.charSet = 238;
    PfmFixture greek;
    greek.charSet = 161;
    // The 8U in this string yields no code, so the entry has just 211, from character set 161.
    greek.selection = "\x1b(8U\x1b(s0p10h12v0s0b3T";
    PfmFixture bang;
    // In the bang form only the name between the marks is kept: "!19U!Office Sans!s0b3" comes out
    // as "Office Sans".
    bang.selection = "!19U!Office Sans!s0b3";
    PfmFixture plainBang;
    plainBang.selection = "!!Office Mono!";
    PfmFixture other;
    other.selection = "\x1b(19U";
    // The XL writer passes over the escape string and takes the one after the mark. The case below
    // is the reverse: the PCL writer passes over the bang string.
    other.otherSelection = "!19M!Office XL!x";
    PfmFixture otherForEscape;
    otherForEscape.selection = "!!XL only!";
    otherForEscape.otherSelection = "\x1b(14L\x1b(s3T";
    const Case cases[] = {
        {"escape, 19U, character set 0", escape, &fPcl, escape.selection, {210}, false},
        {"escape, 19U, character set 238", eastern, &fPcl, eastern.selection, {210, 208}, false},
        {"8U is no known symbol set", greek, &fPcl, greek.selection, {211}, false},
        {"bang form", bang, &fXl, "Office Sans", {210, 207}, true},
        {"bang form without a symbol set", plainBang, &fXl, "Office Mono", {210, 207}, true},
        {"the string after the mark", other, &fXl, "Office XL", {5, 210}, true},
        {"an escape string after the mark", otherForEscape, &fPcl, otherForEscape.otherSelection, {7, 210}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // convert() is handed the image itself, so no file is written for this path.
        GPFMImport import(u"C:\\fonts\\any.pfm", c.writer);
        ASSERT_TRUE(import.convert(pfmImage(c.font)));
        EXPECT_EQ(import.faceName(), c.font.face);
        EXPECT_EQ(import.selection(), c.selection);
        EXPECT_EQ(import.isBangForm(), c.bang);
        EXPECT_EQ(codesOf(import.entry()), c.codes);
        EXPECT_EQ(import.entry().size(), 26 + 2 * c.codes.size());
        EXPECT_EQ(import.entry()[21], 2);
        EXPECT_EQ(le16(import.entry(), 22), c.font.pixelHeight);
    }
}

TEST_F(PfmImportTest, FixedPitchAndPostScriptFontsHaveNoWidthTable) {
    for (const char* device : {"PCL / LaserJet", "PostScript"}) {
        PfmFixture font;
        font.device = device;
        // A clear low bit, as in 0x30, marks fixed pitch in the Windows font format. The
        // PostScript font has 0x21, which is variable pitch, so the two cases do not rest on the
        // same property.
        font.pitchAndFamily = std::string(device) == "PostScript" ? 0x21 : 0x30;
        GPFMImport import(u"C:\\fonts\\any.pfm", &fPcl);
        EXPECT_TRUE(import.convert(pfmImage(font))) << device;
        EXPECT_EQ(import.entry()[20], font.pitchAndFamily);
    }
}

TEST_F(PfmImportTest, AnImportedFontGetsItsScreenFontAndStyleEndings) {
    PfmFixture font;
    font.face = "Office Serif";
    font.weight = 700;
    font.italic = 1;
    // import() starts from a file, unlike convert(), and also installs the screen font, so the
    // font has to be on disk.
    GPFMImport import(put("serif.pfm", pfmImage(font)), &fPcl);
    ASSERT_TRUE(import.import());
    // Weight 700 adds " -Bd" and italic adds " -It", in that order. The screen font checked below
    // is known by the bare face, without these endings.
    EXPECT_EQ(import.faceName(), "Office Serif -Bd -It");
    EXPECT_TRUE(import.isInstalled());
    EXPECT_TRUE(isScreenFaceInstalled("Office Serif"));
    EXPECT_EQ(le16(import.entry(), 16), 700);
    EXPECT_EQ(import.entry()[18], 1);
}

TEST_F(PfmImportTest, ALongScreenFaceIsCutToItsBuffer) {
    PfmFixture font;
    font.face = std::string(200, 'F');
    GPFMImport import(put("long.pfm", pfmImage(font)), &fPcl);
    ASSERT_TRUE(import.import());
    // The face has 200 characters and only the first 127 come back, which with a terminator fill
    // 128. The import still succeeds.
    EXPECT_EQ(import.faceName(), std::string(127, 'F'));
}

TEST_F(PfmImportTest, ARefusedSelectionNamesTheFile) {
    PfmFixture font;
    font.selection = "!!Office Sans!";
    const std::u16string path = put("refused.pfm", pfmImage(font));
    GPFMImport import(path, &fPcl);
    EXPECT_FALSE(import.import());
    // The face was read before the selection was refused, so the error text can give the face, two
    // spaces and the path in parentheses.
    EXPECT_TRUE(import.faceRead());
    EXPECT_EQ(import.errorText(), "Office Sans  (" + narrowText(path, CP_ACP) + ")");
    GPFMImport without(path, nullptr);
    EXPECT_FALSE(without.import()) << "no writer accepts nothing";
}

// Damages one valid image at one place per case. Every case must fail, and `faceRead` tells
// whether it failed before or after the face name was read, which decides how the file is named in
// the error lists.
TEST_F(PfmImportTest, DamagedFilesFailWithoutReadingOutside) {
    PfmLayout at;
    const std::vector<BYTE> good = pfmImage(PfmFixture{}, &at);
    // Overwrites four bytes in a copy, so the length and all other offsets stay as they were.
    auto patched = [&](size_t offset, DWORD value) {
        std::vector<BYTE> image = good;
        putLe32(image, offset, value);
        return image;
    };
    std::vector<BYTE> noFaceNul = good;
    // Ends the image three characters into the face, so no terminator follows.
    noFaceNul.resize(at.face + 3);
    std::vector<BYTE> noSelectionNul = good;
    // The selection string is the last thing in the image, so dropping one byte removes its
    // terminator.
    noSelectionNul.pop_back();
    std::vector<BYTE> wideTable = good;
    // Bytes 95 and 96 are the first and last character. The range 0 to 255 calls for so many
    // widths that the extension behind the table falls outside the image.
    wideTable[95] = 0;
    wideTable[96] = 255;
    std::vector<BYTE> backwards = good;
    // From 200 down to 10 the number of characters would be negative, which must not turn into a
    // huge unsigned size.
    backwards[95] = 200;
    backwards[96] = 10;
    struct Case {
        const char* what;
        std::vector<BYTE> image;
        bool faceRead;
    };
    // The limits are chosen closely: 108 bytes end at offset 107, so the four-byte face offset at
    // 105 lacks its last byte. Driver information four bytes before the end starts inside the
    // image, but its selection offset, at 8, does not.
    const Case cases[] = {
        {"empty", {}, false},
        {"cut in the header", std::vector<BYTE>(good.begin(), good.begin() + 100), false},
        {"cut before the face offset ends", std::vector<BYTE>(good.begin(), good.begin() + 108), false},
        {"face outside", patched(105, static_cast<DWORD>(good.size())), false},
        {"face offset of all ones", patched(105, 0xFFFFFFFF), false},
        {"face without NUL", noFaceNul, false},
        {"device outside", patched(101, 0x7FFFFFFF), true},
        {"extension outside", wideTable, true},
        {"last character before the first", backwards, true},
        {"driver information outside", patched(at.extension + 22, static_cast<DWORD>(good.size() - 4)), true},
        {"driver information of all ones", patched(at.extension + 22, 0xFFFFFFFF), true},
        {"selection outside", patched(at.driverInfo + 8, static_cast<DWORD>(good.size())), true},
        {"selection without NUL", noSelectionNul, true},
        {"64535 bytes", [&] { std::vector<BYTE> big = good; big.resize(64535); return big; }(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new import for each case, so `faceRead()` cannot carry over from the one before.
        GPFMImport import(u"C:\\fonts\\bad.pfm", &fPcl);
        EXPECT_FALSE(import.convert(c.image));
        EXPECT_EQ(import.faceRead(), c.faceRead);
    }
}

TEST_F(PfmImportTest, MutatedFilesNeverCrash) {
    const std::vector<BYTE> good = pfmImage(PfmFixture{"Mutant", "PCL", "\x1b(19U", "!0N!x!", 700, 1, 238, 40, 0x21, 250, 255});
    // The fixed seed gives the same images on every run, so a failing round can be repeated.
    std::mt19937 random(61);
    for (int round = 0; round < 3000; ++round) {
        std::vector<BYTE> image = good;
        // Changes one to six bytes per round. Every seventh round also cuts the image, possibly
        // down to nothing.
        const int flips = 1 + static_cast<int>(random() % 6);
        for (int f = 0; f < flips; ++f)
            image[random() % image.size()] = static_cast<BYTE>(random());
        if (round % 7 == 0)
            image.resize(random() % image.size());
        // The two writers are different classes, so one side of the conditional is cast to give
        // both a common pointer type. Odd rounds use PCL, even rounds XL.
        GPFMImport import(u"C:\\fonts\\mutant.pfm", round % 2 ? static_cast<const GPdl*>(&fPcl) : &fXl);
        if (import.convert(image)) {
            // A converted image must have at least one code: 26 bytes and one word make 28.
            EXPECT_GE(import.entry().size(), 28u);
        }
    }
}

/// The model of a printer whose writer is the PCL 5e one.
class PclAddFontDimmFeature : public GAddFontDimmFeature {
public:
    using GAddFontDimmFeature::GAddFontDimmFeature;

protected:
    // Supplies the writer directly, so the model does not depend on a printer for it. While the
    // base constructor runs, a call to pdl() would still reach the base version, since this object
    // is not complete yet.
    const GPdl* pdl() const override { return &fWriter; }

private:
    GPcl5e fWriter;
};

class AddFontDimmTest : public PfmImportTest {
protected:
    void SetUp() override {
        PfmImportTest::SetUp();
        resetScreenFontNotice();
    }
    std::vector<std::string> enumerated(int device) {
        GFontDataFileReader reader(device, &fInstance);
        DWORD listId = 0;
        reader.open(listId);
        std::vector<std::string> names;
        // The callback captures nothing and receives the vector through the caller pointer. It
        // returns 1 for each font so that the enumeration goes on to the next.
        reader.enumerateFonts(
            [](const std::string& name, const std::string&, const GFontDataRecord&, void* caller) {
                static_cast<std::vector<std::string>*>(caller)->push_back(name);
                return 1;
            },
            &names);
        return names;
    }
    // Loads the device's data into a writer just to read the name, and saves nothing.
    std::string dimmName(int device) {
        GFontDataFileWriter writer(device, &fInstance);
        DWORD listId = 0;
        writer.load(listId);
        return writer.name();
    }
};

// Mixes two good files, a refused one, a damaged one and one that was not chosen. The good ones
// must still end up together in one DIMM.
TEST_F(AddFontDimmTest, PfmFilesBecomeTheFontsOfOneNewDimm) {
    PfmFixture bold;
    bold.face = "Office Bold";
    bold.weight = 700;
    PfmFixture refused;
    refused.face = "Refused";
    refused.selection = "no marker";
    put("one.pfm", pfmImage(PfmFixture{}));
    put("Two.PFM", pfmImage(bold));
    put("three.pfm", pfmImage(refused));
    put("broken.pfm", std::vector<BYTE>(40, 1));
    put("unchosen.pfm", pfmImage(PfmFixture{}));
    PclAddFontDimmFeature model(nullptr, &fInstance);
    EXPECT_EQ(model.device(), kPfmDimm);
    model.setName("Office DIMM");
    // "ONE.pfm" and "two.pfm" are on disk as "one.pfm" and "Two.PFM", so choosing ignores case.
    // "unchosen.pfm" matches the pattern too, but must be left out.
    model.choose({u"ONE.pfm", u"two.pfm", u"three.pfm", u"broken.pfm"});
    // The 1 means that something was added and is not a count: the test with two FDX files makes
    // two DIMMs and also gets 1.
    EXPECT_EQ(model.install(fontsDirectory(), u"*.pfm"), 1);
    EXPECT_EQ(getMassStorageDeviceState(&fInstance, kPfmDimm), 1);
    // After a successful install the model moves on to the next free device, ready for another
    // DIMM.
    EXPECT_EQ(model.device(), kPfmDimm + 1);
    EXPECT_EQ(enumerated(kPfmDimm), (std::vector<std::string>{"Office Sans", "Office Bold -Bd"})) << "the last listed first";
    EXPECT_EQ(dimmName(kPfmDimm), "Office DIMM");
    const std::vector<BYTE> file = readFile(hostFile(readMassStorageFontPath(&fInstance, kPfmDimm)));
    EXPECT_NE(std::search(file.begin(), file.end(), std::begin("Office Bold"), std::end("Office Bold")), file.end())
        << "written bare, with its NUL";
    ASSERT_EQ(model.errors().unsupported.size(), 1u);
    EXPECT_TRUE(model.errors().unsupported[0].starts_with("Refused  ("));
    EXPECT_TRUE(model.errors().unsupported[0].ends_with("three.pfm)"));
    EXPECT_EQ(model.errors().damaged.size(), 1u);
    EXPECT_TRUE(model.errors().trueType.empty());
}

TEST_F(AddFontDimmTest, FilesDamagedBeforeTheirFaceAreListedByTheirPaths) {
    PfmLayout at;
    const std::vector<BYTE> good = pfmImage(PfmFixture{}, &at);
    // The offset points ten bytes past the end, while the rest of the image stays valid.
    std::vector<BYTE> faceOutside = good;
    putLe32(faceOutside, 105, static_cast<DWORD>(good.size() + 10));
    const struct Case {
        const char* name;
        std::vector<BYTE> image;
    } cases[] = {
        {"empty.pfm", {}},
        {"cut.pfm", std::vector<BYTE>(good.begin(), good.begin() + 60)},
        {"ones.pfm", std::vector<BYTE>(good.size(), 0xFF)},
        {"faceoutside.pfm", faceOutside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = put(c.name, c.image);
        PclAddFontDimmFeature model(nullptr, &fInstance);
        model.choose({widenText(c.name, CP_UTF8)});
        EXPECT_EQ(model.install(fontsDirectory(), u"*.pfm"), 0);
        // No face is known for these files, so the list has the full path alone instead of the
        // face with the path in parentheses.
        EXPECT_EQ(model.errors().damaged, (std::vector<std::string>{narrowText(path, CP_ACP)}));
        EXPECT_TRUE(model.errors().unsupported.empty());
    }
}

// No name is set on the model here, so the DIMM takes the cartridge's title, and the model itself
// reports that name afterwards.
TEST_F(AddFontDimmTest, ACartridgeImportsItsFontsIntoOneDimmNamedByItsTitle) {
    PfmFixture second;
    second.face = "Cartridge Mono";
    put("cart.pcm", pcmImage("Office Cartridge", {pfmImage(PfmFixture{}), pfmImage(second)}));
    PclAddFontDimmFeature model(nullptr, &fInstance);
    model.choose({u"cart.pcm"});
    EXPECT_EQ(model.install(fontsDirectory(), u"*.pcm"), 1);
    // The fonts come back in the reverse of their order in the cartridge.
    EXPECT_EQ(enumerated(kPfmDimm), (std::vector<std::string>{"Cartridge Mono", "Office Sans"}));
    EXPECT_EQ(dimmName(kPfmDimm), "Office Cartridge");
    EXPECT_EQ(model.name(), "Office Cartridge");
    EXPECT_TRUE(model.errors().empty());
}

TEST_F(AddFontDimmTest, DamagedCartridgesStopAndKeepWhatCameBefore) {
    const std::vector<BYTE> font = pfmImage(PfmFixture{});
    // Damages a copy of a cartridge with two equal fonts. The changes overwrite bytes and insert
    // none, so the offsets worked out below stay right.
    auto cartridge = [&](auto damage) {
        std::vector<BYTE> image = pcmImage("Damaged", {font, font});
        damage(image);
        return image;
    };
    // The header takes 16 bytes and the title 8 with its terminator, so the first font starts at
    // 24 and the second directly after it. The size word of each font is at its offset 2.
    const size_t second = 16 + sizeof "Damaged" + font.size();
    struct Case {
        const char* what;
        std::vector<BYTE> image;
        // How many fonts come before the damage and must therefore be kept.
        int fonts;
    };
    const Case cases[] = {
        {"second size 0", cartridge([&](auto& i) { putLe16(i, second + 2, 0); }), 1},
        {"second size past the end", cartridge([&](auto& i) { putLe16(i, second + 2, 0xFFFF); }), 1},
        {"title outside", cartridge([&](auto& i) { putLe32(i, 8, 0x7FFFFFFF); }), 0},
        {"first size 0", cartridge([&](auto& i) { putLe16(i, 16 + sizeof "Damaged" + 2, 0); }), 0},
        {"cut to its header", std::vector<BYTE>(font.begin(), font.begin() + 12), 0},
        {"second face outside", cartridge([&](auto& i) { putLe32(i, second + 105, 0x7FFFFFFF); }), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("damaged.pcm", c.image);
        GFontDataFileWriter writer(kPfmDimm, &fInstance);
        DWORD listId = 0;
        // Nothing is saved in this loop, so each case starts with a writer that has no fonts.
        writer.load(listId);
        GFontImportErrors errors;
        GPCMImport import(fontsDirectory() + u"\\damaged.pcm", writer, errors, &fInstance, &fPcl);
        // A damaged cartridge still counts as imported if at least one font was taken from it.
        EXPECT_EQ(import.import(), c.fonts > 0);
        EXPECT_EQ(writer.fonts().size(), static_cast<size_t>(c.fonts));
        const std::string cartridgePath = narrowText(fontsDirectory() + u"\\damaged.pcm", CP_ACP);
        // In the last case the damage lies inside a font, but the path reported is still that of
        // the cartridge.
        EXPECT_EQ(errors.damaged, (std::vector<std::string>{cartridgePath})) << "named by the cartridge";
    }
}

TEST_F(AddFontDimmTest, MutatedCartridgesNeverCrash) {
    const std::vector<BYTE> good = pcmImage("Mutant", {pfmImage(PfmFixture{}), pfmImage(PfmFixture{})});
    std::mt19937 random(62);
    for (int round = 0; round < 60; ++round) {
        std::vector<BYTE> image = good;
        for (int f = 0; f < 4; ++f)
            image[random() % image.size()] = static_cast<BYTE>(random());
        put("mutant.pcm", image);
        GFontDataFileWriter writer(kPfmDimm, &fInstance);
        DWORD listId = 0;
        writer.load(listId);
        GFontImportErrors errors;
        // The result is ignored because a changed cartridge may still be valid. The test only asks
        // that the import returns.
        GPCMImport(fontsDirectory() + u"\\mutant.pcm", writer, errors, &fInstance, &fPcl).import();
    }
}

TEST_F(AddFontDimmTest, FontDataFilesAreCopiedUnderNewNamesAsDimmsOfTheirOwn) {
    GFontDataFileWriter source(kPfmDimm, &fInstance);
    DWORD listId = 0;
    source.load(listId);
    source.setName("Copied");
    source.addFont("Copied Font", "\x1b(8U", GFontDataFileWriter::makeEntry(400, 0, 0, 0, {210}));
    ASSERT_TRUE(source.write());
    const std::vector<BYTE> bytes = readFile(hostFile(source.path()));
    // Clears the device's path again, so that the model below finds this device free.
    writeMassStorageFontPath(&fInstance, kPfmDimm, u"");
    put("zqdim001.fdx", bytes);
    put("Second.FDX", bytes);
    std::vector<BYTE> noEnd = bytes;
    // Only the last byte is changed, which spoils the end of the file and nothing else.
    noEnd.back() = 'Y';
    put("noend.fdx", noEnd);
    std::vector<BYTE> big = bytes;
    // Pads with zeros in front of the last three bytes, so the end stays intact and the file is
    // exactly 64535 bytes long. Its size alone must get it refused.
    big.insert(big.end() - 3, 64535 - bytes.size(), 0);
    put("big.fdx", big);
    // A file of the same name already sits in the driver folder. It must keep its contents, so the
    // copy has to get another name.
    writeFile(driverFolder() / "zqdim001.fdx", {'o', 'l', 'd'});

    PclAddFontDimmFeature model(nullptr, &fInstance);
    model.choose({u"zqdim001.fdx", u"second.fdx", u"noend.fdx", u"big.fdx"});
    EXPECT_EQ(model.install(fontsDirectory(), u"*.FDX"), 1);
    EXPECT_EQ(readFile(driverFolder() / "zqdim001.fdx"), (std::vector<BYTE>{'o', 'l', 'd'}));
    for (int device : {kPfmDimm, kPfmDimm + 1}) {
        EXPECT_EQ(getMassStorageDeviceState(&fInstance, device), 1);
        const std::filesystem::path copy = hostFile(readMassStorageFontPath(&fInstance, device));
        EXPECT_EQ(copy.parent_path(), driverFolder());
        EXPECT_TRUE(copy.filename().string().starts_with("zqdim")) << copy;
        EXPECT_EQ(readFile(copy), bytes);
        EXPECT_EQ(enumerated(device), (std::vector<std::string>{"Copied Font"}));
    }
    EXPECT_EQ(model.errors().damaged.size(), 2u);
    // Devices 6 and 7 were filled and the two damaged files used up none, so 8 is next.
    EXPECT_EQ(model.device(), kPfmDimm + 2);
}

TEST_F(AddFontDimmTest, AnUnwritableDriverDirectoryAddsNothing) {
    put("one.pfm", pfmImage(PfmFixture{}));
    PclAddFontDimmFeature model(nullptr, &fInstance);
    model.choose({u"one.pfm"});
    // Points the module directory at a folder that does not exist, so the font data file cannot be
    // written. The device must then keep state 0 and an empty path, with no trace of the attempt.
    fFactory.fModuleDirectory = driverDirectory() + u"\\missing";
    EXPECT_EQ(model.install(fontsDirectory(), u"*.pfm"), 0);
    EXPECT_EQ(getMassStorageDeviceState(&fInstance, kPfmDimm), 0);
    EXPECT_EQ(readMassStorageFontPath(&fInstance, kPfmDimm), u"");
}

TEST_F(AddFontDimmTest, WithAllDimmsInUseNothingIsAdded) {
    for (int device = kPfmDimm; device <= 9; ++device) {
        // A path and state 1 are enough to make a device count as used; no such file is written.
        writeMassStorageFontPath(&fInstance, device, u"in-use.fdx");
        setMassStorageDeviceState(&fInstance, device, 1);
    }
    put("one.pfm", pfmImage(PfmFixture{}));
    PclAddFontDimmFeature model(nullptr, &fInstance);
    EXPECT_EQ(model.device(), kNoMassStorageDevice);
    model.choose({u"one.pfm"});
    EXPECT_EQ(model.install(fontsDirectory(), u"*.pfm"), 0);
}

}  // namespace
