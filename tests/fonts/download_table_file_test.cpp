/*
 * Exercises the trip of a device's font bodies from its download table into a file and back.
 * Bodies are marked as stored and added to the table; a save writes the marked ones and drops
 * those that no handle uses, and a load brings them back, merging with copies still in use. The
 * tests follow use counts, marks, generations and the list of written files, since these decide
 * what survives each step. Failing disks are simulated in child processes, and the closing tests
 * run the trip with real fonts and with a page command that triggers the load itself.
 */
#include "fonts/download_table.h"

#include "fonts/bitmap_font.h"
#include "fonts/code_types.h"
#include "fonts/tt_font.h"
#include "fonts/tt_font_file.h"
#include "fonts/tt_font_file_reader.h"
#include "fonts/tt_font_imp.h"
#include "framework/settings/attribute_composite.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "pipeline/command_composite_on_disk.h"
#include "pipeline/state_commands.h"
#include "platform/toolsh/file.h"
#include "platform/toolsh/vstream.h"
#include "tests/fonts/engine_font.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/spool_file_exercise.h"
#include "tests/fonts/test_fonts.h"
#include "tests/support/served_devices.h"
#include "tests/support/stored_bytes.h"
#include "winnt/fonts/tt_font_pool_nt.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <system_error>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as no bytes.
std::vector<BYTE> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Truncation matters because the tests write the same name repeatedly, and a shorter image must
// not keep the tail of a longer one.
void writeBytes(const std::string& path, std::span<const BYTE> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class DownloadTableFile : public ::testing::Test {
protected:
    DownloadTableFile() { fs::create_directories(fDir); }
    // The table lets go of its bodies and deletes its files while the pool and the device still
    // exist; the members are destroyed only after this body ends.
    ~DownloadTableFile() override {
        fTable.releaseAll();
        fs::remove_all(fDir);
    }

    std::string path(const char* name) const { return (fDir / name).string(); }
    /// Ends a death test's child, which never runs the destructor: its
    /// folder, named after its own process, goes first.
    [[noreturn]] void exitRemovingFolder(int status) const {
        // The error_code overload keeps a failed removal from throwing, so the child still exits
        // with the status its checks produced. _Exit then skips destructors and exit handlers.
        std::error_code ignored;
        fs::remove_all(fDir, ignored);
        std::_Exit(status);
    }
    /// A body entered as a persisted handle enters it: marked, then added.
    TestFontImp* stored(DWORD generation) {
        // No handle uses the body, so the table alone keeps it alive. The returned pointer dangles
        // once a successful save or a purge has dropped the body, and tests must read what they
        // need from it before that.
        auto* body = new TestFontImp(sampleCreationRecord());
        body->setGeneration(generation);
        body->markStored(3);
        fTable.add(body);
        return body;
    }

    // Members are built in this order: the factory and the pool come before the device, and the
    // device before the reference to its table. The folder name joins the process id and the test
    // name, so that tests running side by side do not share files.
    FontTestFactory& fFactory = FontTestFactory::make();
    std::unique_ptr<GTTFontPool> fPool{new GTTFontPoolNT};
    PlainRenderDevice fDevice{3};
    GDownloadTable& fTable = *fDevice.downloadTable();
    fs::path fDir = fs::path(::testing::TempDir()) /
                    ("download_table_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(DownloadTableFile, SavesTheMarkedBodiesInIdOrderAndDropsTheUnshared) {
    // gAlive counts the living test bodies; comparing with this starting value shows whether
    // bodies were really deleted or merely left the table.
    const int alive = TestFontImp::gAlive;
    TestFontImp* first = stored(2);
    TestFontImp* second = stored(5);
    // The ids are taken now because the save below deletes both bodies.
    const DWORD firstId = first->fontId();
    const DWORD secondId = second->fontId();
    // The handle below keeps this body in use, which is why one entry and one living body remain
    // after the save.
    auto* held = new TestFontImp(sampleCreationRecord());
    TestFont handle(held, &fDevice);
    fTable.add(held);  // in use and not marked: neither written nor dropped

    ASSERT_EQ(fTable.saveToFile(path("page1.fnt")), 1);
    EXPECT_EQ(fTable.entries(), 1u);
    EXPECT_TRUE(fTable.contains(held->fontId()));
    EXPECT_EQ(TestFontImp::gAlive, alive + 1);
    EXPECT_EQ(fTable.writtenFiles(), std::vector<std::string>{path("page1.fnt")});
    EXPECT_FALSE(fs::exists(path("page1.fnt") + ".partial"));

    // Read back on the test's side: the pool's empty part, the count, then
    // (id, body) in ascending id order.
    RWFile file(path("page1.fnt").c_str(), "rb");
    RWbistream in(file);
    // The start value 1 differs from the expected 0, so the check also proves that the count was
    // read.
    DWORD poolCount = 1;
    DWORD count = 0;
    in >> poolCount >> count;
    EXPECT_EQ(poolCount, 0u);
    ASSERT_EQ(count, 2u);
    for (const auto& [id, generation] : {std::pair{firstId, 2u}, std::pair{secondId, 5u}}) {
        LONG storedId = 0;
        in >> storedId;
        // The caller owns the object that was read; these copies stay apart from the table and die
        // with each round.
        std::unique_ptr<RWCollectable> object(rwReadObject(in));
        auto* body = dynamic_cast<TestFontImp*>(object.get());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(static_cast<DWORD>(storedId), id);
        EXPECT_EQ(body->fontId(), id);
        EXPECT_EQ(body->generation(), generation);
    }
    EXPECT_EQ(file.bytesLeft(), 0u);

    ASSERT_EQ(fTable.loadFromFile(path("page1.fnt")), 1);
    // Three entries are the body held throughout and the two restored ones.
    EXPECT_EQ(fTable.entries(), 3u);
    EXPECT_EQ(fTable.rememberedPath(), path("page1.fnt"));
    // A successful find adds a use, so the count is 2 with the table's own; lowerUseCount below
    // gives it back. The generation passed is a minimum: 2 is met here, while asking for 6 fails
    // further down because that body has generation 5.
    GFontImp* found = fTable.find(firstId, 2);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->useCount(), 2);
    EXPECT_EQ(found->storedMark(), 0);
    found->lowerUseCount();
    EXPECT_EQ(fTable.find(secondId, 6), nullptr);
}

// A load first drops the bodies only the table holds, so a present copy
// meets its restored one only while handles use it; otherwise the restored
// copy comes in alone.
TEST_F(DownloadTableFile, ARestoredCopyMergesByGenerationAndUse) {
    struct Case {
        DWORD present;
        DWORD restored;
        bool inUse;
    };
    // The first two cases expect the restored generation even when it is older, since the present
    // body is gone by then. In use, 5 against 3 stays 5, 5 against 5 changes nothing, and 3
    // against 5 takes over the restored contents and becomes 5.
    const Case cases[] = {{5, 3, false}, {3, 5, false}, {5, 3, true}, {5, 5, true}, {3, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present << " " << c.restored << " " << c.inUse);
        const int alive = TestFontImp::gAlive;
        auto* body = new TestFontImp(sampleCreationRecord());
        auto handle = std::make_unique<TestFont>(body, &fDevice);
        // The body is saved under the restored generation and then given the present one, so a
        // single object plays both the copy in the file and the copy in memory.
        body->setGeneration(c.restored);
        body->markStored(3);
        fTable.add(body);
        ASSERT_EQ(fTable.saveToFile(path("page.fnt")), 1);
        body->setGeneration(c.present);
        const DWORD id = body->fontId();
        if (!c.inUse)
            handle.reset();

        ASSERT_EQ(fTable.loadFromFile(path("page.fnt")), 1);
        // Generation 0 accepts whatever copy is there, so the test can look at it before judging
        // its generation.
        GFontImp* now = fTable.find(id, 0);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(TestFontImp::gAlive, alive + 1);  // one copy stays
        if (c.inUse) {
            EXPECT_EQ(now, body);
        }
        EXPECT_EQ(now->generation(), c.inUse ? std::max(c.present, c.restored) : c.restored);
        // Three uses are the handle, the table and the find above; without the handle two remain.
        EXPECT_EQ(now->useCount(), c.inUse ? 3 : 2);
        if (c.inUse) {
            EXPECT_EQ(body->fAdopted != nullptr, c.restored > c.present);
        }
        // The use taken by find, the handle's and the table's must all be given back, or the body
        // would outlive this round and the last count would fail.
        now->lowerUseCount();
        handle.reset();
        fTable.releaseAll();
        EXPECT_EQ(TestFontImp::gAlive, alive);
    }
}

TEST_F(DownloadTableFile, TheSameFileLoadsOnceUntilSomethingIsDropped) {
    stored(1);
    ASSERT_EQ(fTable.saveToFile(path("page.fnt")), 1);
    ASSERT_EQ(fTable.loadFromFile(path("page.fnt")), 1);
    // With the file gone, the next load can succeed only if the table recognises the path and does
    // not open it.
    fs::remove(path("page.fnt"));
    EXPECT_EQ(fTable.loadFromFile(path("page.fnt")), 1);  // not read again
    EXPECT_EQ(fTable.entries(), 1u);

    // The purge drops the fonts the remembered file brought: the file must
    // be read again, so it is no longer taken as loaded.
    fTable.dropUnshared();
    // Dropping the body also clears the remembered path, so the following load really tries to
    // read the deleted file and fails.
    EXPECT_EQ(fTable.entries(), 0u);
    EXPECT_EQ(fTable.rememberedPath(), "");
    EXPECT_EQ(fTable.loadFromFile(path("page.fnt")), 0);
    EXPECT_EQ(fTable.loadFromFile(path("missing.fnt")), 0);
}

TEST_F(DownloadTableFile, NothingMarkedWritesEightZeroBytesAndStillDrops) {
    fTable.add(new TestFontImp(sampleCreationRecord()));
    ASSERT_EQ(fTable.saveToFile(path("page.fnt")), 1);
    // The eight bytes are the two 4-byte counts, of the pool's part and of the bodies, both 0. The
    // unmarked body is not written but is still dropped.
    EXPECT_EQ(fileBytes(path("page.fnt")), std::vector<BYTE>(8, 0));
    EXPECT_EQ(fTable.entries(), 0u);
}

// The table answers for the files its saves wrote: releaseAll deletes those of earlier saves as
// well as the latest, and clears the list, the remembered path and the entries.
TEST_F(DownloadTableFile, ReleaseAllDeletesEveryFileItsSavesWrote) {
    stored(1);
    ASSERT_EQ(fTable.saveToFile(path("page1.fnt")), 1);
    ASSERT_EQ(fTable.loadFromFile(path("page1.fnt")), 1);
    ASSERT_EQ(fTable.saveToFile(path("page2.fnt")), 1);
    EXPECT_EQ(fTable.saveToFile(path("no/such/dir.fnt")), 0);  // never opened: not listed
    EXPECT_EQ(fTable.writtenFiles().size(), 2u);
    fTable.releaseAll();
    EXPECT_FALSE(fs::exists(path("page1.fnt")));
    EXPECT_FALSE(fs::exists(path("page2.fnt")));
    EXPECT_TRUE(fTable.writtenFiles().empty());
    EXPECT_EQ(fTable.rememberedPath(), "");
    EXPECT_EQ(fTable.entries(), 0u);
}

// The child exits with the number of the first check that failed.
int saveUnderAFileSizeLimit(GDownloadTable& table, const std::string& path, std::vector<TestFontImp*> bodies) {
    // Writing past the limit raises SIGXFSZ, which would end the process; when it is ignored the
    // write fails with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // The two counts take 8 of the 12 bytes, so the limit is met before the first body is
    // complete. The hard limit is lowered too, which cannot be undone but ends with the child.
    const rlimit limit{12, 12};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 1;
    if (table.saveToFile(path) != 0)
        return 2;
    if (fs::exists(path) || fs::exists(path + ".partial"))
        return 3;
    // After a failed save each body must still be marked and in the table, so that a later save
    // would write it again.
    for (TestFontImp* body : bodies) {
        if (body->storedMark() != 1 || !table.contains(body->fontId()))
            return 4;
    }
    // The path is listed although the file is gone, because this save did open its file; a save
    // that cannot open one lists nothing.
    if (table.writtenFiles() != std::vector<std::string>{path})
        return 5;
    return 0;
}

TEST_F(DownloadTableFile, ASaveWhoseWritesFailLeavesNoFileAndKeepsTheMarks) {
    // In the threadsafe style the child runs the test anew in a fresh process, so its fixture
    // makes a folder under its own process id. A plain fork would inherit the parent's folder
    // name, and exitRemovingFolder would delete the folder the parent still uses.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<TestFontImp*> bodies{stored(1), stored(2), stored(3)};
    EXPECT_EXIT(exitRemovingFolder(saveUnderAFileSizeLimit(fTable, path("page.fnt"), bodies)),
                ::testing::ExitedWithCode(0), "");
}

// The child exits with the number of the first check that failed; a save
// that never comes back is ended by the alarm, which fails the test too.
int saveTrueTypeOntoA4096ByteDisk(GDownloadTable& table, const std::string& path, GTTFontFileReader& reader) {
    std::signal(SIGXFSZ, SIG_IGN);
    ::alarm(60);
    rlimit unlimited{};
    // A hard limit below 4,096 would make the setup impossible, so the child reports that apart
    // from a failing save.
    if (getrlimit(RLIMIT_FSIZE, &unlimited) != 0 || unlimited.rlim_max < 4096)
        return 1;
    rlimit limit = unlimited;
    // Only the soft limit is lowered; an unprivileged process could not raise the hard one again,
    // and the second save needs the old limit back.
    limit.rlim_cur = 4096;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 1;
    if (table.saveToFile(path) != 0)
        return 2;
    // The lock is tried from another thread, because a lock that lets its own thread in again
    // would hide one left held by the failed save. If it is still held, join waits until the alarm
    // ends the child.
    std::thread other([&] {
        reader.lock();
        reader.unlock();
    });
    other.join();
    if (setrlimit(RLIMIT_FSIZE, &unlimited) != 0)
        return 3;
    if (table.saveToFile(path) != 1)
        return 4;
    // A repeated save longer than 4,096 bytes proves that the first one really ran into the limit.
    if (fs::file_size(path) <= 4096)
        return 5;
    return 0;
}

TEST_F(DownloadTableFile, ASaveThatFillsTheDiskWhileWritingAReaderFreesItsLockAndCanBeRepeated) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto engine = std::make_unique<EngineFont>(dejaVuSans(), 100);
    GFontCreationRecord record = sampleCreationRecord();
    record.platformFont = engine->platformFont();
    auto trueType = std::make_unique<GTTFont>(record, &fDevice);
    auto* body = dynamic_cast<GTTFontImp*>(trueType->implementation());
    ASSERT_TRUE(body && body->fontFile() && body->fontFile()->reader());
    // The reader's tables, kept for the replay, take the file far past 4,096 bytes.
    body->fontFile()->preloadTables(engine->platformFont(), 0);
    // The returned bytes are not needed: storing the handle marks the body and enters it in the
    // table, which is what makes the save write it.
    storeToBytes(trueType.get());
    GTTFontFileReader& reader = *body->fontFile()->reader();
    EXPECT_EXIT(exitRemovingFolder(saveTrueTypeOntoA4096ByteDisk(fTable, path("page.fnt"), reader)),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(DownloadTableFile, DamagedSpoolFilesFailAndKeepWhatWasRead) {
    stored(1);
    stored(2);
    ASSERT_EQ(fTable.saveToFile(path("good.fnt")), 1);
    const std::vector<BYTE> image = fileBytes(path("good.fnt"));
    // Each proper prefix must fail, from the empty file to the one lacking just its last byte.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeBytes(path("cut.fnt"), std::span(image).first(cut));
        EXPECT_EQ(fTable.loadFromFile(path("cut.fnt")), 0);
        EXPECT_EQ(fTable.rememberedPath(), "");
        EXPECT_LE(fTable.entries(), 1u);  // at most the first body came whole
        // The body that a cut file may have brought is removed, so the next round starts with an
        // empty table and its limit of one entry holds.
        fTable.dropUnshared();
    }

    std::vector<BYTE> counted = image;
    // Bytes 4 to 7 hold the number of bodies, after the 4-byte pool count. The file now claims
    // 0xFFFFFFFF bodies but holds two, so the load must fail when the data runs out.
    counted[4] = counted[5] = counted[6] = counted[7] = 0xFF;
    writeBytes(path("counted.fnt"), counted);
    EXPECT_EQ(fTable.loadFromFile(path("counted.fnt")), 0);

    // A handle where a body belongs: the file is refused, nothing is kept.
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    // These are the fields a save writes ahead of a body: an empty pool part, one body, and the id
    // 7.
    out << DWORD{0} << DWORD{1} << LONG{7};
    TestFont stranger(nullptr, &fDevice);
    rwWriteObject(out, &stranger);
    writeBytes(path("stranger.fnt"), buffer.bytes());
    EXPECT_EQ(fTable.loadFromFile(path("stranger.fnt")), 0);
    EXPECT_EQ(fTable.entries(), 0u);
}

TEST_F(DownloadTableFile, MutatedSpoolFilesNeverCrash) {
    stored(1);
    // The highest generation puts the edge of the range into the image that gets mutated.
    stored(0xFFFFFFFF);
    ASSERT_EQ(fTable.saveToFile(path("good.fnt")), 1);
    const std::vector<BYTE> image = fileBytes(path("good.fnt"));
    // The fixed seed gives the same mutations in each run, so a failing round can be repeated.
    std::mt19937 random(29);
    for (int round = 0; round < 400; ++round) {
        std::vector<BYTE> mutated = image;
        // One to four bytes are overwritten; positions may repeat and a new value may equal the
        // old, so a round can leave the image unchanged.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f)
            mutated[random() % mutated.size()] = static_cast<BYTE>(random());
        exerciseSpoolFile(fTable, path("mutated.fnt"), mutated);
    }
}

// A spooled page's fonts on one device, from storing their handles to
// replaying them with the engine's font gone.
TEST(DownloadTableSpoolCycle, PageFontsComeBackWithTheirGlyphsAndNoEngineFont) {
    constexpr WORD kGlyphA = 36;
    constexpr WORD kCodeAWithDiaeresis = 0xC4;
    FontTestFactory& factory = FontTestFactory::make();
    std::unique_ptr<GTTFontPool> pool{new GTTFontPoolNT};
    ServedDevices served{factory.fDataFile};
    GRenderDevice& device = *served.open();
    GDownloadTable& table = *device.downloadTable();
    const std::string file = (fs::path(::testing::TempDir()) / ("spool_cycle_" + std::to_string(::getpid()))).string();

    auto engine = std::make_unique<EngineFont>(dejaVuSans(), 100);
    GFontCreationRecord record;
    record.platformFont = engine->platformFont();
    record.description.emHeight = 100;
    record.description.weight = 400;
    record.description.widthScale = 1;
    record.description.heightScale = 1;
    record.description.charSet = 4;
    record.rendering.renderedWeight = 400;
    record.rendering.sourceCodeType = kUnicodeCodes;
    auto trueType = std::make_unique<GTTFont>(record, &device);
    auto bitmap = std::make_unique<GBitmapFont>(record, &device);
    // These calls come while the engine's font is there to supply the glyphs; after the reload the
    // same glyphs have to come from the file. One font is asked by Unicode and the other by glyph
    // index.
    ASSERT_EQ(trueType->implementation()->hasGlyph(kCodeAWithDiaeresis, kUnicodeCodes), 1);
    ASSERT_EQ(bitmap->implementation()->hasGlyph(kGlyphA, kGlyphIndexCodes), 1);
    // The glyph index is looked up now, because the cached data is later asked for by index and
    // not by character code.
    const WORD glyph = static_cast<GTTFontImp*>(trueType->implementation())->charToGlyph(kCodeAWithDiaeresis, kUnicodeCodes);

    // Storing the handles enters both bodies in the table and marks them; the images keep what is
    // needed to find the bodies again.
    const std::vector<BYTE> trueTypeImage = storeToBytes(trueType.get());
    const std::vector<BYTE> bitmapImage = storeToBytes(bitmap.get());
    EXPECT_EQ(table.entries(), 2u);
    EXPECT_EQ(trueType->implementation()->storedMark(), 1);
    EXPECT_EQ(bitmap->implementation()->storedMark(), 1);
    // The handles go before the save, so that it drops both bodies and the pool's downloaded font
    // disappears with them. What is found later must then come from the file.
    trueType.reset();
    bitmap.reset();
    ASSERT_EQ(table.saveToFile(file), 1);
    EXPECT_EQ(table.entries(), 0u);
    EXPECT_EQ(pool->downloadedCount(), 0u);
    // The engine's font goes before the load, so the restored bodies have no source left to fall
    // back on.
    engine.reset();

    ASSERT_EQ(table.loadFromFile(file), 1);
    EXPECT_EQ(table.entries(), 2u);
    EXPECT_EQ(pool->downloadedCount(), 1u);
    // The handles are restored after the table is loaded, because they pick up their bodies there.
    auto trueTypeBack = restoreFromBytes<GTTFont>(trueTypeImage);
    auto bitmapBack = restoreFromBytes<GBitmapFont>(bitmapImage);
    ASSERT_TRUE(trueTypeBack && bitmapBack);
    ASSERT_NE(trueTypeBack->implementation(), nullptr);
    ASSERT_NE(bitmapBack->implementation(), nullptr);
    EXPECT_EQ(trueTypeBack->implementation()->sourceHandle(), nullptr);
    GGlyphBitmapMetrics metrics;
    std::unique_ptr<GBuffer> bits;
    EXPECT_GT(bitmapBack->glyphBitmap(kGlyphA, 0, metrics, bits), 0u);
    auto* body = dynamic_cast<GTTFontImp*>(trueTypeBack->implementation());
    ASSERT_TRUE(body && body->fontFile() && body->fontFile()->reader());
    std::unique_ptr<GBuffer> data;
    EXPECT_EQ(body->fontFile()->reader()->cachedGlyphData(glyph, data), 1);

    // The handles let go first; one still alive would keep its body, and with it the pool's font,
    // beyond releaseAll.
    trueTypeBack.reset();
    bitmapBack.reset();
    table.releaseAll();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(pool->downloadedCount(), 0u);
}

// A replayed page reloads its fonts into the table of the device its bundle
// names, from the font file its bundle names.
TEST(DownloadTableSpoolCycle, ADiskBackedPageReloadsItsDevicesTable) {
    FontTestFactory& factory = FontTestFactory::make();
    std::unique_ptr<GTTFontPool> pool{new GTTFontPoolNT};
    ServedDevices served{factory.fDataFile};
    DWORD handle = 0;
    GRenderDevice& device = *served.open(u"Office Laser", handle);
    GDownloadTable& table = *device.downloadTable();
    const fs::path dir = fs::path(::testing::TempDir()) / ("spool_page_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string fontFile = (dir / "page.fnt").string();

    auto* body = new TestFontImp(sampleCreationRecord());
    // The mark carries the handle that open filled in, the same one the page's bundle names below.
    body->markStored(handle);
    table.add(body);
    const DWORD id = body->fontId();
    ASSERT_EQ(table.saveToFile(fontFile), 1);
    ASSERT_FALSE(table.contains(id));

    char hexHandle[16] = {};
    // The bundle carries the device handle as text, in uppercase hexadecimal without a prefix: 255
    // becomes "FF". A 32-bit value needs at most 8 digits, so 16 characters suffice.
    std::snprintf(hexHandle, sizeof hexHandle, "%X", static_cast<unsigned>(handle));
    auto* bundle = new GAttributeComposite(0);
    bundle->add(new GStringAttribute(fontFile.c_str(), setting::pageFontTableFile));
    bundle->add(new GStringAttribute(hexHandle, setting::pageRenderDevice));
    std::u16string pageFile;
    toWideString((dir / "page.spl").string(), pageFile);
    GCountedRef page(new GCommandCompositeOnDisk(pageFile, 1, 0));
    auto& stored = *static_cast<GCommandCompositeOnDisk*>(page.get());
    stored.setAttributes(bundle);
    stored.addCounted(GCountedRef(new GPageEnd(0)));
    // The page is closed before it is replayed, so that its commands are written out by the time
    // the iterator is made.
    stored.close();
    // Creating the iterator is enough to load the fonts: the checks below pass without a single
    // command being fetched.
    stored.createIterator();
    EXPECT_TRUE(table.contains(id));
    EXPECT_EQ(table.rememberedPath(), fontFile);

    // The table releases its body and deletes the font file first, then the page goes, and the
    // folder is removed once neither needs it.
    table.releaseAll();
    page.reset();
    fs::remove_all(dir);
}

}  // namespace
