#include "framework/core/critical_error.h"

#include "framework/services/driver_server_link.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class AnnouncingServer : public GDriverServerLink {
public:
    void setShuttingDown() override { std::fputs("server shutting down\n", stderr); }
    int freeMemory() override { return 0; }
};

TEST(CriticalError, OtherKindsReturnToTheCaller) {
    reportCriticalError(3, 999, "test", 1, "");
    SUCCEED();
}

TEST(CriticalErrorDeathTest, KindOneEndsTheProcess) {
    EXPECT_DEATH(reportCriticalError(1, 501, "drvrsrvr", 10, ""), "");
}

TEST(CriticalErrorDeathTest, KindTwoTellsTheDriverServerThenEndsTheProcess) {
    EXPECT_DEATH(
        {
            AnnouncingServer server;
            GDriverServerLink::setCurrent(&server);
            reportCriticalError(2, 301, "osfactry", 590, "");
        },
        "server shutting down");
}

TEST(CriticalError, AReplacedReporterSeesTheReport) {
    static int seenId = 0;
    const GCriticalErrorReporter previous = setCriticalErrorReporter(
        [](int, DWORD id, const char*, int, const char*) { seenId = static_cast<int>(id); });
    reportCriticalError(2, 302, "osfactry", 599, "");
    EXPECT_EQ(seenId, 302);
    setCriticalErrorReporter(previous);
}

}  // namespace
