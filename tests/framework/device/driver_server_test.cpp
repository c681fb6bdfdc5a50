/*
 * Exercises a driver server through its open, close, session and memory calls, using test printers
 * and a printer data file in a temporary folder. The fixture builds a small object tree, stores it
 * as bytes and points the test factory at that file; an open then reads it and registers a device
 * under a handle. The factory's counters and event list show when instances are made, released and
 * deleted, and critical errors collect in a global list that SetUp clears. Later fixtures add
 * damaged files and a last-close hook, whose global flags pass between threads.
 */
#include "framework/device/driver_server.h"

#include "framework/core/critical_error.h"
#include "framework/core/framework_classes.h"
#include "framework/device/extension_registration.h"
#include "framework/settings/configuration.h"
#include "framework/settings/resource_mapping.h"
#include "framework/services/stream_writer.h"
#include "framework/settings/setting_ids.h"
#include "graphics/graphics_classes.h"
#include "pipeline/pipeline_classes.h"
#include "pipeline/printer.h"
#include "platform/toolsh/object_io.h"
#include "tests/framework/device/test_device_factory.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/class_registration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <latch>
#include <random>
#include <thread>

namespace {

// Initialised before gtest runs a test, so the classes the data file is built from are registered
// by the time a test stores or reads one.
const auto* const gRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
});

struct Report {
    int kind;
    DWORD id;
};
// Global because the reporter is a plain function with no state of its own; SetUp empties it, so a
// test counts just its own reports.
std::vector<Report> gReports;

void recordReport(int kind, DWORD id, const char*, int, const char*) {
    gReports.push_back({kind, id});
}

/// What a data file's root holds: which of the four children, and whether
/// the settings root holds the printer stage.
struct DataFileShape {
    bool settings = true;
    bool printer = true;
    bool formList = true;
};

// Builds the tree with the children the shape asks for and hands it to the caller, who must delete
// it; both callers wrap it in a unique_ptr. The two maps are always present. Without settings the
// printer flag has no effect, since there is no settings root to hold the stage.
MPersistent* smallDataRoot(const DataFileShape& shape) {
    auto* root = new GConfiguration(0);
    if (shape.settings) {
        auto* settings = new GConfiguration(setting::settingsRoot);
        if (shape.printer)
            settings->add(new GPrinter(76));
        root->add(settings);
    }
    root->add(new GResourceMappingList(setting::formIndexMap));
    root->add(new GResourceMappingList(setting::windowsTrayMap));
    if (shape.formList)
        root->add(new GResourceMappingList(setting::formList));
    return root;
}

std::vector<BYTE> storedBytes(const MPersistent& root) {
    // The buffer starts at 65536 bytes and is cut to the writer's position afterwards. The exact
    // length matters to the truncation test, which needs every shorter prefix to be a really
    // incomplete file.
    std::vector<BYTE> buffer(1 << 16);
    const auto writer = GStreamWriter::intoMemory(buffer.data(), static_cast<DWORD>(buffer.size()), 1);
    rwWriteObject(writer->stream(), &root);
    buffer.resize(writer->position());
    return buffer;
}

// Gives each test a fresh server, a factory to watch it through and a complete data file, so a
// test that wants another file just writes over it before opening.
class DriverServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gReports.clear();
        // The former reporter is kept and put back in TearDown, so reports outside these tests do
        // not land in gReports.
        fPreviousReporter = setCriticalErrorReporter(recordReport);
        fFactory = &DeviceTestFactory::make();
        fServer = new GDriverServer;
        writeDataFile(DataFileShape{});
    }
    void TearDown() override {
        // The server goes first, while recordReport is still installed, so anything reported
        // during its deletion does not reach the restored reporter.
        delete fServer;
        setCriticalErrorReporter(fPreviousReporter);
    }

    void writeDataFile(const DataFileShape& shape) {
        const std::unique_ptr<MPersistent> root(smallDataRoot(shape));
        writeBytes(storedBytes(*root));
    }
    // Replaces the data file and tells the factory where it lies. The bytes need not form a valid
    // tree, which the damaged-file tests make use of.
    void writeBytes(const std::vector<BYTE>& bytes) {
        const std::filesystem::path path = fRoot.path() / "printer.pmd";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before an open can read it. Truncation keeps the tail of a longer earlier
        // file from surviving behind a shorter one.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const std::string text = path.string();
        fFactory->fDataFile.assign(text.begin(), text.end());
    }

    // Opens with a fresh record, whose ownership passes to the server. The handle is written on
    // success and left as it was on a refusal, which expectRefused checks.
    GRenderDevice* open(const std::u16string& printer, DWORD& handle, const std::u16string& driver = u"Laser") {
        return fServer->openDevice(std::make_unique<TestPrinterRecord>(printer, driver), handle);
    }
    // The cast result is dereferenced unchecked, so callers first assert that the device is not
    // null.
    static GPrinterInstance& instanceOf(GRenderDevice* device) { return *dynamic_cast<TestRenderDevice*>(device); }

    TemporaryRoot fRoot;
    GCriticalErrorReporter fPreviousReporter = nullptr;
    DeviceTestFactory* fFactory = nullptr;
    GDriverServer* fServer = nullptr;
};

