/*
 * Checks the bytes of the driver's DEVMODE against offsets and sizes written out here, so a wrong
 * constant in the driver's own layout would show up as a difference. A typical test builds a
 * settings tree, writes it with update(), takes the bytes from the object and inflates or patches
 * them. They then go back in through mergeFrom(), or are stored on the printer and read by a new
 * object built on its handle. The compact flag of the printer chooses the encoding of the image,
 * so it has to be set before the update or merge it is meant for.
 */
#include "winnt/devmode/dev_mode_nt.h"

#include "framework/core/persistent.h"
#include "framework/services/stream_reader.h"
#include "framework/services/stream_writer.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "platform/spooler/printers.h"
#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/object_io.h"
#include "raster/lzw_codec.h"
#include "tests/support/model_printer_nt.h"
#include "winnt/services/setting_values.h"

#include <zlib.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

// The DEVMODEW layout of the platform's documentation: each member in
// order, at its natural alignment.
struct Field {
    size_t offset;
    size_t size;
};
// The last member ends at 216 + 4 = 220, which is the dmSize the tests expect; the driver's
// private part begins there.
const std::map<std::string, Field> kDevmodeW = {
    {"dmDeviceName", {0, 64}},   {"dmSpecVersion", {64, 2}},   {"dmDriverVersion", {66, 2}},
    {"dmSize", {68, 2}},         {"dmDriverExtra", {70, 2}},   {"dmFields", {72, 4}},
    {"dmOrientation", {76, 2}},  {"dmPaperSize", {78, 2}},     {"dmPaperLength", {80, 2}},
    {"dmPaperWidth", {82, 2}},   {"dmScale", {84, 2}},         {"dmCopies", {86, 2}},
    {"dmDefaultSource", {88, 2}}, {"dmPrintQuality", {90, 2}}, {"dmColor", {92, 2}},
    {"dmDuplex", {94, 2}},       {"dmYResolution", {96, 2}},   {"dmTTOption", {98, 2}},
    {"dmCollate", {100, 2}},     {"dmFormName", {102, 64}},    {"dmLogPixels", {166, 2}},
    {"dmBitsPerPel", {168, 4}},  {"dmPelsWidth", {172, 4}},    {"dmPelsHeight", {176, 4}},
    {"dmNup", {180, 4}},         {"dmDisplayFrequency", {184, 4}}, {"dmICMMethod", {188, 4}},
    {"dmICMIntent", {192, 4}},   {"dmMediaType", {196, 4}},    {"dmDitherType", {200, 4}},
    {"dmReserved1", {204, 4}},   {"dmReserved2", {208, 4}},    {"dmPanningWidth", {212, 4}},
    {"dmPanningHeight", {216, 4}},
};

// Builds the value from the highest byte down, as the record is little-endian: dmSize 220 is
// stored as DC 00 and read as 0, then 0xDC. Good for members of up to four bytes, so names have
// their own reader.
DWORD readField(const std::vector<BYTE>& bytes, const std::string& name) {
    const Field field = kDevmodeW.at(name);
    DWORD value = 0;
    for (size_t i = field.size; i-- > 0;)
        value = value << 8 | bytes.at(field.offset + i);
    return value;
}

