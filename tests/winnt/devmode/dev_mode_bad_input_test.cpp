// DEVMODEs from applications, other drivers and damaged printers: each is
// allocated at exactly the size it declares, so that the sanitizers see any
// read outside it, and each gives public fields or defaults.
#include "winnt/devmode/dev_mode_nt.h"

#include "framework/core/persistent.h"
#include "platform/spooler/printers.h"
#include "platform/toolsh/byte_buffers.h"
#include "raster/lzw_codec.h"
#include "tests/support/model_printer_nt.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/services/setting_values.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>

namespace {

using namespace devmode;

/// A record in a buffer of exactly its declared size (never less than the
/// header every DEVMODE has).
class Allocated {
public:
    // The size comes from the record's own dmSize and dmDriverExtra, not from bytes.size(). A good
    // record of 220 + 952 bytes whose dmSize is changed to 60 is cut to 1012 bytes; with dmSize
    // 300 it gets 1252, the last 80 of them zero. The source must reach past dmDriverExtra,
    // because both words are read from it first.
    explicit Allocated(const std::vector<BYTE>& bytes) {
        const size_t declared = size_t{getWord(bytes.data(), kSize)} + getWord(bytes.data(), kDriverExtraAt);
        fSize = std::max(declared, kHeaderBytes);
        fBytes = std::make_unique<BYTE[]>(fSize);
        std::memset(fBytes.get(), 0, fSize);
        std::memcpy(fBytes.get(), bytes.data(), std::min(fSize, bytes.size()));
    }
    // The pointer lives only as long as this object, so a reader must be done with it before the
    // record goes out of scope.
    const DEVMODEW* devmode() const { return reinterpret_cast<const DEVMODEW*>(fBytes.get()); }
    std::vector<BYTE> bytes() const { return {fBytes.get(), fBytes.get() + fSize}; }

private:
    size_t fSize;
    std::unique_ptr<BYTE[]> fBytes;
};

// Holds one well-formed record, fGood, made by the driver itself; the tests damage copies of it
// and hand those to fresh GDevModeNT objects.
class DevModeBadInput : public ModelPrinterTest {
protected:
    void SetUp() override {
        ModelPrinterTest::SetUp();
        fPrinter = makePrinter();
        ASSERT_NE(fPrinter, nullptr);
        // Set before update(), so that the image inside fGood is in the compact encoding.
        setCompactFlag(*fPrinter, 1);
        GDevModeNT devmode(fPrinter.get(), nullptr);
        const std::unique_ptr<MPersistent> defaults = fPrinter->buildSettingsGroup360();
        ASSERT_EQ(devmode.update(defaults.get()), 1);
        fGood.assign(devmode.buffer(), devmode.buffer() + kTotalSize);
    }
    void TearDown() override {
        fPrinter.reset();
        ModelPrinterTest::TearDown();
    }

    /// Every reader of DEVMODEs over one record; none may fail the process.
    void exercise(const std::vector<BYTE>& bytes) {
        // The results of the calls are mostly ignored, since a refused record is as good as a
        // merged one here. What must hold after the merge is that the object still has a
        // configuration and its own two sizes, whatever sizes the input declared.
        const Allocated record(bytes);
        GDevModeNT devmode(fPrinter.get(), nullptr);
        devmode.mergeFrom(record.devmode());
        ASSERT_NE(devmode.configuration(), nullptr);
        EXPECT_EQ(getWord(devmode.buffer(), kSize), kPublicSize);
        EXPECT_EQ(getWord(devmode.buffer(), kDriverExtraAt), kDriverExtra);
        DWORD errors = 0;
        // Validation runs in both modes: 1 goes through all the fields, 0 stops at the first bad
        // one, so they can read different parts of the record.
        devmode.validate(record.devmode(), 1, errors);
        devmode.validate(record.devmode(), 0, errors);
        devmode.isCurrentFormat(record.devmode());
        devmode.equals(record.devmode());
    }

