#include "ui/fontdimm/font_data_file_writer.h"

#include "fonts/mass_storage_fonts.h"
#include "framework/device/device_font_list.h"
#include "tests/ui/fontdimm/dimm_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kDimm = 6;

DWORD le32(const std::vector<BYTE>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<DWORD>(bytes[at + 3]) << 24;
}

struct Seen {
    std::string name;
    std::string selection;
    GFontDataRecord record;
};

int collect(const std::string& name, const std::string& selection, const GFontDataRecord& record, void* caller) {
    static_cast<std::vector<Seen>*>(caller)->push_back({name, selection, record});
    return 1;
}

class FontDataFileWriterTest : public FontDimmTest {
protected:
    /// A new DIMM on the device with the fonts named, written; answers the
    /// file's bytes.
    std::vector<BYTE> writeNew(const std::vector<std::string>& names, std::vector<WORD> codes = {210}) {
        GFontDataFileWriter writer(kDimm, &fInstance);
        DWORD listId = 0;
        writer.load(listId);
        writer.setName("Office DIMM");
        for (const std::string& name : names)
            EXPECT_TRUE(writer.addFont(name, "\x1b(19U\x1b(s1p12v0s0b4148T", entryOf(codes)));
        EXPECT_TRUE(writer.save());
        EXPECT_FALSE(writer.isModified());
        setMassStorageDeviceState(&fInstance, kDimm, 1);
        return readFile(storedFile());
    }
    static std::vector<BYTE> entryOf(const std::vector<WORD>& codes) {
        return GFontDataFileWriter::makeEntry(400, 0, 0x21, 300, codes);
    }
    std::filesystem::path storedFile() { return hostFile(readMassStorageFontPath(&fInstance, kDimm)); }
    std::vector<Seen> enumerated() {
        GFontDataFileReader reader(kDimm, &fInstance);
        DWORD listId = 0;
        reader.open(listId);
        std::vector<Seen> seen;
        reader.enumerateFonts(collect, &seen);
        return seen;
    }
    std::vector<std::string> listed() {
        GFontDataFileReader reader(kDimm, &fInstance);
        DWORD listId = 0;
        reader.open(listId);
        std::vector<std::string> names;
        const auto list = reader.buildFontList();
        for (DWORD i = 0; list && i < list->fontCount(); ++i) {
            GDeviceFontDescription font;
            list->fontAt(i, font);
            names.emplace_back(font.familyName().data());
        }
        return names;
    }
};

TEST_F(FontDataFileWriterTest, HeaderAndEntriesFollowTheLayout) {
    struct Case {
        std::vector<std::string> fonts;
        size_t header;
    };
    for (const Case& c : {Case{{}, 36}, Case{{"Alpha"}, 36}, Case{{"Alpha", "Beta", "Gamma"}, 44}}) {
        SCOPED_TRACE(c.fonts.size());
        const std::vector<BYTE> file = writeNew(c.fonts);
        ASSERT_GT(file.size(), c.header + 3);
        const size_t block = c.header + sizeof "Office DIMM" + sizeof "ZQ Tarrow Lab";
        EXPECT_EQ(le32(file, 4), block);
        EXPECT_EQ(le32(file, 8), 1u) << "the first write";
        EXPECT_EQ(le16(file, 12), sizeof "Office DIMM");
        EXPECT_EQ(le32(file, 14), c.header);
        EXPECT_EQ(le16(file, 18), sizeof "ZQ Tarrow Lab");
        EXPECT_EQ(le32(file, 20), c.header + sizeof "Office DIMM");
        EXPECT_EQ(le32(file, 24), 0x00010000u);
        EXPECT_EQ(le32(file, 28), c.fonts.size());
        EXPECT_EQ(std::string(file.end() - 3, file.end()), "FDX");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[c.header])), "Office DIMM");
        size_t expected = block;
        for (size_t i = 0; i < c.fonts.size(); ++i) {
            const size_t entry = le32(file, 32 + 4 * i);
            EXPECT_EQ(entry, expected);
            EXPECT_EQ(le32(file, entry), 28u);
            EXPECT_EQ(le32(file, entry + 6), 28u);
            EXPECT_EQ(file[entry + 21], 2);
            expected = entry + 28 + le16(file, entry + 4) + le16(file, entry + 10);
        }
        EXPECT_EQ(expected + 3, file.size());
        std::filesystem::remove(storedFile());
        setMassStorageDeviceState(&fInstance, kDimm, 0);
    }
}