TEST_F(DriverServerTest, OpenDeviceRegistersTheDeviceWithTheDataFilesSettings) {
    DWORD handle = 0;
    GRenderDevice* device = open(u"Office", handle);
    ASSERT_NE(device, nullptr);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(fServer->device(handle), device);
    EXPECT_EQ(renderDeviceForHandle(static_cast<LONG>(handle)), device);
    EXPECT_EQ(fServer->device(0), nullptr);
    // With one device registered, neither zero nor the neighbouring handle may find it, so a
    // lookup has to match the handle exactly.
    EXPECT_EQ(fServer->device(handle + 1), nullptr);
    GPrinterInstance& instance = instanceOf(device);
    ASSERT_NE(instance.settingsRoot(), nullptr);
    EXPECT_EQ(instance.settingsRoot()->objectId(), 353u);
    ASSERT_NE(instance.printerPeripheral(), nullptr);
    EXPECT_NE(instance.configuration(), nullptr);
    ASSERT_NE(instance.formIndexMap(), nullptr);
    EXPECT_EQ(instance.formIndexMap()->objectId(), 191u);
    ASSERT_NE(instance.osTrayMap(), nullptr);
    EXPECT_EQ(instance.osTrayMap()->objectId(), 84u);
    ASSERT_NE(instance.formList(), nullptr);
    // The reverse lookup answers 1 and fills in the handle for a device. The same instance is
    // unknown among the sessions, because devices and sessions are looked up apart.
    DWORD found = 0;
    EXPECT_EQ(fServer->deviceHandleOf(found, &instance), 1);
    EXPECT_EQ(found, handle);
    EXPECT_EQ(fServer->sessionHandleOf(found, &instance), 0);
}

TEST_F(DriverServerTest, DataFileWithoutFormListGivesAnEmptyOne) {
    // The designated initialiser leaves the other two flags at their default of true, so the form
    // list is the one thing missing.
    writeDataFile({.formList = false});
    DWORD handle = 0;
    GRenderDevice* device = open(u"Office", handle);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(instanceOf(device).formList(), nullptr);
    EXPECT_EQ(instanceOf(device).formList()->objectId(), 194u);
    EXPECT_EQ(instanceOf(device).formList()->entries(), 0u);
}

TEST_F(DriverServerTest, ReopeningThePrinterJustClosedReusesItsInstanceWithoutReadingTheFile) {
    DWORD first = 0;
    GRenderDevice* device = open(u"Office", first);
    fServer->closeDevice(first);
    EXPECT_EQ(fFactory->fJobReleases, 1);
    // The count is taken after the close, so an equal count later proves that the reopening did
    // not look up the data file again.
    const int lookups = fFactory->fFileLookups;
    DWORD second = 0;
    // The new record is built with an extra argument, yet the same device comes back: it is
    // invalidated once instead of being made anew, and fMade stays at 1.
    EXPECT_EQ(fServer->openDevice(std::make_unique<TestPrinterRecord>(u"Office", u"Laser", 7), second), device);
    EXPECT_EQ(fFactory->fFileLookups, lookups);
    EXPECT_EQ(dynamic_cast<TestRenderDevice*>(device)->fInvalidations, 1);
    EXPECT_EQ(fFactory->fMade, 1);
}

