// Whole objects kept under a name in a printer's data, through the spooler
// stand-in: which form each name and printer takes, how the store sizes its
// buffer, the portable-text and by-number forms, and another process reading
// what one stored.
#include "tests/winnt/test_os_factory.h"

#include "framework/core/framework_classes.h"
#include "framework/device/tray.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "graphics/graphics_classes.h"
#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/child_processes.h"
#include "tests/support/test_printer_instance.h"
#include "winnt/services/printer_data_access.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// Parentheses matter here: this is twenty bytes of 0x73, while braces would make a vector of the
// two values 20 and 0x73.
const std::vector<BYTE> kCompactHeader(20, 0x73);

/// A settings root whose setting 940 (group 366 of group 359) is `flag`.
MPersistent* rootWithCompactFlag(SHORT flag) {
    auto* options = new GAttributeComposite(setting::printerOptionsGroup);
    options->add(new GValueAttribute(flag, 940));
    auto* printer = new GAttributeComposite(setting::defaultSettingsSourceGroup);
    printer->add(options);
    auto* root = new GAttributeComposite(setting::settingsRoot);
    root->add(printer);
    return root;
}

// With a first code of 15, mapping 1000 gets code 15 and mapping 1001 gets 16. Maps made with
// different first codes are unequal, so a test can tell whose map it got back.
std::unique_ptr<GResourceMappingList> trayMap(WORD firstCode) {
    auto list = std::make_unique<GResourceMappingList>(84);
    list->insert(new GResourceMapping(1000, firstCode, 3, 0));
    list->insert(new GResourceMapping(1001, static_cast<WORD>(firstCode + 1), 4, 0));
    return list;
}

/// Platform services that note the size of every memory output stream the
/// store asks for.
class SizeNotingFactory : public TestOSFactory {
public:
    /// Installed, and deleted by the next factory made.
    static SizeNotingFactory& make() { return *new SizeNotingFactory; }

    // Noted before the stream is used, so attempts that turn out too small are listed along with
    // the one that fits.
    std::unique_ptr<GStreamWriter> createMemoryOutputStream(BYTE* buffer, DWORD size, int kind) override {
        fSizes.push_back(size);
        return TestOSFactory::createMemoryOutputStream(buffer, size, kind);
    }
    std::vector<DWORD> fSizes;
};

/// Platform services under which another process rewrites the block just
/// read with `fNext`, whichever way it was read: a restore sees the block
/// change between any two reads it makes.
class RewritingFactory : public TestOSFactory {
public:
    /// Installed, and deleted by the next factory made.
    static RewritingFactory& make() { return *new RewritingFactory; }

    int readNamedData(const GPrinterInstance* instance, const std::u16string& name, BYTE* buffer, DWORD capacity,
                      DWORD* size) override {
        // The read finishes before the rewrite, so the caller holds the old bytes while the next
        // read finds the new ones.
        const int read = TestOSFactory::readNamedData(instance, name, buffer, capacity, size);
        rewrite(instance, name);
        return read;
    }
    int readWholeNamedData(const GPrinterInstance* instance, const std::u16string& name,
                           std::vector<BYTE>& bytes) override {
        const int read = TestOSFactory::readWholeNamedData(instance, name, bytes);
        rewrite(instance, name);
        return read;
    }

    const MPersistent* fNext = nullptr;  // borrowed; null rewrites nothing

private:
    void rewrite(const GPrinterInstance* instance, const std::u16string& name) {
        if (!fNext)
            return;
        // The child stores the object and leaves through `_exit`, which skips the exit handlers
        // and stream buffers it inherited from the test process. Its exit status is not examined
        // here: a failed store shows up later, when the test does not find the new object.
        const pid_t child = fork();
        if (child == 0)
            _exit(storeObject(instance, name, fNext) == 1 ? 0 : 1);
        // Waiting makes the order certain: the block has been rewritten before the read returns to
        // its caller.
        waitpid(child, nullptr, 0);
    }
};

class NamedObjects : public ::testing::Test {
protected:
    // The classes are registered before anything is stored or restored, and TearDown takes them
    // out in the reverse order. The two printers differ in name and in setting 940, which selects
    // the stored form.
    void SetUp() override {
        registerFrameworkClasses();
        registerGraphicsClasses();
        ASSERT_TRUE(installPrinter());
        ASSERT_TRUE(installPrinter({.name = u"Back Office"}));
        fCompact.setPrinterName(u"Office Laser");
        fCompact.setSettingsRoot(rootWithCompactFlag(1));
        fFramework.setPrinterName(u"Back Office");
        fFramework.setSettingsRoot(rootWithCompactFlag(0));
    }
    void TearDown() override {
        unregisterGraphicsClasses();
        unregisterFrameworkClasses();
    }