TEST_F(FontDataFileWriterTest, AnEntryWithTwoCodesIsThirtyBytesBeforeItsStrings) {
    const std::vector<BYTE> file = writeNew({"Alpha"}, {210, 207});
    const size_t entry = le32(file, 32);
    EXPECT_EQ(le32(file, entry), 30u);
    EXPECT_EQ(le32(file, entry + 6), 30u);
    EXPECT_EQ(le32(file, entry + 12), 30u + sizeof "Alpha");
    EXPECT_EQ(le16(file, entry + 24), 2);
    EXPECT_EQ(le16(file, entry + 26), 210);
    EXPECT_EQ(le16(file, entry + 28), 207);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[entry + 30])), "Alpha");
}

TEST_F(FontDataFileWriterTest, TheReaderGivesBackWhatWasWritten) {
    GFontDataFileWriter writer(kDimm, &fInstance);
    DWORD listId = 0;
    writer.load(listId);
    ASSERT_TRUE(writer.addFont("Plain", "\x1b(8U", GFontDataFileWriter::makeEntry(400, 0, 0x11, 0, {210})));
    ASSERT_TRUE(writer.addFont("Heavy -Bd -It", "\x1b(0N", GFontDataFileWriter::makeEntry(700, 1, 0x21, 250, {5, 207})));
    EXPECT_FALSE(writer.addFont("Plain", "other", GFontDataFileWriter::makeEntry(400, 0, 0, 0, {210})));
    ASSERT_TRUE(writer.save());

    const std::vector<Seen> seen = enumerated();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, "Heavy -Bd -It") << "newest first, the endings from weight and italic";
    EXPECT_EQ(seen[0].selection, "\x1b(0N");
    EXPECT_EQ(seen[0].record.weight, 700);
    EXPECT_EQ(seen[0].record.italic, 1);
    EXPECT_EQ(seen[0].record.pitchAndFamily, 0x21);
    EXPECT_EQ(seen[0].record.hiddenAndFormat, 2);
    EXPECT_EQ(seen[0].record.height, 250);
    EXPECT_EQ(seen[0].record.codes, (std::vector<WORD>{5, 207}));
    EXPECT_EQ(seen[1].name, "Plain");
    EXPECT_EQ(seen[1].record.codes, (std::vector<WORD>{210}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Heavy", "Plain"}));
    const std::vector<BYTE> file = readFile(storedFile());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[le32(file, 32) + 30])), "Heavy");
}

TEST_F(FontDataFileWriterTest, EveryWriteRaisesTheCounterAndKeepsTheFonts) {
    writeNew({"Alpha", "Beta"});
    for (DWORD round = 2; round <= 3; ++round) {
        GFontDataFileWriter writer(kDimm, &fInstance);
        DWORD listId = 0;
        writer.load(listId);
        EXPECT_EQ(writer.name(), "Office DIMM");
        EXPECT_TRUE(writer.hasFont("Alpha"));
        EXPECT_FALSE(writer.addFont("Alpha", "x", GFontDataFileWriter::makeEntry(400, 0, 0, 0, {210})));
        ASSERT_TRUE(writer.write());
        EXPECT_EQ(le32(readFile(storedFile()), 8), round);
    }
    EXPECT_EQ(listed(), (std::vector<std::string>{"Beta", "Alpha"})) << "the file's order kept";
}

