/*
 * Tests the new-handler behind the memory reserve by calling it directly, so the heap never has to
 * run out. A fake driver server decides whether memory gets freed, and a reporter function
 * collects critical errors in a global list. The fixture sets up the reporter, server and platform
 * services before it installs the reserve, and removes the reserve before it clears the server and
 * reporter.
 */
#include "winnt/services/memory_reserve.h"

#include "framework/core/critical_error.h"
#include "framework/services/driver_server_link.h"
#include "tests/winnt/test_os_factory.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

struct Report {
    DWORD id;
    std::string source;
};

// Global because the reporter is a plain function with no context argument. SetUp empties it for
// each test.
std::vector<Report> gReports;

void recordReport(int kind, DWORD id, const char* source, int, const char*) {
    EXPECT_EQ(kind, kCriticalShutDown);
    gReports.push_back({id, source});
}

/// A driver server that frees what the test says, and may itself run out of
/// memory while it does.
class TestServer : public GDriverServerLink {
public:
    int freeMemory() override {
        ++fFreeRequests;
        // Calls the handler again from inside the handler's own request to free memory, as a
        // failed allocation at that point would. When that inner call throws, the return below is
        // not reached.
        if (fExhaustedWhileFreeing)
            std::get_new_handler()();
        return fFrees ? 1 : 0;
    }
    void setShuttingDown() override { ++fShutdowns; }

    bool fFrees = true;
    bool fExhaustedWhileFreeing = false;
    int fFreeRequests = 0;
    int fShutdowns = 0;
};

/// The handler as the allocator calls it when the heap is exhausted.
void exhaustHeap() {
    std::new_handler handler = std::get_new_handler();
    // On failure this leaves only the helper, which is enough to keep a null handler from being
    // called.
    ASSERT_NE(handler, nullptr);
    handler();
}

class MemoryReserve : public ::testing::Test {
protected:
    void SetUp() override {
        fPrevious = setCriticalErrorReporter(&recordReport);
        gReports.clear();
        GDriverServerLink::setCurrent(&fServer);
        // Must come before the install, which answers false when there are no platform services.
        TestOSFactory::make();
        ASSERT_TRUE(installMemoryReserve(1024));
    }
    void TearDown() override {
        removeMemoryReserve();
        GDriverServerLink::setCurrent(nullptr);
        setCriticalErrorReporter(fPrevious);
    }

    TestServer fServer;
    GCriticalErrorReporter fPrevious = nullptr;
};

TEST_F(MemoryReserve, TheHandlerGivesBackTheReserveWhileTheServerCanFreeMemory) {
    // Repeated because each round has to put the reserve back. If it stayed released, a later
    // round would report an error instead of asking the server again.
    for (int i = 0; i < 3; ++i)
        exhaustHeap();
    EXPECT_EQ(fServer.fFreeRequests, 3);
    EXPECT_TRUE(gReports.empty());
}

TEST_F(MemoryReserve, AServerThatFreesNothingShutsDownAndIsReported) {
    fServer.fFrees = false;
    // With nothing freed, the handler tells the server to shut down, reports error 101 and throws.
    EXPECT_THROW(exhaustHeap(), std::bad_alloc);
    EXPECT_EQ(fServer.fShutdowns, 1);
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_EQ(gReports[0].id, 101u);
    EXPECT_EQ(gReports[0].source, "gbnewhnd");
}

TEST_F(MemoryReserve, OnceTheReserveIsGoneTheHandlerReports) {
    // The inner call finds the reserve already released, so the report names "newhndlr" and not
    // "gbnewhnd". There is just one report, because the exception passes out through the outer
    // call.
    fServer.fExhaustedWhileFreeing = true;
    EXPECT_THROW(exhaustHeap(), std::bad_alloc);
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_EQ(gReports[0].id, 101u);
    EXPECT_EQ(gReports[0].source, "newhndlr");
}

// Serves only as an address to recognise.
void appHandler() {}

TEST(MemoryReserveInstall, RemovingPutsBackTheHandlerFromBeforeTheFirstInstall) {
    TestOSFactory::make();
    const std::new_handler outer = std::set_new_handler(&appHandler);
    ASSERT_TRUE(installMemoryReserve(1024));
    // The second install must not remember the first one's handler as the one to put back, or the
    // last check would fail.
    ASSERT_TRUE(installMemoryReserve(0));
    EXPECT_NE(std::get_new_handler(), &appHandler);
    removeMemoryReserve();
    EXPECT_EQ(std::get_new_handler(), &appHandler);
    std::set_new_handler(outer);
}

TEST(MemoryReserveInstall, NothingIsInstalledWithoutPlatformServices) {
    // Making a factory and deleting it leaves no current instance, whatever an earlier test had
    // installed.
    delete &TestOSFactory::make();
    ASSERT_EQ(GOSFactory::instance(), nullptr);
    const std::new_handler before = std::get_new_handler();
    EXPECT_FALSE(installMemoryReserve(1024));
    EXPECT_EQ(std::get_new_handler(), before);
}

}  // namespace
