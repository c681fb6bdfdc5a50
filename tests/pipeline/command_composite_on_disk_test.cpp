// A page kept on disk: its commands come back in order on every walk, the
// walk closes the file again, the device's font table is reloaded first, and
// only commands are stored.
#include "framework/settings/setting_ids.h"
#include "pipeline/command_composite_on_disk.h"

#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/pen.h"
#include "graphics/state.h"
#include "pipeline/job_commands.h"
#include "pipeline/state_commands.h"
#include "pipeline/null_command.h"
#include "pipeline/render_device.h"
#include "pipeline/spooling_lock.h"
#include "recording_stage.h"
#include "tests/pipeline/page_walk_modes.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/served_devices.h"
#include "tests/support/stored_bytes.h"
#include "tests/winnt/test_os_factory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Log = std::vector<std::string>;

/// A device the driver server keeps, and its handle as the bundle names it.
struct LoaderDevice {
    TestOSFactory& factory = TestOSFactory::make();
    ServedDevices served{factory.fDataFile};
    GRenderDevice& device = *served.open();

    std::string handle(LONG offset = 0) const {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(device.deviceId() + offset));
        return digits;
    }
};

/// Stands in for the font table's file loader: records each load.
struct LoadRecord {
    GDownloadTable* table;
    std::u16string path;
};
std::vector<LoadRecord> gLoads;

bool recordLoad(GDownloadTable& table, const std::u16string& path) {
    gLoads.push_back({&table, path});
    return true;
}

GState* pageState(DWORD id, SHORT value) {
    auto* state = new GState(setting::pageState);
    state->add(new GValueAttribute(value, id));
    return state;
}

GAttributeComposite* pageBundle(const char* fontFile, const char* device) {
    auto* bundle = new GAttributeComposite(0);
    if (fontFile)
        bundle->add(new GStringAttribute(fontFile, setting::pageFontTableFile));
    if (device)
        bundle->add(new GStringAttribute(device, setting::pageRenderDevice));
    return bundle;
}

class PageOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        gLoads.clear();
        fOldLoader = GCommandCompositeOnDisk::setFontTableLoader(recordLoad);
    }
    void TearDown() override { GCommandCompositeOnDisk::setFontTableLoader(fOldLoader); }

    std::u16string file(const char* name = "page.spl") const {
        std::u16string wide;
        for (char c : (fRoot.path() / name).string())
            wide += static_cast<char16_t>(c);
        return wide;
    }

    /// A page as the spooling filters build it: page start, a null command,
    /// a drawing, page end.
    GCommandCompositeOnDisk* spooledPage(GAttributeComposite* bundle) {
        auto* page = new GCommandCompositeOnDisk(file(), 1, 0);
        EXPECT_EQ(page->ioError(), 0);
        page->setAttributes(bundle);
        page->addCounted(GCountedRef(new GPageStart(pageState(1, 5), 0)));
        auto* nullBundle = new GAttributeComposite(0);
        nullBundle->add(new GValueAttribute(SHORT{9}, 2));
        page->addCounted(GCountedRef(new GNullCommand(nullBundle, 0)));
        page->addCounted(GCountedRef(new GPageEnd(0)));
        page->close();
        return page;
    }

    static Log walk(GCommandCompositeOnDisk& page) {
        RecordingStage stage(1);
        std::unique_ptr<GCommand> result(stage.process(&page));
        EXPECT_EQ(result.get(), &page);
        result.release();
        return stage.fLog;
    }

    TemporaryRoot fRoot;
    GCommandCompositeOnDisk::FontTableLoader fOldLoader = nullptr;
};

TEST_F(PageOnDisk, EveryWalkGivesTheSameCommandsAndClosesTheFile) {
    for (const PageWalkMode& mode : kPageWalkModes) {
        SCOPED_TRACE(mode.name);
        const ScopedPageWalkMode walking(mode);
        GCountedRef page(spooledPage(nullptr));
        auto& stored = *static_cast<GCommandCompositeOnDisk*>(page.get());
        EXPECT_EQ(stored.entries(), 3u);
        // The null command calls no handler, yet its bundle is applied.
        const Log expected{"value 1", "page start", "value 2", "page end"};
        EXPECT_EQ(walk(stored), expected);
        EXPECT_FALSE(stored.store().isOpen());
        EXPECT_EQ(walk(stored), expected);
        EXPECT_FALSE(stored.store().isOpen());
        EXPECT_EQ(stored.ioError(), 0);
        EXPECT_EQ(stored.entries(), 3u);
    }
}