    /// The raw bytes kept under `name` for the instance's printer.
    std::vector<BYTE> storedBytes(const GPrinterInstance& instance, const std::u16string& name) {
        // The first read passes no buffer and only learns the size, and the second fetches the
        // bytes. The result is then cut to the size the second read gave. A failure in either read
        // gives an empty vector, so a missing block and an unreadable one look alike.
        DWORD room = 0;
        if (fFactory.readNamedData(&instance, name, nullptr, 0, &room) != 1)
            return {};
        std::vector<BYTE> bytes(room);
        DWORD size = 0;
        if (fFactory.readNamedData(&instance, name, bytes.data(), room, &size) != 1)
            return {};
        bytes.resize(size);
        return bytes;
    }

    // The size test comes first, so the comparison cannot run past the end of a short block. A
    // block that is only the header does not count as compact.
    static bool isCompact(const std::vector<BYTE>& bytes) {
        return bytes.size() > kCompactHeader.size() && std::equal(kCompactHeader.begin(), kCompactHeader.end(), bytes.begin());
    }

    // Declared first, so the temporary root exists before the factory and the printers are made
    // and goes away after them.
    TemporaryRoot fRoot;
    // Making another factory deletes the one before it. A test that makes its own must use that
    // one from then on, and neither this reference nor `storedBytes`.
    TestOSFactory& fFactory = TestOSFactory::make();
    TestPrinterInstance fCompact;    // setting 940 is 1
    TestPrinterInstance fFramework;  // setting 940 is 0
};

TEST_F(NamedObjects, EachPrinterStoresItsTrayMapInTheFormItsOwnSettingAsks) {
    // The compact printer comes round twice, so a form remembered from the printer before it would
    // be noticed.
    for (TestPrinterInstance* printer : {&fCompact, &fFramework, &fCompact}) {
        const auto map = trayMap(printer == &fCompact ? 15 : 25);
        ASSERT_EQ(fFactory.storeObject(printer, u"DEKOSTrayMap", map.get()), 1);
        EXPECT_EQ(isCompact(storedBytes(*printer, u"DEKOSTrayMap")), printer == &fCompact);
        const auto restored = fFactory.restoreObject(printer, u"DEKOSTrayMap", 0);
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(restored->equalContents(map.get()));
    }
}

TEST_F(NamedObjects, TheBinPoolAlwaysTakesTheFrameworksForm) {
    auto pool = std::make_unique<MPersistentComposite>(90);
    pool->add(new GTray);
    ASSERT_EQ(fFactory.storeObject(&fCompact, u"ZEZBinPool", pool.get()), 1);
    // This printer's setting asks for the compact form, yet the pool is not stored in it: the name
    // overrides the setting.
    EXPECT_FALSE(isCompact(storedBytes(fCompact, u"ZEZBinPool")));
    const auto restored = fFactory.restoreObject(&fCompact, u"ZEZBinPool", 0);
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored->findByClass(GTray::kClassNumber), nullptr);

    // The same object under the tray map's name does follow the setting, and the store answers 0
    // rather than falling back to the other form.
    EXPECT_EQ(fFactory.storeObject(&fCompact, u"DEKOSTrayMap", pool.get()), 0)
        << "the compact form cannot carry a tray";
}

