// Storing and restoring every class of the device description: round trips
// through every stream kind, stored sizes, class identity, and corrupt,
// truncated or oversized input.
#include "framework/device/bin.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/font_metrics.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/device/margin_pool.h"
#include "framework/device/media_pool.h"
#include "framework/device/opt_media_composite.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/booklet_composite.h"
#include "framework/settings/persistable_long.h"
#include "framework/settings/string_attribute.h"

#include "tests/framework/test_objects.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/round_trip.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace {

using namespace stored;

// Only the orientation varies between calls, so two of these in one pool can be told apart by
// nothing else. The caller passes the new object on to a tray or a pool.
GMedia* letter(LONG orientation = 0) {
    return new GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, orientation, 1, 600, 600, 190, 2, "aux",
                      "Plain");
}

// selectNext() makes the second medium, the one with orientation 90, the current one. A restore
// that forgot the selection would therefore be noticed.
MPersistent* mediaPool() {
    auto* pool = new GMediaPool(189);
    pool->add(letter());
    pool->add(letter(90));
    pool->selectNext();
    return pool;
}

MPersistent* trayWithMedia() {
    return new GTray(301, "Tray 2", 2, 1, -2, 500, 250, letter(), "Tray 2", "pdres.dll", 0);
}

MPersistent* marginPool() {
    auto* pool = new GMarginPool();
    GMarginRecord record{};
    // The values run -3000, -2000, -1000, 0 and so on. All differ and some are negative, so a
    // swapped position or a lost sign shows after a round trip.
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<LONG>(i * 1000) - 3000;
    pool->addRecord(record);
    // An all-zero record must still count as a record.
    pool->addRecord({});
    return pool;
}

// One part holds a tray and the other is empty, which covers both nested objects and a part
// without contents. The part codes are added as 19 and then 3, not in rising order.
MPersistent* device() {
    auto* device = new GPaperHandlingDevice(301, "Envelope feeder", 0, 1, 1, 2, 1, "Envelopes", "", 91);
    auto* part = new GAttributeComposite(0);
    part->add(new GTray("Envelopes", 4, 0));
    device->addPart(19, part);
    device->addPart(3, new GAttributeComposite(0));
    return device;
}

MPersistent* database() {
    auto* database = new GFormToTrayDatabase(83);
    database->assign(1, 5, 12000);
    database->assign(2, 0, 11913);
    return database;
}

MPersistent* optMedia() {
    auto* list = new GOptMediaComposite(3, 7);
    list->addEntry(1);
    // The negative entry checks that the sign survives storing.
    list->addEntry(-2);
    return list;
}

MPersistent* booklet() {
    auto* list = new GBookletComposite(2, 0);
    list->addEntryPair(1, 4);
    return list;
}

GDeviceFontDescription fontNamed(const char* family) {
    return GDeviceFontDescription(family, "\x1b(s1p#HEIGHTv0s0b4148T", 16, {16, 1, 2}, 400, 0, 48, 0, 1, 0, 1,
                                  GDeviceFontDescription::kPrinterDisk);
}

// Only the short key map is set, so this sample stores one map that is present and one that is
// not.
MPersistent* fontList() {
    auto* list = new GDeviceFontList(4);
    list->addFont(fontNamed("Univers"));
    list->addFont(fontNamed("Courier"));
    list->setSourceStamp(0xABCDEF);
    auto* map = new MAssociationList();
    map->add(new MPersistentAssociation(new GPersistableULong(1), new GStringAttribute("Univers", 0), 0));
    list->setShortKeyMap(map);
    return list;
}

// A filled list is followed by an empty one, so the composite has to find the start of the second
// list right after the last byte of the first.
MPersistent* fontLists() {
    auto* composite = new GDeviceFontListComposite();
    composite->add(fontList());
    composite->add(new GDeviceFontList(7));
    return composite;
}

// One row of the table the parameterized tests run over. make is a function and not an object
// because each test builds, owns and destroys its own sample.
struct DeviceSample {
    const char* name;
    std::function<MPersistent*()> make;
    RWClassID number;
    std::vector<RWClassID> kinds;  // isKindOf answers true for these
    size_t basePart;               // where the class's own version starts; 0 when not at a fixed place
    DWORD lowestVersion;           // versions below this, and above the stored one, fail the restore
};