// Stops at the first NUL or at the end of the field, so a name that fills all 32 characters is
// read whole and nothing after it.
std::u16string readName(const std::vector<BYTE>& bytes, const std::string& name) {
    std::u16string text;
    const Field field = kDevmodeW.at(name);
    for (size_t i = 0; i < field.size; i += 2) {
        const char16_t c = static_cast<char16_t>(bytes.at(field.offset + i) | bytes.at(field.offset + i + 1) << 8);
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

WORD wordAt(const std::vector<BYTE>& bytes, size_t offset) {
    return static_cast<WORD>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

void putWordAt(std::vector<BYTE>& bytes, size_t offset, WORD value) {
    bytes.at(offset) = static_cast<BYTE>(value);
    bytes.at(offset + 1) = static_cast<BYTE>(value >> 8);
}

// Writes as many low bytes as the member has and drops the rest: dmFields 0x11800 becomes 00 18 01
// 00.
void putField(std::vector<BYTE>& bytes, const std::string& name, DWORD value) {
    const Field field = kDevmodeW.at(name);
    for (size_t i = 0; i < field.size; ++i)
        bytes.at(field.offset + i) = static_cast<BYTE>(value >> (8 * i));
}

/// The image at 270, inflated by zlib itself.
std::vector<BYTE> inflatedImage(const std::vector<BYTE>& devmode) {
    // The record gives only the compressed length, at 266, so the output gets a fixed 64 KB;
    // uncompress then sets size to the real length, and a larger image would fail the check.
    std::vector<BYTE> raw(1 << 16);
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &size, devmode.data() + 270, wordAt(devmode, 266)), Z_OK);
    raw.resize(size);
    return raw;
}

/// The tree less the groups the image never carries.
std::unique_ptr<MPersistent> withoutTemplateGroups(const MPersistent& tree) {
    // Works on a copy, so the tree passed in keeps its groups.
    std::unique_ptr<MPersistent> copy(tree.deepCopy());
    for (const DWORD id : {365u, 366u, 368u, 283u})
        deleteIfUnheld(copy->removeById(id));
    return copy;
}

class DevModeTest : public ModelPrinterTest {
protected:
    void SetUp() override {
        ModelPrinterTest::SetUp();
        fPrinter = makePrinter();
        ASSERT_NE(fPrinter, nullptr);
    }
    void TearDown() override {
        fPrinter.reset();
        ModelPrinterTest::TearDown();
    }

    std::vector<BYTE> copied(GDevMode& devmode) {
        // Filled with 0xEE, so a test can tell bytes that copyTo() wrote from bytes it left alone.
        std::vector<BYTE> bytes(1172, 0xEE);
        EXPECT_EQ(devmode.copyTo(reinterpret_cast<DEVMODEW*>(bytes.data())), 1);
        return bytes;
    }

    /// Makes `bytes` the printer's stored DEVMODE.
    void storeAsPrinterDevmode(std::vector<BYTE>& bytes) {
        // The strings and the record are plain pointers in the level 2 structure, so they must
        // stay alive until SetPrinterW returns. An object has to be built after this call to see
        // the record.
        PRINTER_INFO_2W info{};
        std::u16string port = u"LPT1:", driver = u"PD Laser";
        info.pPortName = port.data();
        info.pDriverName = driver.data();
        info.pDevMode = reinterpret_cast<DEVMODEW*>(bytes.data());
        ASSERT_TRUE(SetPrinterW(fHandle, 2, reinterpret_cast<BYTE*>(&info), 0));
    }

    std::unique_ptr<ModelPrinterNT> fPrinter;
};

// Compares all 1172 bytes at once, so any byte not set in expected must be zero, padding and
// unused fields included.
TEST_F(DevModeTest, DefaultsAreTheExactDriverDevmode) {
    GDevModeNT devmode(fPrinter.get(), fHandle);
    const std::vector<BYTE> bytes(devmode.buffer(), devmode.buffer() + 1172);
    std::vector<BYTE> expected(1172, 0);
    const std::u16string name = u"Office Laser";
    for (size_t i = 0; i < name.size(); ++i) {
        putWordAt(expected, 2 * i, name[i]);
        // The private part repeats the printer's name in single bytes at 224, which decides later
        // whether a record belongs to this printer.
        expected[224 + i] = static_cast<BYTE>(name[i]);
    }
    putField(expected, "dmSpecVersion", 0x0401);
    putField(expected, "dmDriverVersion", 24);
    putField(expected, "dmSize", 220);
    putField(expected, "dmDriverExtra", 952);
    // Only form name, colour and duplex are marked as given. Paper size 1 and scale 100 are
    // written below, but their bits stay off.
    putField(expected, "dmFields", 0x10000 | 0x800 | 0x1000);
    putField(expected, "dmPaperSize", 1);
    putField(expected, "dmScale", 100);
    putField(expected, "dmColor", 2);
    putField(expected, "dmDuplex", 1);
    const std::u16string letter = u"Letter";
    for (size_t i = 0; i < letter.size(); ++i)
        putWordAt(expected, 102 + 2 * i, letter[i]);
    // The private header: the total of 220 + 952 = 1172, its own size of 46, version 4 at 262, and
    // at 268 the room for the image, 1172 - 270 = 902. The length at 266 stays 0, since no
    // settings have been written yet.
    putWordAt(expected, 220, 1172);
    putWordAt(expected, 222, 46);
    putWordAt(expected, 262, 4);
    putWordAt(expected, 264, 50);
    putWordAt(expected, 268, 902);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(readName(bytes, "dmDeviceName"), name);
    EXPECT_EQ(readName(bytes, "dmFormName"), u"Letter");
    EXPECT_EQ(readField(bytes, "dmPaperSize"), 1u);
    // The printer has no stored DEVMODE in this test, so none was accepted and the defaults are
    // used.
    EXPECT_EQ(devmode.printerDevmodeAccepted(), 0);
    ASSERT_NE(devmode.configuration(), nullptr);
    EXPECT_EQ(devmode.configuration()->objectId(), 360u);
}

TEST_F(DevModeTest, UpdatedImageInflatesToTheCompactEncodingOfTheTree) {
    setCompactFlag(*fPrinter, 1);
    GDevModeNT devmode(fPrinter.get(), fHandle);
    const std::unique_ptr<MPersistent> defaults = fPrinter->buildSettingsGroup360();
    ASSERT_EQ(devmode.update(defaults.get()), 1);
    const std::vector<BYTE> bytes = copied(devmode);
    EXPECT_GT(wordAt(bytes, 266), 0);
    EXPECT_LE(wordAt(bytes, 266), 902);
    const std::vector<BYTE> raw = inflatedImage(bytes);
    ASSERT_GE(raw.size(), 20u);
    // The twenty equal bytes mark the compact encoding, before anything is decoded.
    EXPECT_EQ(std::vector<BYTE>(raw.begin(), raw.begin() + 20), std::vector<BYTE>(20, 0x73));
    const auto reader = GStreamReader::overMemory(raw.data(), static_cast<DWORD>(raw.size()), 1);
    const std::unique_ptr<MPersistent> decoded =
        GCompactCodec().decode(*reader, *fPrinter, GCompactCodec::k16BitForm);
    ASSERT_NE(decoded, nullptr);
    // The groups are taken out on both sides, because the image does not carry them and the full
    // defaults do.
    EXPECT_TRUE(withoutTemplateGroups(*decoded)->equalContents(withoutTemplateGroups(*defaults).get()));
}

// The tree as the printer instance hands it over: the groups the printer
// keeps itself are taken out first.
TEST_F(DevModeTest, WithoutTheCompactFlagTheImageIsTheFrameworksForm) {
    setCompactFlag(*fPrinter, 0);
    GDevModeNT devmode(fPrinter.get(), fHandle);
    // Taken out before the update this time, so the tree read back can be compared with document
    // directly.
    const std::unique_ptr<MPersistent> document = withoutTemplateGroups(*fPrinter->buildSettingsGroup360());
    ASSERT_EQ(devmode.update(document.get()), 1);
    const std::vector<BYTE> bytes = copied(devmode);
    const std::vector<BYTE> raw = inflatedImage(bytes);
    const auto reader = GStreamReader::overMemory(raw.data(), static_cast<DWORD>(raw.size()), 0);
    std::unique_ptr<MPersistent> read(rwReadObjectAs<MPersistent>(reader->stream()));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->equalContents(document.get()));
}