TEST_F(NamedObjects, AnotherProcessReadsWhatOneStored) {
    const auto map = trayMap(15);
    ASSERT_EQ(fFactory.storeObject(&fCompact, u"DEKOSTrayMap", map.get()), 1);
    ASSERT_EQ(fFactory.storeObject(&fFramework, u"DEKOSTrayMap", trayMap(25).get()), 1);
    // The child inherits the printers and the expected maps through the fork, but the objects it
    // compares come from the stored data.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const auto compact = fFactory.restoreObject(&fCompact, u"DEKOSTrayMap", 0);
        const auto framework = fFactory.restoreObject(&fFramework, u"DEKOSTrayMap", 0);
        // A failed expectation in the child would not reach the parent's test result, so the
        // outcome travels as the exit status, with 0 for success.
        _exit(compact && compact->equalContents(map.get()) && framework && framework->equalContents(trayMap(25).get())
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code only means something after a normal exit, so a child ended by a signal counts
    // as a failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

/// Claims a stored size of 100 bytes but writes `fWritten`.
class UnderstatedObject : public MPersistent {
    PD_PERSISTENT_CLASS(UnderstatedObject, MPersistent, 30201)

public:
    explicit UnderstatedObject(size_t written = 0) : fWritten(written) {}
    UnderstatedObject(const UnderstatedObject&) = default;
    // Fixed whatever `fWritten` says, which makes the store's first guess too small for larger
    // objects.
    std::uint32_t binaryStoreSize() const override { return 100; }
    void saveGuts(RWvostream& out) const override {
        for (size_t i = 0; i < fWritten; ++i)
            out << BYTE{7};
    }
    using MPersistent::saveGuts;

    size_t fWritten;
};

TEST_F(NamedObjects, TheStoreTriesOneAndAHalfThreeAndSixTimesTheStoredSize) {
    SizeNotingFactory& factory = SizeNotingFactory::make();
    // From the claimed 100 bytes the store tries 150, 300 and 600. 140 bytes fit at once, 200 need
    // the second buffer and 500 the third, while 700 fit none, so the store gives up and answers
    // 0.
    const struct {
        size_t written;
        std::vector<DWORD> sizes;
        int answer;
    } cases[] = {
        {140, {150}, 1},
        {200, {150, 300}, 1},
        {500, {150, 300, 600}, 1},
        {700, {150, 300, 600}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // The cases share one factory, so sizes noted for the last case have to go first.
        factory.fSizes.clear();
        const UnderstatedObject object(c.written);
        EXPECT_EQ(factory.storeObject(&fFramework, u"Sized", &object), c.answer);
        EXPECT_EQ(factory.fSizes, c.sizes);
    }
}

TEST_F(NamedObjects, ModeThreeReadsPortableText) {
    const auto map = trayMap(15);
    RWMemoryBuffer text;
    {
        // The inner scope destroys the stream before the buffer is read, so nothing the stream
        // might still hold is missed.
        RWpostream out(text);
        rwWriteObject(out, map.get());
    }
    // Written as raw bytes and not through `storeObject`, which would choose a binary form by
    // itself.
    ASSERT_EQ(fFactory.writeNamedData(&fCompact, u"Package", text.bytes().data(),
                                      static_cast<DWORD>(text.bytes().size())),
              1);
    const auto restored = fFactory.restoreObject(&fCompact, u"Package", 3);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->equalContents(map.get()));
    // In mode 0 this printer's setting makes the restore expect the compact form, so the very same
    // bytes come back as nothing.
    EXPECT_EQ(fFactory.restoreObject(&fCompact, u"Package", 0), nullptr) << "text is no compact image";
}

TEST_F(NamedObjects, ThePrinterDataWriterStoresByNameAndByNumber) {
    const auto writer = fFactory.createPrinterDataWriter(&fFramework);
    const auto map = trayMap(15);
    // The number turns into its decimal digits as a name, so 4711 can also be reached as "4711".
    ASSERT_EQ(writer->storeObjectByNumber(4711, map.get()), 1);
    EXPECT_FALSE(storedBytes(fFramework, u"4711").empty());
    const auto byName = writer->restoreObject(u"4711", 0);
    const auto byNumber = writer->restoreObjectByNumber(4711, 0);
    ASSERT_TRUE(byName && byNumber);
    EXPECT_TRUE(byNumber->equalContents(map.get()));
    ASSERT_EQ(writer->storeObject(u"DEKOSTrayMap", map.get()), 1);
    EXPECT_NE(writer->restoreObject(u"DEKOSTrayMap", 0), nullptr);
}

TEST_F(NamedObjects, MissingOrDamagedObjectsRestoreAsNothing) {
    EXPECT_EQ(fFactory.restoreObject(&fCompact, u"DEKOSTrayMap", 0), nullptr);
    const auto map = trayMap(15);
    for (TestPrinterInstance* printer : {&fCompact, &fFramework}) {
        ASSERT_EQ(fFactory.storeObject(printer, u"DEKOSTrayMap", map.get()), 1);
        std::vector<BYTE> bytes = storedBytes(*printer, u"DEKOSTrayMap");
        // One missing byte at the end is enough: in both forms the restore must answer null, not a
        // map lacking its last part.
        bytes.resize(bytes.size() - 1);
        ASSERT_EQ(fFactory.writeNamedData(printer, u"DEKOSTrayMap", bytes.data(), static_cast<DWORD>(bytes.size())), 1);
        EXPECT_EQ(fFactory.restoreObject(printer, u"DEKOSTrayMap", 0), nullptr);
    }
    // A null object is refused with 0.
    EXPECT_EQ(fFactory.storeObject(&fCompact, u"DEKOSTrayMap", nullptr), 0);
}

/// A tray map of `count` mappings, whose codes start at `firstCode`.
std::unique_ptr<GResourceMappingList> longTrayMap(SHORT count, WORD firstCode) {
    // For a count of 200 and a first code of 1000, mappings 2000 to 2199 get the codes 1000 to
    // 1199. The count must stay small enough for the third value, a SHORT.
    auto list = std::make_unique<GResourceMappingList>(84);
    for (SHORT i = 0; i < count; ++i)
        list->insert(new GResourceMapping(2000 + static_cast<DWORD>(i), static_cast<WORD>(firstCode + i), i, 0));
    return list;
}

TEST_F(NamedObjects, ALargeObjectIsReadBackBeyondTheFirstKilobyte) {
    const auto list = longTrayMap(200, 0);
    for (TestPrinterInstance* printer : {&fCompact, &fFramework}) {
        ASSERT_EQ(fFactory.storeObject(printer, u"DEKOSTrayMap", list.get()), 1);
        // Guards the premise of the test: should the stored form ever shrink to a kilobyte or
        // less, this fails instead of passing without testing anything.
        ASSERT_GT(storedBytes(*printer, u"DEKOSTrayMap").size(), 1024u);
        const auto restored = fFactory.restoreObject(printer, u"DEKOSTrayMap", 0);
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(restored->equalContents(list.get()));
    }
}

// A restore that asked the block's size in one read and fetched the bytes
// in a second found the block grown in between and answered nothing, so the
// printer fell back to its defaults.
TEST_F(NamedObjects, AnObjectRewrittenLargerRightAfterItIsReadComesBackAsItWasRead) {
    RewritingFactory& factory = RewritingFactory::make();
    const auto shorter = longTrayMap(100, 0);
    // Codes 0 to 99 in one map and 1000 to 1199 in the other do not overlap, so a mixture of the
    // two could not equal either.
    const auto longer = longTrayMap(200, 1000);
    for (TestPrinterInstance* printer : {&fCompact, &fFramework}) {
        SCOPED_TRACE(printer == &fCompact ? "compact" : "framework");
        // `fNext` is still null here, so reads made up to this point change nothing.
        ASSERT_EQ(factory.storeObject(printer, u"DEKOSTrayMap", shorter.get()), 1);
        factory.fNext = longer.get();
        const auto restored = factory.restoreObject(printer, u"DEKOSTrayMap", 0);
        // Cleared so that the second restore reads what the other process left and does not set
        // off another rewrite.
        factory.fNext = nullptr;
        ASSERT_NE(restored, nullptr);
        // The shorter map is expected although the block already holds the longer one: the restore
        // has to work from the bytes of a single read.
        EXPECT_TRUE(restored->equalContents(shorter.get()));
        const auto rewritten = factory.restoreObject(printer, u"DEKOSTrayMap", 0);
        ASSERT_NE(rewritten, nullptr);
        EXPECT_TRUE(rewritten->equalContents(longer.get())) << "the other process wrote nothing";
    }
}

// Another process rewrites the map over and over, each time larger or
// smaller than the last, every block beyond the first kilobyte: each restore
// answers one of them whole.
TEST_F(NamedObjects, AnObjectRewrittenWhileItIsRestoredComesBackWholeOldOrNew) {
    const auto shorter = longTrayMap(100, 0);
    const auto longer = longTrayMap(200, 1000);
    for (TestPrinterInstance* printer : {&fCompact, &fFramework}) {
        SCOPED_TRACE(printer == &fCompact ? "compact" : "framework");
        ASSERT_EQ(fFactory.storeObject(printer, u"DEKOSTrayMap", shorter.get()), 1);
        ASSERT_GT(storedBytes(*printer, u"DEKOSTrayMap").size(), 1024u);
        Children writer;
        // Declared inside the loop, so each printer gets its own writer, which goes out of scope
        // before the next printer's turn.
        writer.loop([&] {
            fFactory.storeObject(printer, u"DEKOSTrayMap", longer.get());
            // Alternating the two maps makes the block both grow and shrink while the rounds below
            // read it.
            fFactory.storeObject(printer, u"DEKOSTrayMap", shorter.get());
        });
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(round);
            const auto restored = fFactory.restoreObject(printer, u"DEKOSTrayMap", 0);
            ASSERT_NE(restored, nullptr) << "the settings would fall back to their defaults";
            // Which map arrives depends on timing, so either is right. Part of one joined to part
            // of the other would match neither.
            ASSERT_TRUE(restored->equalContents(shorter.get()) || restored->equalContents(longer.get()));
        }
    }
}

}  // namespace