// Classes with optional contents have a second row for the empty or missing case, as with the tray
// with and without media. The media pool has basePart 0 because its own version comes after its
// variable-length contents. A lowestVersion of 0 means that there is no lower version to try.
const DeviceSample kDeviceSamples[] = {
    {"media", [] { return letter(); }, 1002, {1002, 753, 751}, kAttributePart, 1},
    {"media pool", mediaPool, 1006, {1006, 764, 757, 753, 751}, 0, 0},
    {"tray with media", trayWithMedia, 1001, {1001, 753, 751}, kAttributePart, 1},
    {"tray without media", [] { return new GTray("Tray 1", 1, 0); }, 1001, {1001, 753, 751}, kAttributePart, 1},
    {"bin", [] { return new GBin(302, "Upper", 1, 3, 4, 250, 10, 1, 5, "Upper bin", "", 0); }, 1009,
     {1009, 753, 751}, kAttributePart, 1},
    {"custom size", [] { return new GCustomMediaSize(16384, "Custom", kUnitMillimetres, 210, 297, 7); }, 775,
     {775, 753, 751}, kAttributePart, 1},
    {"margin pool", marginPool, 1014, {1014, 751}, kPersistentPart, 1},
    {"empty margin pool", [] { return new GMarginPool(); }, 1014, {1014, 751}, kPersistentPart, 1},
    {"paper-handling device", device, 1010, {1010, 753, 751}, kAttributePart, 1},
    {"empty device", [] { return new GPaperHandlingDevice(); }, 1010, {1010, 753, 751}, kAttributePart, 1},
    {"form-to-tray database", database, 1012, {1012, 753, 751}, kAttributePart, 1},
    {"form-to-tray association", [] { return new GFormToTrayAssociation(1, 5, 12000); }, 1013, {1013, 753, 751},
     kAttributePart, 1},
    {"optional-tray media", optMedia, 796, {796, 753, 751}, kAttributePart, 0},
    {"booklet values", booklet, 794, {794, 753, 751}, kAttributePart, 0},
    {"font description", [] { return new GDeviceFontDescription(fontNamed("Univers")); }, 855, {855, 751},
     kPersistentPart, 1},
    {"font list", fontList, 856, {856, 751}, kPersistentPart, 1},
    {"empty font list", [] { return new GDeviceFontList(); }, 856, {856, 751}, kPersistentPart, 1},
    {"font list composite", fontLists, 873, {873, 751}, kPersistentPart, 1},
};

class EveryDeviceClass : public ::testing::TestWithParam<DeviceSample> {
protected:
    // GoogleTest builds a new fixture for each test and sets the parameter before the constructor
    // runs, so GetParam() can be used here already.
    std::unique_ptr<MPersistent> fObject{GetParam().make()};
};

TEST_P(EveryDeviceClass, ComesBackEqualThroughEveryStreamKind) {
    for (const Medium& medium : kMedia) {
        auto restored = medium.roundTrip(fObject.get());
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->isA(), GetParam().number);
        EXPECT_TRUE(restored->equalContents(fObject.get()));
        EXPECT_TRUE(restored->isEqual(fObject.get()));
        // The stamp is stored with the object. A restored object must not be given a new one.
        EXPECT_EQ(restored->stamp(), fObject->stamp());
        // Stored again, it gives the same bytes: nothing was lost on the way.
        EXPECT_EQ(storeToBytes(restored.get()), storeToBytes(fObject.get()));
    }
}

// Two sizes are checked: binaryStoreSize() covers what saveGuts() writes, while rwStoreSize()
// covers the whole stored object, including the tag and class number in front.
TEST_P(EveryDeviceClass, StoredSizeIsTheNumberOfBytesWritten) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    fObject->saveGuts(out);
    EXPECT_EQ(fObject->binaryStoreSize(), buffer.bytes().size());
    EXPECT_EQ(rwStoreSize(fObject.get()), storeToBytes(fObject.get()).size());
}

TEST_P(EveryDeviceClass, IsCreatedByNumberAndKnowsItsKinds) {
    EXPECT_EQ(fObject->isA(), GetParam().number);
    for (RWClassID kind : GetParam().kinds)
        EXPECT_TRUE(fObject->isKindOf(kind)) << kind;
    // 752 is in none of the kind lists of the table, so a class that simply answered true to any
    // number would fail here.
    EXPECT_FALSE(fObject->isKindOf(752));
    // The factory knows a class only if it was registered under its number, and restoring from a
    // stream depends on that same number.
    std::unique_ptr<RWCollectable> byNumber(RWFactory::getFactory().create(GetParam().number));
    ASSERT_NE(byNumber, nullptr);
    EXPECT_EQ(byNumber->isA(), GetParam().number);
    std::unique_ptr<MPersistent> species(fObject->newSpecies());
    EXPECT_EQ(species->isA(), GetParam().number);
}