TEST_F(FontDataFileWriterTest, DisablingTogglesOnlyTheTopBitOfTheKindByte) {
    const std::vector<BYTE> before = writeNew({"Alpha", "Beta"});
    auto rewrite = [&](bool enable) {
        GFontDataFileWriter writer(kDimm, &fInstance);
        DWORD listId = 0;
        writer.load(listId);
        EXPECT_TRUE(writer.setFontEnabled("Alpha", enable));
        EXPECT_FALSE(writer.setFontEnabled("Missing", enable));
        EXPECT_TRUE(writer.save());
        return readFile(storedFile());
    };
    const std::vector<BYTE> disabled = rewrite(false);
    ASSERT_EQ(disabled.size(), before.size());
    const size_t alpha = le32(before, 36);  // newest first: Beta, then Alpha
    for (size_t i = 0; i < before.size(); ++i) {
        if (i >= 8 && i < 12)
            continue;
        EXPECT_EQ(disabled[i], i == alpha + 21 ? (before[i] | 0x80) : before[i]) << "byte " << i;
    }
    EXPECT_EQ(listed(), (std::vector<std::string>{"Beta"}));
    EXPECT_EQ(enumerated().size(), 2u);
    std::vector<BYTE> enabled = rewrite(true);
    EXPECT_EQ(le32(enabled, 8), 3u);
    for (size_t i = 8; i < 12; ++i)
        enabled[i] = before[i];
    EXPECT_EQ(enabled, before);
}

TEST_F(FontDataFileWriterTest, RemovedFontsLeaveTheFile) {
    writeNew({"Alpha", "Beta"});
    GFontDataFileWriter writer(kDimm, &fInstance);
    DWORD listId = 0;
    writer.load(listId);
    writer.removeFont("Beta");
    EXPECT_FALSE(writer.hasFont("Beta"));
    ASSERT_TRUE(writer.save());
    EXPECT_EQ(listed(), (std::vector<std::string>{"Alpha"}));
}

TEST_F(FontDataFileWriterTest, ADeviceNotInUseGetsANewFileNamedAfterIt) {
    struct Case {
        int device;
        const char* prefix;
        const char* suffix;
    };
    for (const Case& c : {Case{0, "zqrom", "1.fdx"}, Case{3, "zqdsk", "2.fdx"}, Case{5, "zqfls", "2.fdx"},
                          Case{9, "zqdim", "4.fdx"}}) {
        GFontDataFileWriter writer(c.device, &fInstance);
        DWORD listId = 0;
        EXPECT_EQ(writer.load(listId), nullptr);
        EXPECT_EQ(writer.name(), "New Font DIMM");
        EXPECT_EQ(writer.vendor(), "ZQ Tarrow Lab");
        const std::string name = hostFile(writer.path()).filename().string();
        EXPECT_EQ(name.size(), 12u) << name;
        EXPECT_TRUE(name.starts_with(c.prefix)) << name;
        EXPECT_TRUE(name.ends_with(c.suffix)) << name;
        EXPECT_EQ(hostFile(writer.path()).parent_path(), driverFolder());
    }
}

TEST_F(FontDataFileWriterTest, AFailedWriteKeepsTheOldFileAndTheModifiedFlag) {
    const std::vector<BYTE> before = writeNew({"Alpha"});
    GFontDataFileWriter writer(kDimm, &fInstance);
    DWORD listId = 0;
    writer.load(listId);
    ASSERT_TRUE(writer.addFont("Beta", "\x1b(8U", GFontDataFileWriter::makeEntry(400, 0, 0, 0, {210})));
    std::filesystem::rename(driverFolder(), fRoot.path() / "moved");
    EXPECT_FALSE(writer.save());
    EXPECT_TRUE(writer.isModified());
    std::filesystem::rename(fRoot.path() / "moved", driverFolder());
    EXPECT_EQ(readFile(storedFile()), before);
    EXPECT_TRUE(writer.save()) << "a later save still writes";
    EXPECT_EQ(listed(), (std::vector<std::string>{"Beta", "Alpha"}));
}

TEST_F(FontDataFileWriterTest, ADamagedFileLoadsAsANewDimm) {
    writeNew({"Alpha"});
    std::vector<BYTE> damaged = readFile(storedFile());
    damaged[4] = 0xFF;
    damaged[7] = 0x7F;
    writeFile(storedFile(), damaged);
    GFontDataFileWriter writer(kDimm, &fInstance);
    DWORD listId = 0;
    EXPECT_EQ(writer.load(listId), nullptr);
    EXPECT_EQ(writer.name(), "New Font DIMM");
    EXPECT_FALSE(writer.hasFont("Alpha"));
}

}  // namespace