TEST_F(DevModeTest, AnOldestFormImageIsReadThroughLzwAndConverted) {
    const std::unique_ptr<MPersistent> defaults = fPrinter->buildSettingsGroup360();
    // Differs from the defaults, so finding 90 at the end shows that the settings came from the
    // image.
    settings::setValue(defaults.get(), 265, 90);
    std::vector<BYTE> raw(1 << 16);
    const auto writer = GStreamWriter::intoMemory(raw.data(), static_cast<DWORD>(raw.size()), 0);
    rwWriteObject(writer->stream(), defaults.get());
    raw.resize(writer->position());
    ASSERT_LE(raw.size(), 4096u);
    RWMemoryReader input(raw);
    RWMemoryBuffer output;
    GLZWCodec codec;
    ASSERT_TRUE(codec.compress(input, output));
    if (output.bytes().size() > 902)
        GTEST_SKIP() << "the oldest form does not fit";
    // Built without a handle, to supply a well-formed record; only the image and its length are
    // then replaced by the LZW data.
    GDevModeNT model(fPrinter.get(), nullptr);
    std::vector<BYTE> stored = copied(model);
    std::memcpy(stored.data() + 270, output.bytes().data(), output.bytes().size());
    putWordAt(stored, 266, static_cast<WORD>(output.bytes().size()));
    storeAsPrinterDevmode(stored);

    // The constructor reads the stored record. Its public part does not mark an orientation as
    // given, so 90 can come only from the LZW image.
    GDevModeNT devmode(fPrinter.get(), fHandle);
    EXPECT_EQ(devmode.printerDevmodeAccepted(), 1);
    ASSERT_NE(devmode.configuration(), nullptr);
    EXPECT_EQ(settings::value(devmode.configuration(), 265), 90);
}

}  // namespace