TEST_P(EveryDeviceClass, EveryTruncationFailsCleanly) {
    const auto image = storeToBytes(fObject.get());
    // Tries each proper prefix of the image, from no bytes at all up to one byte short. Whichever
    // field the data ends in, the result must be null and not a half-filled object.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<MPersistent>(std::span(image).first(cut)), nullptr);
    }
}

TEST_P(EveryDeviceClass, AnUnknownClassVersionFailsTheRestore) {
    if (GetParam().basePart == 0)
        GTEST_SKIP() << "the pool takes any version of its own";
    const auto image = storeToBytes(fObject.get());
    const size_t at = 3 + GetParam().basePart;  // after the tag and class number
    DWORD stored = 0;
    std::memcpy(&stored, &image[at], sizeof stored);
    // For a stored version 1 and lowest version 1 this tries 2, 0xFFFFFFFF and 0. With lowest
    // version 0 the last is left out, since 0 - 1 would wrap round to 0xFFFFFFFF, which is in the
    // list already.
    std::vector<DWORD> unknown{stored + 1, 0xFFFFFFFF};
    if (GetParam().lowestVersion > 0)
        unknown.push_back(GetParam().lowestVersion - 1);
    for (DWORD version : unknown) {
        SCOPED_TRACE(version);
        auto bytes = image;
        std::memcpy(&bytes[at], &version, sizeof version);
        EXPECT_EQ(restoreFromBytes<MPersistent>(bytes), nullptr);
    }
}

TEST_P(EveryDeviceClass, MutatedBytesNeverCrashOrLeak) {
    // Changed bytes can happen to form an object that creates a file by a relative name. The
    // scratch directory must exist before the first restore, so that such a file lands there.
    const ScratchDirectory scratch;
    const auto image = storeToBytes(fObject.get());
    // The class number is the seed, so a failing round comes back in the next run with the same
    // bytes.
    std::mt19937 random(GetParam().number);
    for (int round = 0; round < 500; ++round) {
        auto bytes = image;
        // Up to three bytes change: a position may be drawn twice, or a byte may get the value it
        // already had.
        for (int flips = 0; flips < 3; ++flips)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        // The result is not checked, because a changed image can still be a valid one. Whatever
        // was restored is destroyed at the end of this statement, so destruction is exercised too.
        restoreFromBytes<MPersistent>(bytes);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
// "form-to-tray database" becomes "formtotraydatabase".
INSTANTIATE_TEST_SUITE_P(Device, EveryDeviceClass, ::testing::ValuesIn(kDeviceSamples), [](const auto& info) {
    std::string name = info.param.name;
    std::erase_if(name, [](char c) { return c == ' ' || c == '-'; });
    return name;
});

// A damaged tray once came back holding an on-disk store handle named
// "\x06", whose file was created beside the test program.
TEST(DevicePersistence, DamagedBytesNamingAStoreFileCreateItOnlyInTheScratchDirectory) {
    // Taken before the scratch directory changes the current one, so that the checks after the
    // block compare with the real starting place.
    const std::filesystem::path here = std::filesystem::current_path();
    const std::vector<std::uint8_t> handle = hexBytes(
        "01 0D03"                       // a new on-disk store handle, class 781
        "01000000 00000000 4D000000"    // root part
        "01000000 02000000"             // version 1, closed
        "01000000 06"                   // the file "\x06"
        "00000000");                    // kept when the handle goes
    std::filesystem::path scratchPath;
    {
        const ScratchDirectory scratch;
        scratchPath = scratch.path();
        // The restored handle is a temporary and gone when this statement ends. The file is still
        // there on the next line because the last stored field says to keep it.
        EXPECT_NE(restoreFromBytes<MPersistent>(handle), nullptr);
        EXPECT_TRUE(std::filesystem::exists(scratchPath / "\x06"));
    }
    // By now the scratch directory's destructor has run: it must have set the old current
    // directory again and removed its own with the file inside.
    EXPECT_EQ(std::filesystem::current_path(), here);
    EXPECT_FALSE(std::filesystem::exists(here / "\x06"));
    EXPECT_FALSE(std::filesystem::exists(scratchPath));
}

TEST(DevicePersistence, TheMediaPoolTakesAnyVersionOfItsOwn) {
    std::unique_ptr<MPersistent> pool(mediaPool());
    auto image = storeToBytes(pool.get());
    // The pool's own version is the last DWORD of the image, and this sets its low byte to 9. The
    // contents come before it, and the restore must accept them whatever the version says.
    image[image.size() - 4] = 9;
    auto restored = restoreFromBytes<GMediaPool>(image);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->equalContents(pool.get()));
    // The selection made in mediaPool() came back too: the current medium is the one with
    // orientation 90, not the first.
    EXPECT_EQ(restored->current(), restored->findMedia(1, 90, 600, 600));
}

TEST(DevicePersistence, MarginRecordsComeBackInOrder) {
    std::unique_ptr<MPersistent> pool(marginPool());
    auto restored = restoreFromBytes<GMarginPool>(storeToBytes(pool.get()));
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->count(), 2u);
    EXPECT_EQ(*restored->recordAt(0), *static_cast<GMarginPool*>(pool.get())->recordAt(0));
    // With two records the valid indexes are 0 and 1. The index equal to the count gives null.
    EXPECT_EQ(restored->recordAt(2), nullptr);
}