// Another printer of the same driver keeps other trays, bins and accessories:
// it never takes over the cached instance.
TEST_F(DriverServerTest, AnotherPrinterGetsANewInstanceThatEvictsTheCachedOneAtItsClose) {
    DWORD office = 0;
    open(u"Office", office);
    fServer->closeDevice(office);
    DWORD hall = 0;
    // Opening Hall leaves the cached Office alone: two instances are made and none deleted.
    // Closing Hall puts it in the single cache place, which deletes Office, and releaseCached then
    // deletes Hall and answers 0 once nothing is cached.
    GRenderDevice* hallDevice = open(u"Hall", hall);
    ASSERT_NE(hallDevice, nullptr);
    EXPECT_EQ(dynamic_cast<TestRenderDevice*>(hallDevice)->fInvalidations, 0);
    EXPECT_EQ(fFactory->fMade, 2);
    EXPECT_EQ(fFactory->fDeleted, 0);
    fServer->closeDevice(hall);
    EXPECT_EQ(fFactory->fDeleted, 1);
    EXPECT_EQ(fFactory->events().back(), "delete Office");
    EXPECT_EQ(fServer->releaseCached(), 1);
    EXPECT_EQ(fFactory->fDeleted, 2);
    EXPECT_EQ(fServer->releaseCached(), 0);
}

TEST_F(DriverServerTest, HandlesAreNeverReusedWhileRegistered) {
    std::vector<DWORD> handles(3);
    for (DWORD& handle : handles)
        open(u"Office", handle);
    // The middle handle is free again after this close, so the next open may or may not get it.
    // What counts is that it differs from the two still registered; three opens, one close and one
    // open leave three devices.
    fServer->closeDevice(handles[1]);
    DWORD again = 0;
    open(u"Office", again);
    EXPECT_NE(again, 0u);
    for (const DWORD handle : {handles[0], handles[2]})
        EXPECT_NE(again, handle);
    EXPECT_EQ(fServer->deviceCount(), 3u);
}

TEST_F(DriverServerTest, ClosingAnUnknownHandleIsReportedAndIgnored) {
    DWORD handle = 0;
    open(u"Office", handle);
    // The offset gives a handle that was not handed out. The close must add one report of a kind
    // that neither ends nor shuts down the program, and leave the open device registered.
    fServer->closeDevice(handle + 100);
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_EQ(gReports[0].id, GDriverServer::kUnknownHandle);
    EXPECT_NE(gReports[0].kind, kCriticalEnd);
    EXPECT_NE(gReports[0].kind, kCriticalShutDown);
    EXPECT_EQ(fServer->device(handle) != nullptr, true);
    // Sessions follow the same rule: no session was opened, so closing number 5 adds the second
    // report.
    fServer->closeSession(5);
    EXPECT_EQ(gReports.size(), 2u);
}

TEST_F(DriverServerTest, AfterShuttingDownClosedDevicesAreDeletedAndUnknownHandlesIgnored) {
    DWORD first = 0, second = 0;
    open(u"Office", first);
    open(u"Hall", second);
    fServer->setShuttingDown();
    fServer->closeDevice(first);
    EXPECT_EQ(fFactory->fDeleted, 1);
    // Closing the same handle twice would normally be reported, as the test above shows; while
    // shutting down it is passed over in silence.
    fServer->closeDevice(first);
    EXPECT_TRUE(gReports.empty());
    // The last device's close ends the shutdown: its instance is deleted,
    // and the next close is cached again.
    fServer->closeDevice(second);
    EXPECT_EQ(fFactory->fDeleted, 2);
    DWORD third = 0;
    open(u"Office", third);
    fServer->closeDevice(third);
    EXPECT_EQ(fFactory->fDeleted, 2);
}

TEST_F(DriverServerTest, ReleaseAllReleasesEachDevicesJobObjectsBeforeDeletingIt) {
    DWORD device = 0, session = 0;
    open(u"Office", device);
    ASSERT_NE(fServer->openSession(std::make_unique<TestPrinterRecord>(u"Hall", u"Laser"), session), nullptr);
    EXPECT_NE(fServer->session(session), nullptr);
    EXPECT_EQ(fServer->sessionCount(), 1u);
    fServer->releaseAll();
    EXPECT_EQ(fServer->deviceCount(), 0u);
    EXPECT_EQ(fServer->sessionCount(), 0u);
    // The session's instance goes first and without a release event, because that step belongs to
    // devices. Office then gives up its job objects before it is deleted.
    const std::vector<std::string> expected = {"delete Hall", "release Office", "delete Office"};
    EXPECT_EQ(fFactory->events(), expected);
    EXPECT_EQ(fServer->device(device), nullptr);
    EXPECT_EQ(fServer->session(session), nullptr);
}