    /// The record as the printer's stored DEVMODE, read by a new object.
    int readAsPrinterDevmode(const std::vector<BYTE>& bytes) {
        // Returns printerDevmodeAccepted() of an object built after the record was stored; the
        // constructor reads it through fHandle, so SetPrinterW has to come first.
        const Allocated record(bytes);
        std::vector<BYTE> stored = record.bytes();
        PRINTER_INFO_2W info{};
        std::u16string port = u"LPT1:", driver = u"PD Laser";
        info.pPortName = port.data();
        info.pDriverName = driver.data();
        info.pDevMode = reinterpret_cast<DEVMODEW*>(stored.data());
        EXPECT_TRUE(SetPrinterW(fHandle, 2, reinterpret_cast<BYTE*>(&info), 0));
        GDevModeNT devmode(fPrinter.get(), fHandle);
        EXPECT_NE(devmode.configuration(), nullptr);
        return devmode.printerDevmodeAccepted();
    }

    // Changes one word in a copy, so fGood stays whole for the next case.
    std::vector<BYTE> withWord(size_t offset, WORD value) const {
        std::vector<BYTE> bytes = fGood;
        putWord(bytes.data(), offset, value);
        return bytes;
    }

    std::unique_ptr<ModelPrinterNT> fPrinter;
    std::vector<BYTE> fGood;
};

/// An image of `raw` compressed by zlib, at 270 of the good record.
std::vector<BYTE> withImage(std::vector<BYTE> bytes, const std::vector<BYTE>& raw) {
    std::vector<Bytef> compressed(compressBound(raw.size()));
    // In and out: the room on entry to compress2, the compressed length afterwards.
    uLongf length = compressed.size();
    EXPECT_EQ(compress2(compressed.data(), &length, raw.data(), raw.size(), 9), Z_OK);
    EXPECT_LE(length, 902u);
    // Clears the whole image first, or the end of a longer earlier image would stay behind a
    // shorter new one.
    std::fill(bytes.begin() + kImage, bytes.end(), 0);
    std::memcpy(bytes.data() + kImage, compressed.data(), std::min<size_t>(length, 902));
    putWord(bytes.data(), kSettingsLength, static_cast<WORD>(length));
    return bytes;
}

TEST_F(DevModeBadInput, MalformedRecordsGivePublicFieldsOrDefaults) {
    std::vector<std::pair<std::string, std::vector<BYTE>>> cases;
    // The good value is 220, so 219 and 221 miss it by one. 67 and 68 end the public part at or
    // before dmSize itself, which lies at 68.
    for (const WORD size : {0, 60, 67, 68, 100, 219, 221, 300})
        cases.push_back({"dmSize " + std::to_string(size), withWord(kSize, size)});
    // The good value is 952. An extra of 46 ends the record at 220 + 46 = 266, exactly where the
    // length word of the image would begin.
    for (const WORD extra : {0, 45, 46, 500, 951, 953, 2000})
        cases.push_back({"dmDriverExtra " + std::to_string(extra), withWord(kDriverExtraAt, extra)});
    for (const size_t offset : {kTotalSizeAt, kPrivateHeaderSizeAt, kPrivateVersionAt, kFormatWordAt, kSettingsCapacity})
        cases.push_back({"header word " + std::to_string(offset), withWord(offset, 0xFFFF)});
    // One more than the 902 bytes of room for the image, yet still a small number; the next case
    // reaches far past the end of the record.
    cases.push_back({"length above the area", withWord(kSettingsLength, 903)});
    cases.push_back({"length past the record", withWord(kSettingsLength, 0xFFFF)});
    std::vector<BYTE> corrupt = fGood;
    // Starts two bytes in, so the zlib header stays valid and the damage is met only while
    // inflating.
    for (size_t i = kImage + 2; i < kImage + 40; ++i)
        corrupt[i] ^= 0x5A;
    cases.push_back({"corrupt zlib", corrupt});
    cases.push_back({"inflates past 4096", withImage(fGood, std::vector<BYTE>(5000, 0x73))});
    cases.push_back({"inflates to 4096 of nothing", withImage(fGood, std::vector<BYTE>(4096, 0))});
    std::vector<BYTE> header(40, 0x73);
    // The compact encoding opens with twenty bytes of 0x73; only the last of them is wrong here,
    // so a check of the first few would not notice.
    header[19] = 0x72;
    cases.push_back({"bad compact header", withImage(fGood, header)});
    cases.push_back({"30000 copies", withWord(kCopies, 30000)});
    std::vector<BYTE> unterminated = fGood;
    // Fills all 32 characters of the two wide names and of the narrow one, leaving no terminator
    // for a reader to stop at.
    for (size_t i = 0; i < 32; ++i) {
        putWord(unterminated.data(), kDeviceName + 2 * i, u'X');
        putWord(unterminated.data(), kFormName + 2 * i, u'Y');
        unterminated[kNarrowName + i] = 'Z';
    }
    cases.push_back({"names without NUL", unterminated});
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        exercise(bytes);
    }
}