TEST(DevicePersistence, AnEmptyMarginPoolStoresACountOfZeroAndNothingElse) {
    const GMarginPool pool;
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    pool.saveGuts(out);
    // Five DWORDs, 20 bytes: the root part with its version, object id 959 and stamp, then the
    // pool's own version 1 and the count 0.
    EXPECT_EQ(buffer.bytes(), bytesOf(DWORD{1}, DWORD{959}, pool.stamp(), DWORD{1}, DWORD{0}));
}

TEST(DevicePersistence, AFailedMarginPoolRestoreLeavesItEmpty) {
    GMarginPool pool;
    pool.addRecord({});
    // After the root part comes version 2, which the pool does not know, so the restore fails
    // there.
    const auto stored = bytesOf(DWORD{1}, DWORD{959}, DWORD{1}, DWORD{2});
    RWMemoryReader source(stored);
    RWbistream in(source);
    pool.restoreGuts(in);
    EXPECT_TRUE(in.bad());
    // The record added before is gone. Unlike the tray in the last test, a pool does not keep its
    // old contents when a restore fails, so callers must check the stream before using it.
    EXPECT_EQ(pool.count(), 0u);
}

// A smallest concrete class for testing what GFontMetrics stores. The measuring methods just
// answer 0, since storing does not call for real metrics, and the class number lets it take part
// in the persistence scheme.
class TestMetrics : public GFontMetrics {
    PD_PERSISTENT_CLASS(TestMetrics, GFontMetrics, 30101)

public:
    TestMetrics() = default;
    explicit TestMetrics(const DWORD& id) : GFontMetrics(id) {}
    BOOL widthsOfRange(void*, WORD, WORD, std::span<SHORT>) override { return 0; }
    BOOL widthOf(void*, WORD, SHORT&) override { return 0; }
    BOOL underlineMetrics(void*, SHORT, SHORT&, SHORT&) override { return 0; }
    BOOL strikeoutMetrics(void*, SHORT, SHORT&, SHORT&) override { return 0; }
};

TEST(DevicePersistence, FontMetricsStoreOnlyTheirVersionAndTakeAnyBack) {
    const TestMetrics metrics(12);
    EXPECT_TRUE(metrics.isKindOf(866));
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    metrics.saveGuts(out);
    EXPECT_EQ(metrics.binaryStoreSize(), buffer.bytes().size());
    auto bytes = buffer.bytes();
    // The version is the last DWORD. Setting it to 7 must neither fail the stream nor change how
    // much is read, which the check for 0 bytes left confirms.
    bytes[bytes.size() - 4] = 7;
    RWMemoryReader source(bytes);
    RWbistream in(source);
    TestMetrics restored;
    restored.restoreGuts(in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.bytesLeft(), 0u);
    EXPECT_TRUE(restored.equalContents(&metrics));
}