TEST_F(DriverServerTest, FreeMemoryFreesTheCacheFirstThenAsksTheInstances) {
    DWORD handle = 0;
    open(u"Office", handle);
    fServer->closeDevice(handle);
    // The closed Office sits in the cache, so there is something to free and the answer is 1. The
    // reopened one is in use and the cache is empty, so the next answer comes from the instances,
    // as fReleasedMemory sets it.
    EXPECT_EQ(fServer->freeMemory(), 1);
    open(u"Office", handle);
    EXPECT_EQ(fServer->freeMemory(), 0);
    fFactory->fReleasedMemory = 1;
    EXPECT_EQ(fServer->freeMemory(), 1);
}

TEST_F(DriverServerTest, TheServerIsTheDriverServerLinkWhileItExists) {
    EXPECT_EQ(GDriverServerLink::current(), fServer);
    EXPECT_EQ(GDriverServer::instance(), fServer);
    // With a server already there, create hands back that one instead of making a second.
    EXPECT_EQ(GDriverServer::create(), fServer);
}

// ---- bad data files: nothing registered, every instance deleted ----

class DriverServerBadFileTest : public DriverServerTest {
protected:
    // A refused open must leave no trace: the handle keeps its marker value, no device is
    // registered, and each instance made has been deleted. The counters run on through a test, so
    // the check also holds when it is called repeatedly.
    void expectRefused() {
        DWORD handle = 12345;
        EXPECT_EQ(open(u"Office", handle), nullptr);
        EXPECT_EQ(handle, 12345u);
        EXPECT_EQ(fServer->deviceCount(), 0u);
        EXPECT_EQ(fFactory->fMade, fFactory->fDeleted);
    }
};

TEST_F(DriverServerBadFileTest, MissingFile) {
    fFactory->fDataFile = u"/nonexistent/printer.pmd";
    expectRefused();
}

TEST_F(DriverServerBadFileTest, RootWithoutSettingsOrPrinterStage) {
    writeDataFile({.settings = false});
    expectRefused();
    writeDataFile({.printer = false});
    expectRefused();
}

TEST_F(DriverServerBadFileTest, EveryTruncation) {
    const std::unique_ptr<MPersistent> root(smallDataRoot({}));
    const std::vector<BYTE> bytes = storedBytes(*root);
    // Tries each length from 0, an empty file, up to one byte short of the whole. The full length
    // is left out because it opens normally.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeBytes(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        expectRefused();
    }
}

TEST_F(DriverServerBadFileTest, RandomBytes) {
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    // Lengths run from 1 to 400.
    std::mt19937 random(15);
    for (int round = 0; round < 50; ++round) {
        std::vector<BYTE> bytes(1 + random() % 400);
        for (BYTE& byte : bytes)
            byte = static_cast<BYTE>(random());
        writeBytes(bytes);
        expectRefused();
    }
}

// ---- threads ----