namespace {

// Uses the number of copies as a tracer: 5 or 7 after a read means that the image was used, 1
// means that the defaults were.
class DevModeAcceptance : public DevModeTest {
protected:
    /// Our DEVMODE whose image asks for `copies` copies while its public
    /// part says nothing of copies.
    std::vector<BYTE> imageWithCopies(SHORT copies) {
        setCompactFlag(*fPrinter, 1);
        GDevModeNT source(fPrinter.get(), nullptr);
        const std::unique_ptr<MPersistent> settings = fPrinter->buildSettingsGroup360();
        settings::setValue(settings.get(), 291, copies);
        EXPECT_EQ(source.update(settings.get()), 1);
        std::vector<BYTE> bytes(source.buffer(), source.buffer() + 1172);
        // Clears all four bytes of dmFields, so no public field counts as given and the copies can
        // come only from the image.
        putWordAt(bytes, 72, 0);
        putWordAt(bytes, 74, 0);
        return bytes;
    }
    SHORT mergedCopies(const std::vector<BYTE>& bytes) {
        GDevModeNT devmode(fPrinter.get(), nullptr);
        devmode.mergeFrom(reinterpret_cast<const DEVMODEW*>(bytes.data()));
        // -1 would mean that the merged tree has no copies setting at all, which none of the tests
        // expect.
        return settings::valueOr(devmode.configuration(), 291, -1);
    }
};

TEST_F(DevModeAcceptance, ThePrivatePartOfThisPrinterCarriesItsSettings) {
    EXPECT_EQ(mergedCopies(imageWithCopies(5)), 5);
}

TEST_F(DevModeAcceptance, AnotherPrintersDevmodeGivesOnlyItsPublicFields) {
    std::vector<BYTE> bytes = imageWithCopies(5);
    const std::string other = "Other Laser";
    // Cleared first because the new name is one character shorter; otherwise the last letter of
    // the old one would stay and make it "Other Laserr". The wide name at 0 is unchanged, so it is
    // the narrow one that decides.
    std::memset(bytes.data() + 224, 0, 32);
    std::memcpy(bytes.data() + 224, other.data(), other.size());
    EXPECT_EQ(mergedCopies(bytes), 1);
}

TEST_F(DevModeAcceptance, AnOlderPrivateVersionIsTriedOnlyInTheCompactEncoding) {
    std::vector<BYTE> bytes = imageWithCopies(5);
    putWordAt(bytes, 262, 3);
    EXPECT_EQ(mergedCopies(bytes), 5);
    // The same bytes once more: with the flag off, version 3 is not tried and the copies fall back
    // to 1.
    setCompactFlag(*fPrinter, 0);
    EXPECT_EQ(mergedCopies(bytes), 1);
}

TEST_F(DevModeAcceptance, APublicOnlyStoredDevmodeGivesTheDefaults) {
    std::vector<BYTE> stored = imageWithCopies(5);
    // Both changes are needed: dmDriverExtra 0 says that there is no private part, and the cut
    // makes the record really end at 220.
    putWordAt(stored, 70, 0);
    stored.resize(220);
    storeAsPrinterDevmode(stored);
    GDevModeNT devmode(fPrinter.get(), fHandle);
    EXPECT_EQ(devmode.printerDevmodeAccepted(), 0);
    EXPECT_EQ(settings::value(devmode.configuration(), 291), 1);
    // The object's own buffer is always the full form, whatever was stored.
    EXPECT_EQ(wordAt(std::vector<BYTE>(devmode.buffer(), devmode.buffer() + 1172), 70), 952);
}

TEST_F(DevModeAcceptance, TheStoredDevmodeIsTakenWithoutAJobsFlagsOrTimeOffset) {
    std::vector<BYTE> stored = imageWithCopies(7);
    // 256 and 260 hold the job's flags and time offset. The copies below show that the record was
    // taken, and the two zeros that these fields were not taken with it.
    putWordAt(stored, 256, 0x100);
    putWordAt(stored, 260, 60);
    storeAsPrinterDevmode(stored);
    GDevModeNT devmode(fPrinter.get(), fHandle);
    EXPECT_EQ(devmode.printerDevmodeAccepted(), 1);
    EXPECT_EQ(settings::value(devmode.configuration(), 291), 7);
    EXPECT_EQ(devmode.appFlags(), 0u);
    EXPECT_EQ(devmode.timeOffset(), 0);
}

TEST_F(DevModeAcceptance, TheEmfDatatypesSetEmfSpooling) {
    const struct {
        const char16_t* type;
        int emf;
    } cases[] = {{u"NT EMF 1.008", 1}, {u"NT EMF 1.003", 1}, {u"RAW", 0}};
    for (const auto& c : cases) {
        // Copied into a string of its own because pDatatype points to characters that may be
        // written.
        std::u16string port = u"LPT1:", driver = u"PD Laser", type = c.type;
        PRINTER_INFO_2W info{};
        info.pPortName = port.data();
        info.pDriverName = driver.data();
        info.pDatatype = type.data();
        ASSERT_TRUE(SetPrinterW(fHandle, 2, reinterpret_cast<BYTE*>(&info), 0));
        // Built inside the loop, as the datatype is read from the printer when the object is made.
        GDevModeNT devmode(fPrinter.get(), fHandle);
        EXPECT_EQ(devmode.emfSpooling(), c.emf);
    }
}

TEST_F(DevModeAcceptance, PublicOnlyApplicationsGet220Bytes) {
    GDevModeNT devmode(fPrinter.get(), nullptr);
    // Set after the object was built, so the flag is looked at when copying. The copy then holds
    // only the public part and declares dmDriverExtra 0.
    fPrinter->setFlags(0x100);
    const std::vector<BYTE> bytes = copied(devmode);
    EXPECT_EQ(readField(bytes, "dmSize"), 220u);
    EXPECT_EQ(readField(bytes, "dmDriverExtra"), 0u);
    // The rest of the buffer still holds the filler, so an application that allocated only 220
    // bytes is not written past its end.
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 220, bytes.end()), std::vector<BYTE>(1172 - 220, 0xEE));
    EXPECT_EQ(devmode.isCurrentFormat(reinterpret_cast<const DEVMODEW*>(bytes.data())), 0);
    fPrinter->setFlags(0);
    EXPECT_EQ(devmode.isCurrentFormat(reinterpret_cast<const DEVMODEW*>(copied(devmode).data())), 1);
    // Null is refused with 0 by the format check, the copy and the merge alike.
    EXPECT_EQ(devmode.isCurrentFormat(nullptr), 0);
    EXPECT_EQ(devmode.copyTo(nullptr), 0);
    EXPECT_EQ(devmode.mergeFrom(nullptr), 0);
}