// A page file that another job deleted, or emptied, once read back as a
// page without commands, and the job went on without the page; the stage
// that reads it now answers a spool failure and no empty file is made. A
// link someone put in its place is refused, and the stage says so: a
// refusal was once answered as the spool failure, which the device
// reports as a full disk.
TEST_F(PageOnDisk, APageWhoseFileIsGoneEmptiedOrReplacedFailsTheStageThatReadsIt) {
    enum class Fate { kDeleted, kEmptied, kLinked };
    const struct {
        const char* name;
        Fate fate;
        WORD status;
    } cases[] = {{"deleted", Fate::kDeleted, 2}, {"emptied", Fate::kEmptied, 2}, {"a link in its place", Fate::kLinked, 106}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GCountedRef page(spooledPage(nullptr));
        auto& stored = *static_cast<GCommandCompositeOnDisk*>(page.get());
        const std::filesystem::path path = fRoot.path() / "page.spl";
        const std::filesystem::path aside = fRoot.path() / "aside.spl";
        std::filesystem::rename(path, aside);
        if (c.fate == Fate::kEmptied)
            std::ofstream(path, std::ios::binary).flush();
        else if (c.fate == Fate::kLinked)
            std::filesystem::create_symlink(aside, path);
        RecordingStage stage(1);
        const GCountedRef answer(stage.process(&stored));
        ASSERT_EQ(answer->isA(), GErrorCommand::kClassNumber);
        EXPECT_EQ(static_cast<const GErrorCommand*>(answer.get())->errorCode(), c.status);
        EXPECT_TRUE(stage.fLog.empty());
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path)), c.fate != Fate::kDeleted);
        std::filesystem::remove(path);
        std::filesystem::remove(aside);
    }
}

TEST_F(PageOnDisk, AWalkReloadsTheFontTableOfTheDeviceItNames) {
    const LoaderDevice loader;
    GCountedRef page(spooledPage(pageBundle("fonts.tbl", loader.handle().c_str())));
    walk(*static_cast<GCommandCompositeOnDisk*>(page.get()));
    walk(*static_cast<GCommandCompositeOnDisk*>(page.get()));
    ASSERT_EQ(gLoads.size(), 2u);
    EXPECT_EQ(gLoads[0].table, loader.device.downloadTable());
    EXPECT_EQ(gLoads[0].path, u"fonts.tbl");
}

TEST_F(PageOnDisk, WithoutAFileOrADeviceNoTableIsLoaded) {
    const LoaderDevice loader;
    const std::string known = loader.handle();
    const std::string unknown = loader.handle(1);
    const std::string damaged = known + "Z";
    const std::vector<std::pair<const char*, const char*>> bundles{
        {"fonts.tbl", nullptr},       {"fonts.tbl", ""},           {nullptr, known.c_str()},
        {"", known.c_str()},          {"fonts.tbl", unknown.c_str()}, {"fonts.tbl", damaged.c_str()}};
    for (const auto& [fontFile, deviceId] : bundles) {
        SCOPED_TRACE(std::string(fontFile ? fontFile : "(none)") + " " + (deviceId ? deviceId : "(none)"));
        GCountedRef page(spooledPage(pageBundle(fontFile, deviceId)));
        walk(*static_cast<GCommandCompositeOnDisk*>(page.get()));
        EXPECT_TRUE(gLoads.empty());
    }
}

TEST_F(PageOnDisk, TheStoredBundleIsAnsweredOnce) {
    GCommandCompositeOnDisk page(file(), 1, 0);
    EXPECT_FALSE(page.attributes());
    page.assignAttributes(GCountedRef(new GAttributeComposite(7)));
    const GCountedRef bundle = page.attributes();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->objectId(), setting::storedBundle);
    EXPECT_FALSE(page.attributes());
}

TEST_F(PageOnDisk, OnlyCommandsAreStored) {
    GCommandCompositeOnDisk page(file(), 1, 0);
    page.addCounted(GCountedRef(new GPen(1, nullptr, 0)));
    page.addCounted(GCountedRef(new GNullCommand(0)));
    EXPECT_EQ(page.entries(), 1u);
}

TEST_F(PageOnDisk, APageStoresItsBundleAndFileAndComesBackOnTheSameFile) {
    GCountedRef page(spooledPage(pageBundle("fonts.tbl", "2A")));
    auto& stored = *static_cast<GCommandCompositeOnDisk*>(page.get());
    const std::vector<std::uint8_t> bytes = storeToBytes(&stored);
    EXPECT_EQ(bytes.size(), rwStoreSize(&stored));
    const auto restored = restoreFromBytes<GCommandCompositeOnDisk>(bytes);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->entries(), 3u);
    // The copy read back never deletes the file it shares.
    EXPECT_TRUE(std::filesystem::exists(fRoot.path() / "page.spl"));
    EXPECT_EQ(walk(*restored), (Log{"value 1", "page start", "value 2", "page end"}));
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_EQ(restoreFromBytes<GCommandCompositeOnDisk>(std::span(bytes).first(cut)), nullptr) << cut;
}

TEST(NullCommand, StoresOnlyItsVersionAfterTheCommandPart) {
    GNullCommand command(3);
    const std::vector<std::uint8_t> bytes = storeToBytes(&command);
    EXPECT_EQ(bytes.size(), rwStoreSize(&command));
    const auto restored = restoreFromBytes<GNullCommand>(bytes);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->equalContents(&command));
}

// The lock is owned by the thread that took it and may be taken again by
// it; another thread waits until every take is given back.
TEST(SpoolingLock, IsReentrantForItsOwnerAndExcludesOtherThreads) {
    std::atomic<int> stage{0};
    std::thread other;
    {
        GSpoolingLockGuard outer;
        {
            GSpoolingLockGuard inner;
        }
        other = std::thread([&] {
            GSpoolingLockGuard guard;
            stage = 2;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(stage.load(), 0);
    }
    other.join();
    EXPECT_EQ(stage.load(), 2);
}

}  // namespace