TEST_F(DriverServerTest, OpensAndClosesFromSeveralThreads) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            // With four threads, 0 and 2 use Hall while 1 and 3 use Office. Two threads thus
            // compete for the same printer while closes of the other one evict the cached
            // instance.
            const std::u16string printer = t % 2 ? u"Office" : u"Hall";
            for (int round = 0; round < kRounds; ++round) {
                DWORD handle = 0;
                if (open(printer, handle)) {
                    // Other threads register and close their own handles meanwhile; this one must
                    // stay findable until its own close.
                    EXPECT_NE(fServer->device(handle), nullptr);
                    fServer->closeDevice(handle);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(fServer->deviceCount(), 0u);
    EXPECT_TRUE(gReports.empty());
    // The last instance closed may still be cached, so it has to be freed before the made and
    // deleted counts can match.
    fServer->releaseCached();
    EXPECT_EQ(fFactory->fMade, fFactory->fDeleted);
}

// ---- the last-close hook ----

/// What the last-close hook saw: how often it ran, and whether a device
/// another thread opened while it ran was already registered.
struct HookWatch {
    // Atomic because the hook runs on a closing thread while another thread sets or reads the
    // flags.
    std::atomic<int> calls{0};
    std::atomic<bool> hookEntered{false};
    std::atomic<bool> openStarted{false};
    std::atomic<bool> openDone{false};
    std::atomic<bool> openDoneDuringHook{false};
};
HookWatch gHookWatch;

void countingHook() {
    ++gHookWatch.calls;
}

// Gives the other thread's open every chance to get through while the hook
// runs; a hook run under the device lock keeps it out until the hook ends.
void waitingHook() {
    ++gHookWatch.calls;
    gHookWatch.hookEntered = true;
    // Waits without a limit, so another thread must set openStarted, or have set it before,
    // whenever this hook runs.
    while (!gHookWatch.openStarted)
        std::this_thread::yield();
    // The limit is what ends the wait in the good case: an open held back by the device lock
    // cannot finish until the hook returns, so waiting for it without a limit would never end.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!gHookWatch.openDone && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Sampled as the hook's last act, so it is true just when the open finished while the hook was
    // still running.
    gHookWatch.openDoneDuringHook = gHookWatch.openDone.load();
}

class DriverServerHook : public DriverServerTest {
protected:
    void SetUp() override {
        DriverServerTest::SetUp();
        // The watch is global and outlives a test, so its counts and flags start afresh here.
        gHookWatch.calls = 0;
        gHookWatch.hookEntered = gHookWatch.openStarted = gHookWatch.openDone = false;
        gHookWatch.openDoneDuringHook = false;
    }
    void TearDown() override {
        // Taken out before the server is deleted, so nothing that happens during deletion can run
        // the test's hook.
        GDriverServer::setLastCloseHook(fPreviousHook);
        DriverServerTest::TearDown();
    }
    // Call it once per test: a second call would remember the test's own hook as the one to
    // restore.
    void installHook(GDriverServer::LastCloseHook hook) { fPreviousHook = GDriverServer::setLastCloseHook(hook); }

    GDriverServer::LastCloseHook fPreviousHook = nullptr;
};

// The font pool empties itself in the hook: a device opened while the last
// one closes must come after the emptying, or it loses what it put there.
TEST_F(DriverServerHook, ADeviceOpenedWhileTheLastOneClosesIsRegisteredAfterTheHook) {
    installHook(&waitingHook);
    DWORD last = 0;
    ASSERT_NE(open(u"Office", last), nullptr);
    DWORD opened = 0;
    std::thread opener([&] {
        // Holding back until the hook has been entered makes sure the open falls inside the hook's
        // run and not before the close.
        while (!gHookWatch.hookEntered)
            std::this_thread::yield();
        gHookWatch.openStarted = true;
        EXPECT_NE(open(u"Hall", opened), nullptr);
        gHookWatch.openDone = true;
    });
    fServer->closeDevice(last);
    opener.join();
    EXPECT_EQ(gHookWatch.calls, 1);
    EXPECT_FALSE(gHookWatch.openDoneDuringHook) << "the open got through while the hook ran";
    EXPECT_EQ(fServer->deviceCount(), 1u);
    // The flags are still set from the first run, so this second hook call passes both waits at
    // once.
    fServer->closeDevice(opened);
    EXPECT_EQ(gHookWatch.calls, 2);
}

TEST_F(DriverServerHook, TheLastOfDevicesClosedTogetherRunsTheHookOnce) {
    installHook(&countingHook);
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        DWORD first = 0, second = 0;
        ASSERT_NE(open(u"Office", first), nullptr);
        ASSERT_NE(open(u"Hall", second), nullptr);
        // Both closers meet at the latch and go on together, so the two closes overlap as closely
        // as possible. Just one of them can leave the server without devices, hence one more hook
        // call per round: 1 after the first, 200 after the last.
        std::latch start(2);
        const auto closer = [&](DWORD handle) {
            start.arrive_and_wait();
            fServer->closeDevice(handle);
        };
        std::thread one(closer, first);
        std::thread two(closer, second);
        one.join();
        two.join();
        ASSERT_EQ(gHookWatch.calls, round + 1);
    }
    // The server is already empty here, so a hook tied to the device count alone would run again;
    // it must follow a real close.
    fServer->closeDevice(12345);
    EXPECT_EQ(gHookWatch.calls, kRounds) << "an unknown handle closes nothing";
}

}  // namespace

// The user interface changes extensions through a session it opens and
// closes for the one change.
TEST_F(DriverServerTest, RegisteringAnExtensionGoesThroughASessionClosedAgain) {
    EXPECT_EQ(registerExtension(std::make_unique<TestPrinterRecord>(u"Office", u"Laser"), "", 0), 0)
        << "the data file takes no extensions";
    EXPECT_EQ(registerExtension(std::make_unique<TestPrinterRecord>(u"Office", u"Laser"), "deck.so", 0), 5);
    EXPECT_EQ(fServer->sessionCount(), 0u);
    // Three bytes do not make a data file. The next call names a printer not used before, so an
    // instance kept from the earlier calls cannot stand in for reading it.
    writeBytes({1, 2, 3});
    EXPECT_EQ(registerExtension(std::make_unique<TestPrinterRecord>(u"Back Office", u"Laser"), "", 0), 1)
        << "no session opens";
    EXPECT_EQ(registerExtension(nullptr, "", 0), 1);
}