TEST_F(DevModeAcceptance, AFailedCompressionLeavesNoStaleImage) {
    setCompactFlag(*fPrinter, 1);
    GDevModeNT devmode(fPrinter.get(), nullptr);
    const std::unique_ptr<MPersistent> defaults = fPrinter->buildSettingsGroup360();
    ASSERT_EQ(devmode.update(defaults.get()), 1);
    // Makes sure there is an image to go stale; without one the zeros checked at the end would
    // prove nothing.
    ASSERT_NE(devmode.buffer()[270], 0);
    // Text that does not compress overflows the image's room.
    std::mt19937 random(21);
    // Adds 40 texts of 40 random letters. A letter out of 26 carries about 4.7 bits, so even
    // perfect packing needs some 940 bytes for the 1600 letters, more than the 902 there are.
    for (DWORD id = 5000; id < 5040; ++id) {
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += static_cast<char>('A' + random() % 26);
        defaults->findById(setting::documentSettingsGroup)->add(new GStringAttribute(RWCString(text), id));
    }
    settings::setValue(defaults.get(), 265, 90);
    // The update reports failure but still does half its work: the length and all 902 bytes of the
    // image are cleared, while the public part takes the new settings, as the landscape value 2 at
    // the end shows.
    EXPECT_EQ(devmode.update(defaults.get()), 0);
    const std::vector<BYTE> bytes = copied(devmode);
    EXPECT_EQ(wordAt(bytes, 266), 0);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 270, bytes.end()), std::vector<BYTE>(902, 0));
    EXPECT_EQ(readField(bytes, "dmOrientation"), 2u);
}

}  // namespace