// With the compact flag off the image is read in the framework's form. This one inflates
// correctly, but its text does not hold a settings tree, so the object must keep a group 360.
TEST_F(DevModeBadInput, AnImageOfOtherClassesIsRefused) {
    setCompactFlag(*fPrinter, 0);
    const std::vector<BYTE> text = {'7', '7', '3', '\n', '1', '\n'};
    GDevModeNT devmode(fPrinter.get(), nullptr);
    const std::unique_ptr<MPersistent> before(devmode.configuration()->deepCopy());
    // The temporary record lives until the end of this statement, which covers the whole merge.
    devmode.mergeFrom(Allocated(withImage(fGood, text)).devmode());
    ASSERT_NE(devmode.configuration(), nullptr);
    EXPECT_EQ(devmode.configuration()->objectId(), 360u);
}

TEST_F(DevModeBadInput, BadLzwCodesInTheOldestFormLeaveTheDefaults) {
    std::vector<BYTE> bytes = fGood;
    for (size_t i = kImage; i < kImage + 200; ++i)
        bytes[i] = static_cast<BYTE>(0xFF - i);
    putWord(bytes.data(), kSettingsLength, 200);
    // Acceptance goes by the layout words and not by the image, so the record counts as accepted
    // even though its image cannot be read.
    EXPECT_EQ(readAsPrinterDevmode(bytes), 1);
    GDevModeNT devmode(fPrinter.get(), fHandle);
    ASSERT_NE(devmode.configuration(), nullptr);
    EXPECT_EQ(devmode.configuration()->objectId(), 360u);
}

TEST_F(DevModeBadInput, OnlyThisDriversLayoutIsTakenFromThePrinter) {
    EXPECT_EQ(readAsPrinterDevmode(fGood), 1);
    EXPECT_EQ(readAsPrinterDevmode(withWord(kDriverExtraAt, 0)), 0);
    EXPECT_EQ(readAsPrinterDevmode(withWord(kSize, 200)), 0);
    EXPECT_EQ(readAsPrinterDevmode(withWord(kSpecVersionAt, 0x0400)), 0);
    // A stored record must have the current private version, 4. mergeFrom is less strict and still
    // tries version 3 when the compact flag is on.
    EXPECT_EQ(readAsPrinterDevmode(withWord(kPrivateVersionAt, 3)), 0);
}

// A seeded, bounded mutation loop over our own, a public-only and a
// malformed record, each mutant allocated at the size it then declares.
TEST_F(DevModeBadInput, MutatedRecordsNeverReadOutside) {
    // Cut to 220 bytes and told so by dmDriverExtra 0, so the two agree until a mutation changes
    // one of them.
    std::vector<BYTE> publicOnly(fGood.begin(), fGood.begin() + kPublicSize);
    putWord(publicOnly.data(), kDriverExtraAt, 0);
    const std::vector<std::vector<BYTE>> seeds = {fGood, publicOnly, withWord(kSettingsLength, 903)};
    // A fixed seed, but the three-second deadline can end the loop before round 400 on a slow
    // machine.
    std::mt19937 random(2113);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int round = 0; round < 400 && std::chrono::steady_clock::now() < deadline; ++round) {
        std::vector<BYTE> bytes = seeds[round % seeds.size()];
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i) {
            const size_t at = random() % bytes.size();
            bytes[at] = static_cast<BYTE>(random());
        }
        // Random flips seldom hit the two size words, so every fifth round sets one of them to a
        // value from 0 to 1199, on both sides of the real sizes.
        if (round % 5 == 0)
            putWord(bytes.data(), random() % 2 ? kSize : kDriverExtraAt, static_cast<WORD>(random() % 1200));
        SCOPED_TRACE(round);
        exercise(bytes);
        // The way through the spooler is taken only every tenth round.
        if (round % 10 == 0)
            readAsPrinterDevmode(bytes);
    }
}

}  // namespace