TEST(DevicePersistenceBadInput, OversizedCountsAndLengthsFailWithoutAllocating) {
    // Close to the top of 32 bits, so that size arithmetic would wrap: adding 16 gives 0, and 4
    // bytes for each entry gives 0xFFFFFFC0. The count has to be checked against the data that is
    // left before memory is set aside for it.
    constexpr DWORD kHuge = 0xFFFFFFF0;
    // Three kinds of damage: a count or length far beyond the data, which ends right after it; a
    // nil where an object is required; and a stored object of the wrong class. The bytes up to the
    // damage are written out field by field, so that the restore gets as far as the place named in
    // what.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"media name", attributeHead(1002) + bytesOf(DWORD{1}, kHuge)},
        {"tray name", attributeHead(1001) + bytesOf(DWORD{2}, kHuge)},
        {"custom size name", attributeHead(775) + bytesOf(DWORD{1}, SHORT{1}, kHuge)},
        {"margin records", objectHead(1014) + bytesOf(DWORD{1}, kHuge)},
        {"margin records one value short",
         objectHead(1014) + bytesOf(DWORD{1}, DWORD{1}) + std::vector<std::uint8_t>(63, 0)},
        {"device parts", attributeHead(1010) + bytesOf(DWORD{2}, RWCString("D"), LONG{0}, LONG{1}, LONG{1},
                                                       SHORT{0}, kHuge)},
        {"device part nil", attributeHead(1010) + bytesOf(DWORD{2}, RWCString("D"), LONG{0}, LONG{1}, LONG{1},
                                                          SHORT{0}, DWORD{1}, SHORT{4}, kNil)},
        {"device part not a composite",
         attributeHead(1010) + bytesOf(DWORD{2}, RWCString("D"), LONG{0}, LONG{1}, LONG{1}, SHORT{0}, DWORD{1},
                                       SHORT{4}) + attributeHead(763) + bytesOf(DWORD{1}, SHORT{1})},
        {"tray medium nil", attributeHead(1001) + bytesOf(DWORD{2}, RWCString("T"), SHORT{1}, LONG{0}, LONG{0},
                                                          LONG{-1}, LONG{-1}, DWORD{1}, kNil)},
        {"tray medium of another class",
         attributeHead(1001) + bytesOf(DWORD{2}, RWCString("T"), SHORT{1}, LONG{0}, LONG{0}, LONG{-1}, LONG{-1},
                                       DWORD{1}) + displayNameBytes("T")},
        {"tray display name missing", attributeHead(1001) + bytesOf(DWORD{2}, RWCString("T"), SHORT{1}, LONG{0},
                                                                    LONG{0}, LONG{-1}, LONG{-1}, DWORD{0}, kNil)},
        {"code list entries", attributeHead(796) + bytesOf(DWORD{2}, SHORT{1}, SHORT{0}, kHuge)},
        {"font kinds", objectHead(855) + bytesOf(DWORD{2}, RWCString("A"), RWCString("s"), LONG{16}, kHuge)},
        {"font list fonts", objectHead(856) + bytesOf(DWORD{3}, kHuge)},
        {"font list font of another class", objectHead(856) + bytesOf(DWORD{3}, DWORD{1}) + displayNameBytes("A")},
        {"font list map of another class",
         objectHead(856) + bytesOf(DWORD{3}, DWORD{0}, DWORD{0}) + displayNameBytes("A") + bytesOf(kNil)},
        {"database associations", attributeHead(1012) + bytesOf(DWORD{1}, DWORD{1}, DWORD{0}, DWORD{0}, DWORD{1},
                                                                 LONG{1}, DWORD{1}, kHuge)},
        {"association value missing", attributeHead(1013) + bytesOf(DWORD{1}, kNil)},
        {"font list composite of another kind",
         objectHead(873) + bytesOf(DWORD{1}) + objectHead(759, 0) + bytesOf(DWORD{1}, DWORD{0}, DWORD{1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(restoreFromBytes<MPersistent>(c.bytes), nullptr);
    }
}

TEST(DevicePersistenceBadInput, ARestoreFailingLateLeavesTheTrayAsItWas) {
    // The plain pointer is kept for comparison only, as the tray owns the medium. It shows later
    // that the tray still has this very object and not an equal one.
    auto* medium = letter();
    GTray tray(301, "Tray 1", 1, 0, 0, 500, 100, medium, "Tray one", "", 3);
    const std::unique_ptr<MPersistent> source(trayWithMedia());
    auto image = storeToBytes(source.get());
    ASSERT_FALSE(image.empty());
    // Only the last byte is missing, so the name, the level and the new medium have already been
    // read when the restore fails. None of them may have reached the tray by then.
    image.pop_back();  // the display name cut short
    // restoreGuts() reads only the contents, so the 3 bytes of tag and class number are skipped.
    // The span does not copy the image, which must stay unchanged while it is read.
    RWMemoryReader bytes(std::span<const std::uint8_t>(image).subspan(3));
    RWbistream in(bytes);
    tray.restoreGuts(in);
    EXPECT_TRUE(in.bad());
    // The source would have given "Tray 2" and level 250. Seeing the old medium, name and level
    // shows that values are taken over only once the whole restore has succeeded.
    EXPECT_EQ(tray.media(), medium);
    EXPECT_EQ(tray.name(), RWCString("Tray 1"));
    EXPECT_EQ(tray.level(), 100);
}

}  // namespace
